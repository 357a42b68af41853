/*
 * Parses search text into free words and key:value filters, and finds the history records that
 * meet them. parse splits the text on whitespace. Tokens keyed seed, steps, size or sampler become
 * exact filters, and every other token joins the words, separated by single spaces. HistorySearch
 * copies each record's searched fields once and lowers the samplers. matching first drops the
 * entries that fail a filter, then fuzzy-searches each word over the prompts still kept, and
 * returns ids in entry order.
 */
#include "library/store/HistorySearch.h"

#include <algorithm>
#include <charconv>

namespace qm {
namespace {

// Takes only a whole signed decimal: "42" gives 42 and "-7" gives -7, while "42x", "" and
// out-of-range values give none.
std::optional<int64_t> wholeNumber(std::string_view s)
{
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Prompt words are matched more strictly than the catalogue's names: a search field
// that shows half the history for one letter is of no use.
FuzzyOptions searchOptions()
{
    FuzzyOptions o;
    o.threshold = 0.3;
    o.distance = 1000;
    return o;
}

} // namespace

HistoryQuery HistoryQuery::parse(std::string_view text)
{
    HistoryQuery q;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::string_view token = text.substr(start, i - start);
        if (token.empty())
            break;
        // The key is the lowered text before the first colon: "Seed:42" gives key "seed" and value
        // "42". A token with no colon, or with any other key, is kept whole as a word.
        std::size_t colon = token.find(':');
        std::string key = colon == std::string_view::npos ? std::string() : lowered(token.substr(0, colon));
        std::string_view value = colon == std::string_view::npos ? std::string_view() : token.substr(colon + 1);
        bool filter = key == "seed" || key == "steps" || key == "size" || key == "sampler";
        if (!filter) {
            if (!q.words.empty())
                q.words += ' ';
            q.words += token;
            continue;
        }
        // A key with no value, such as "seed:", is dropped with no effect.
        if (value.empty())
            continue;
        if (key == "seed" || key == "steps") {
            auto n = wholeNumber(value);
            // A bad number, such as "seed:abc", makes the whole query match nothing; for a
            // repeated filter the last value wins.
            if (!n)
                q.matchesNothing = true;
            else
                (key == "seed" ? q.seed : q.steps) = n;
        } else if (key == "size") {
            // "size:512x384" gives (512, 384), with either case of x. The split is at the first x,
            // so "512x384x2" fails and the query matches nothing.
            std::size_t x = value.find_first_of("xX");
            auto w = x == std::string_view::npos ? std::nullopt : wholeNumber(value.substr(0, x));
            auto h = x == std::string_view::npos ? std::nullopt : wholeNumber(value.substr(x + 1));
            if (w && h)
                q.size = std::pair{*w, *h};
            else
                q.matchesNothing = true;
        } else {
            // The sampler is lowered to compare with the lowered entry samplers; any text is
            // accepted.
            q.sampler = lowered(value);
        }
    }
    return q;
}

bool HistoryQuery::isEmpty() const
{
    // matchesNothing alone makes the query non-empty, so the handle still searches and gets no
    // rows.
    return words.empty() && !seed && !steps && !size && !sampler && !matchesNothing;
}

HistorySearch::HistorySearch(std::vector<HistorySearchEntry> entries)
    : entries_(std::move(entries)), matcher_(searchOptions())
{
    // prompts_ follows entries_ by index, so matches over the full set map straight back.
    prompts_.reserve(entries_.size());
    for (auto& e : entries_) {
        e.sampler = lowered(e.sampler);
        prompts_.push_back(e.prompt);
    }
}

HistorySearch HistorySearch::of(const DiscoverValue::HistoryMap& history)
{
    std::vector<HistorySearchEntry> entries;
    entries.reserve(history.size());
    for (const auto& [id, item] : history) {
        const auto& v = *item.value;
        entries.push_back({id, v.prompt(), v.seedNumber, v.step, v.selectedWidth(), v.selectedHeight(), v.sampling});
    }
    return HistorySearch(std::move(entries));
}

std::vector<std::string> HistorySearch::matching(const HistoryQuery& q) const
{
    std::vector<std::string> ids;
    if (q.matchesNothing)
        return ids;
    std::vector<std::size_t> kept;
    kept.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto& e = entries_[i];
        // Each filter that is given must match exactly, and an absent filter passes every entry.
        if ((q.seed && e.seed != *q.seed) || (q.steps && e.steps != *q.steps)
            || (q.size && (e.width != q.size->first || e.height != q.size->second))
            || (q.sampler && e.sampler != *q.sampler))
            continue;
        kept.push_back(i);
    }
    // Every word must be found in the prompt, in any order; each word narrows the
    // prompts the next one is searched in, and one search prepares its pattern once.
    std::size_t start = 0;
    // Stops once nothing is kept. With no words, the filters alone decide the result.
    while (start < q.words.size() && !kept.empty()) {
        std::size_t end = q.words.find(' ', start);
        if (end == std::string::npos)
            end = q.words.size();
        const std::string word = q.words.substr(start, end - start);
        start = end + 1;
        // While nothing has been dropped, the prebuilt prompts_ is searched without copying.
        const bool all = kept.size() == entries_.size();
        std::vector<std::string> subset;
        if (!all) {
            subset.reserve(kept.size());
            for (std::size_t i : kept)
                subset.push_back(entries_[i].prompt);
        }
        auto matches = matcher_.search(word, all ? prompts_ : subset);
        std::vector<std::size_t> found;
        found.reserve(matches.size());
        for (const auto& m : matches)
            found.push_back(kept[m.index]);
        // Sorting puts the survivors back in entry order, whatever order the matcher returns them
        // in.
        std::sort(found.begin(), found.end());
        kept = std::move(found);
    }
    ids.reserve(kept.size());
    // Ids come out in entry order, the order DiscoverDiscover_HistoryHandle::reload walks the
    // history in.
    for (std::size_t i : kept)
        ids.push_back(entries_[i].id);
    return ids;
}

} // namespace qm
