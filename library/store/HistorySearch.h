#pragma once
// The history's search: a query of words, each matched approximately somewhere in the
// prompt (in any order), and exact filters `seed:N`, `size:WxH`, `sampler:NAME`,
// `steps:N`. Pure: the same query over the same records gives the same ids, for the
// history page and the CLI alike.

#include "compose/catalogue/FuzzyMatcher.h"
#include "service/DiscoverValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

struct HistoryQuery {
    std::string words; // the free text, single-spaced; empty: every prompt
    std::optional<int64_t> seed, steps;
    std::optional<std::pair<int64_t, int64_t>> size;
    std::optional<std::string> sampler; // compared without regard to case
    // A filter whose value cannot be read ("seed:abc"): nothing matches.
    bool matchesNothing = false;

    // A filter with nothing after its colon is still being typed and is ignored.
    static HistoryQuery parse(std::string_view text);
    bool isEmpty() const;
    friend bool operator==(const HistoryQuery&, const HistoryQuery&) = default;
};

// One record's searchable settings, taken once from the history.
struct HistorySearchEntry {
    std::string id;
    std::string prompt;
    int64_t seed = 0, steps = 0, width = 0, height = 0;
    std::string sampler;
};

class HistorySearch {
public:
    explicit HistorySearch(std::vector<HistorySearchEntry> entries);
    static HistorySearch of(const DiscoverValue::HistoryMap& history);

    // The ids that match, in the order of the entries.
    std::vector<std::string> matching(const HistoryQuery& query) const;
    const std::vector<HistorySearchEntry>& entries() const { return entries_; }

private:
    std::vector<HistorySearchEntry> entries_;
    std::vector<std::string> prompts_; // the entries' prompts, for one search over all
    FuzzyMatcher matcher_;
};

} // namespace qm
