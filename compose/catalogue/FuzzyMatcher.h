#pragma once
// Approximate text search (Bitap) over a list of names, synchronously or on a background
// worker with the matches delivered on the main queue. Works on Unicode code points.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct FuzzyOptions {
    int location = 0;          // where in a text the pattern is expected (code points)
    int distance = 100;        // how far from `location` a match may lie before it costs 1.0
    double threshold = 0.6;    // a text matches when its best score is at most this
    int maxPatternLength = 32; // longer patterns are cut to this many code points (64 at most)
    bool isCaseSensitive = false;
    bool tokenize = false;     // also match the pattern's words against the text's words
};

// Half-open range [start, end) of code points in the matched text.
struct FuzzyRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const FuzzyRange&) const = default;
};

struct FuzzyMatch {
    std::size_t index = 0; // position of the matched name in the searched list
    double score = 0;      // 0 is a perfect match; never above the threshold
    std::vector<FuzzyRange> ranges;
};

class FuzzyMatcher {
public:
    // Runs a background job; the default is one shared worker thread. Tests may pass
    // their own to control when and in which order jobs run.
    using Executor = std::function<void(std::function<void()>)>;
    using Delivery = std::function<void(std::vector<FuzzyMatch>)>;

    static constexpr std::size_t CHUNK_SIZE = 100;

    explicit FuzzyMatcher(FuzzyOptions options = {}, Executor executor = {});

    const FuzzyOptions& options() const { return options_; }

    // The best match of `pattern` in one text, or nothing when it scores above the threshold.
    // An empty pattern matches every text with score 0.
    std::optional<FuzzyMatch> match(std::string_view pattern, std::string_view text) const;

    // Every matching name, best score first, ties by index.
    std::vector<FuzzyMatch> search(std::string_view pattern, const std::vector<std::string>& names) const;

    // The same search on the executor, chunk by chunk; `deliver` runs on the main queue.
    void searchAsync(std::string pattern, std::vector<std::string> names, Delivery deliver) const;

private:
    struct Prepared;
    Prepared prepare(std::string_view pattern) const;
    std::optional<FuzzyMatch> matchPrepared(const Prepared& pattern, std::string_view text) const;
    void searchChunk(const Prepared& pattern, const std::vector<std::string>& names, std::size_t begin,
                     std::size_t end, std::vector<FuzzyMatch>& out) const;

    FuzzyOptions options_;
    Executor executor_;
};

} // namespace qm
