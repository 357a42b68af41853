/*
 * Pairs two parallel catalogue lists by position to build the question-and-answer entries for the
 * FAQ and guide pages.
 */
#include "compose/catalogue/FaqList.h"

#include <algorithm>

namespace qm {

std::vector<QuestionAnswer> makeQuestionAnswers(const Catalogue& catalogue, std::string_view questionsKey,
                                                std::string_view answersKey)
{
    const auto& questions = catalogue.list(questionsKey);
    // Returns early, so the answers list is not even looked up when there are no questions.
    if (questions.empty())
        return {};
    const auto& answers = catalogue.list(answersKey);
    // The shorter list sets the count: 5 questions and 3 answers give 3 pairs, and surplus answers
    // are dropped the same way.
    const std::size_t count = std::min(questions.size(), answers.size());
    std::vector<QuestionAnswer> pairs;
    pairs.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        pairs.push_back({questions[i], answers[i]});
    return pairs;
}

std::vector<QuestionAnswer> makeFaqs(const Catalogue& catalogue)
{
    return makeQuestionAnswers(catalogue, catalogue_key::faqsQuestion, catalogue_key::faqsAnswer);
}

std::vector<QuestionAnswer> makeGuides(const Catalogue& catalogue)
{
    return makeQuestionAnswers(catalogue, catalogue_key::guidesQuestion, catalogue_key::guidesAnswer);
}

} // namespace qm
