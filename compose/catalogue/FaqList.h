#pragma once
// Question and answer pairs for the FAQ and guide pages, built from two parallel
// catalogue lists.

#include "compose/catalogue/Catalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct QuestionAnswer {
    std::string question;
    std::string answer;
    bool operator==(const QuestionAnswer&) const = default;
};

// Pairs entry i of `questionsKey` with entry i of `answersKey`, in file order. Without
// questions there are no pairs; a question without an answer is left out rather than
// paired with nothing.
std::vector<QuestionAnswer> makeQuestionAnswers(const Catalogue& catalogue, std::string_view questionsKey,
                                                std::string_view answersKey);

std::vector<QuestionAnswer> makeFaqs(const Catalogue& catalogue);
std::vector<QuestionAnswer> makeGuides(const Catalogue& catalogue);

} // namespace qm
