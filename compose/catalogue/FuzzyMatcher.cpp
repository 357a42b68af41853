/*
 * Approximate matching of a pattern against names, on Unicode code points. `prepare` decodes the
 * pattern, lowercases it unless case-sensitive, cuts it to the length limit and, with tokenize on,
 * splits it into words. `matchOne` runs Bitap to find the best start and score, then aligns the
 * pattern there by edit distance to get the highlighted ranges. `search` scores every name and
 * sorts best first. `searchAsync` runs the same work as one job on the executor or the shared
 * worker thread and posts the sorted matches to the main run loop.
 */
#include "compose/catalogue/FuzzyMatcher.h"

#include "platform/foundation/RunLoop.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace qm {

namespace {

// The bit vectors are 64 bits wide, so no pattern can be longer.
constexpr int BITAP_LIMIT = 64;

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD so odd input still
// searches instead of failing.
std::u32string decode(std::string_view text, bool caseSensitive)
{
    std::u32string out;
    out.reserve(text.size());
    auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        // `utf8proc_iterate` returns the byte count or a negative error; on error, one byte is
        // skipped. For example, "a\xFFb" decodes to a, U+FFFD, b.
        utf8proc_ssize_t n = utf8proc_iterate(bytes, left, &cp);
        if (n <= 0) {
            cp = 0xFFFD;
            n = 1;
        }
        // Pattern and text both pass through here, so they are lowercased the same way.
        if (!caseSensitive)
            cp = utf8proc_tolower(cp);
        out.push_back(static_cast<char32_t>(cp));
        bytes += n;
        left -= n;
    }
    return out;
}

bool isSpace(char32_t c)
{
    // These ASCII controls are not in the Z categories, so they are listed by hand.
    if (c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f')
        return true;
    auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

struct Word {
    // Code-point index of the word in the whole text, so ranges found within a word map back onto
    // the full text.
    std::size_t offset;
    std::u32string text;
};

std::vector<Word> splitWords(const std::u32string& text)
{
    std::vector<Word> words;
    std::size_t i = 0;
    // Runs of spaces collapse and leading or trailing spaces yield no word: "  a  bc" gives
    // {2,"a"} and {5,"bc"}.
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !isSpace(text[i]))
            ++i;
        if (i > start)
            words.push_back({start, text.substr(start, i - start)});
    }
    return words;
}

// For each pattern character, the bit positions at which it occurs (last character = bit 0).
class Alphabet {
public:
    explicit Alphabet(const std::u32string& pattern)
    {
        const std::size_t m = pattern.size();
        for (std::size_t i = 0; i < m; ++i) {
            // For pattern "abca" (m=4), a gets 0b1001, b gets 0b0100 and c gets 0b0010.
            const uint64_t bit = uint64_t{1} << (m - i - 1);
            const char32_t c = pattern[i];
            // Code points below 128 use the table; others use a short list scanned linearly, which
            // stays small because patterns hold at most 64 code points.
            if (c < ascii_.size()) {
                ascii_[c] |= bit;
                continue;
            }
            auto it = std::find_if(other_.begin(), other_.end(), [c](const auto& e) { return e.first == c; });
            if (it == other_.end())
                other_.emplace_back(c, bit);
            else
                it->second |= bit;
        }
    }

    uint64_t mask(char32_t c) const
    {
        if (c < ascii_.size())
            return ascii_[c];
        for (const auto& [ch, bits] : other_)
            if (ch == c)
                return bits;
        // A character absent from the pattern yields 0, clearing every state that would pass
        // through it.
        return 0;
    }

private:
    std::array<uint64_t, 128> ascii_{};
    std::vector<std::pair<char32_t, uint64_t>> other_;
};

struct Hit {
    double score;
    int errors;
    // Code-point index in the text where the match begins.
    int location;
};

class Bitap {
public:
    Bitap(const FuzzyOptions& options, int patternLength, int location)
        : options_(options), m_(patternLength), loc_(location) {}

    double score(int errors, int x) const
    {
        // Errors per pattern character plus distance per unit of `distance`. With m=4, one error,
        // x=10, location 0 and distance 100, the score is 0.25 + 0.1 = 0.35. A non-positive
        // distance lets only the exact location score below 1.0.
        const double accuracy = static_cast<double>(errors) / m_;
        const int proximity = std::abs(loc_ - x);
        if (options_.distance <= 0)
            return proximity == 0 ? accuracy : 1.0;
        return accuracy + static_cast<double>(proximity) / options_.distance;
    }

    // Finds the start of the best approximate occurrence of `pattern` in `text`.
    std::optional<Hit> run(const std::u32string& text, const std::u32string& pattern) const
    {
        const int n = static_cast<int>(text.size());
        const int m = m_;
        const int loc = loc_;
        double threshold = options_.threshold;

        // Exact occurrences near the expected place bound what an approximate one may cost.
        if (auto pos = text.find(pattern, static_cast<std::size_t>(loc)); pos != std::u32string::npos) {
            // Even the first exact occurrence at or after `loc` can lower the bar that approximate
            // hits must beat.
            threshold = std::min(score(0, static_cast<int>(pos)), threshold);
            // Also tries the last exact occurrence starting at or before `loc + m`.
            pos = text.rfind(pattern, static_cast<std::size_t>(loc + m));
            if (pos != std::u32string::npos)
                threshold = std::min(score(0, static_cast<int>(pos)), threshold);
        }

        const Alphabet alphabet(pattern);
        // Bit k of a state means the last k+1 pattern characters match from that text position on,
        // so bit m-1 marks a full match starting there.
        const uint64_t matchMask = uint64_t{1} << (m - 1);
        std::optional<Hit> best;
        // The widest offset from `loc` worth scanning; it narrows as the error level rises.
        int binMax = m + n;
        // Two rows reused across error levels; a row only ever shrinks (binMax never grows).
        std::vector<uint64_t> rd(static_cast<std::size_t>(n + m) + 2, 0);
        std::vector<uint64_t> lastRd(rd.size(), 0);
        for (int d = 0; d < m; ++d) {
            // How far from the expected place a match with d errors can still qualify.
            int binMin = 0;
            int binMid = binMax;
            // Binary search for the largest offset from `loc` at which d errors can still score
            // within the threshold; the score only grows with the offset.
            while (binMin < binMid) {
                if (score(d, loc + binMid) <= threshold)
                    binMin = binMid;
                else
                    binMax = binMid;
                binMid = (binMax - binMin) / 2 + binMin;
            }
            binMax = binMid;
            // `j` is one past the text index it reads; positions beyond the text read mask 0.
            int start = std::max(1, loc - binMid + 1);
            const int finish = std::min(loc + binMid, n) + m;

            std::fill(rd.begin(), rd.begin() + finish + 2, 0);
            // Seeds the window's right edge with the low d bits set, so up to d trailing pattern
            // characters may be counted as errors.
            rd[finish + 1] = (uint64_t{1} << d) - 1;
            for (int j = finish; j >= start; --j) {
                const uint64_t charMatch = (j - 1 < n) ? alphabet.mask(text[j - 1]) : 0;
                // At level 0, only exact characters extend a state; higher levels also fold in the
                // previous level's row, letting a state spend one more error.
                if (d == 0)
                    rd[j] = ((rd[j + 1] << 1) | 1) & charMatch;
                else
                    rd[j] = (((rd[j + 1] << 1) | 1) & charMatch) | (((lastRd[j + 1] | lastRd[j]) << 1) | 1) |
                            lastRd[j + 1];
                if (rd[j] & matchMask) {
                    const double s = score(d, j - 1);
                    if (s <= threshold) {
                        // Lowering the threshold makes every later hit need a strictly better or
                        // equal score.
                        threshold = s;
                        best = Hit{s, d, j - 1};
                        // For a hit right of `loc`, positions left of its mirror image are farther
                        // away and are skipped: with loc 10 and a hit at 14, scanning stops at 6.
                        if (j - 1 > loc)
                            start = std::max(1, 2 * loc - (j - 1));
                        else
                            break; // moving further left only costs more
                    }
                }
            }
            // Even a d+1-error match exactly at `loc` would score worse than the threshold now
            // set.
            if (score(d + 1, loc) > threshold)
                break; // one more error cannot beat what we have
            // This level's row becomes the previous row for the next error level.
            std::swap(rd, lastRd);
        }
        return best;
    }

private:
    // Held by reference, so a Bitap must not outlive the options it was built from.
    const FuzzyOptions& options_;
    int m_;
    int loc_;
};

// Which text characters the pattern lines up with, found by aligning the pattern against
// the text from the match's start (edit distance, free end in the text).
std::vector<FuzzyRange> alignedRanges(const std::u32string& text, const std::u32string& pattern, const Hit& hit,
                                      std::size_t offset)
{
    const std::size_t m = pattern.size();
    const std::size_t from = static_cast<std::size_t>(hit.location);
    // The alignment window is at most m+errors characters from the start and never runs past the
    // text's end.
    const std::size_t w = std::min(text.size() - std::min(text.size(), from), m + static_cast<std::size_t>(hit.errors));
    // cost[i][k]: edit distance between pattern[0, i) and text[from, from + k).
    std::vector<int> cost((m + 1) * (w + 1));
    auto at = [w, &cost](std::size_t i, std::size_t k) -> int& { return cost[i * (w + 1) + k]; };
    // Row 0 charges each text character skipped before the pattern starts, so the start stays
    // fixed at the hit.
    for (std::size_t i = 0; i <= m; ++i)
        at(i, 0) = static_cast<int>(i);
    for (std::size_t k = 0; k <= w; ++k)
        at(0, k) = static_cast<int>(k);
    for (std::size_t i = 1; i <= m; ++i)
        for (std::size_t k = 1; k <= w; ++k) {
            const int diag = at(i - 1, k - 1) + (pattern[i - 1] == text[from + k - 1] ? 0 : 1);
            at(i, k) = std::min({diag, at(i - 1, k) + 1, at(i, k - 1) + 1});
        }
    // Picks the text length with the least cost; the strict comparison keeps the shortest on ties.
    std::size_t k = 0;
    for (std::size_t c = 1; c <= w; ++c)
        if (at(m, c) < at(m, k))
            k = c;

    std::vector<std::size_t> hits;
    std::size_t i = m;
    // Traces back preferring the diagonal, then a skipped pattern character, then a skipped text
    // character; only equal characters are recorded, shifted by `offset`.
    while (i > 0 && k > 0) {
        const bool same = pattern[i - 1] == text[from + k - 1];
        if (at(i, k) == at(i - 1, k - 1) + (same ? 0 : 1)) {
            if (same)
                hits.push_back(offset + from + k - 1);
            --i;
            --k;
        } else if (at(i, k) == at(i - 1, k) + 1) {
            --i;
        } else {
            --k;
        }
    }
    std::vector<FuzzyRange> ranges;
    // Hits were collected from the end, so they are read in reverse; consecutive indices join, so
    // 3, 4, 6 become [3,5) and [6,7).
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (!ranges.empty() && ranges.back().end == *it)
            ranges.back().end = *it + 1;
        else
            ranges.push_back({*it, *it + 1});
    }
    return ranges;
}

std::optional<FuzzyMatch> matchOne(const FuzzyOptions& options, const std::u32string& text,
                                   const std::u32string& pattern, std::size_t offset)
{
    // Scores are never below 0, so a negative threshold admits nothing.
    if (options.threshold < 0)
        return std::nullopt; // not even a perfect score qualifies
    if (pattern.empty())
        return FuzzyMatch{0, 0.0, {}};
    // An identical text matches in full without running Bitap.
    if (text == pattern)
        return FuzzyMatch{0, 0.0, {{offset, offset + text.size()}}};
    if (text.empty())
        return std::nullopt;
    // Clamping keeps the expected place inside the text; proximity is measured from it.
    const int loc = std::clamp(options.location, 0, static_cast<int>(text.size()));
    const Bitap bitap(options, static_cast<int>(pattern.size()), loc);
    auto hit = bitap.run(text, pattern);
    if (!hit)
        return std::nullopt;
    // Index 0 is a placeholder; `searchChunk` sets the real one.
    return FuzzyMatch{0, hit->score, alignedRanges(text, pattern, *hit, offset)};
}

void mergeRanges(std::vector<FuzzyRange>& ranges)
{
    // Sorted by start so that overlapping or touching ranges merge: [2,4) and [4,6) become [2,6).
    std::sort(ranges.begin(), ranges.end(),
              [](const FuzzyRange& a, const FuzzyRange& b) { return a.start < b.start; });
    std::vector<FuzzyRange> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, r.end);
        else
            merged.push_back(r);
    }
    ranges = std::move(merged);
}

// Equal scores fall back to list order.
bool bestFirst(const FuzzyMatch& a, const FuzzyMatch& b)
{
    if (a.score != b.score)
        return a.score < b.score;
    return a.index < b.index;
}

// One background thread shared by every matcher, created on first use and kept for the
// run. Jobs run in the order they were handed in.
class SearchWorker {
public:
    static SearchWorker& shared()
    {
        // Allocated and never deleted, so the worker's thread is not joined at program exit.
        static SearchWorker* worker = new SearchWorker();
        return *worker;
    }

    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        // Notified after the lock is released, so the woken thread can take the lock at once.
        cv_.notify_one();
    }

private:
    SearchWorker() : thread_([this] { loop(); }) {}

    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                // The predicate guards against spurious wakeups; the job then runs outside the
                // lock so `post` is never held up by a running search.
                cv_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::thread thread_;
};

} // namespace

struct FuzzyMatcher::Prepared {
    std::u32string full;
    // Filled only when tokenize is on; empty otherwise, which makes `matchPrepared` skip word
    // matching.
    std::vector<std::u32string> words; // only when tokenizing
};

FuzzyMatcher::FuzzyMatcher(FuzzyOptions options, Executor executor)
    : options_(options), executor_(std::move(executor))
{
    // Bitap's masks are 64 bits wide, so 0 becomes 1 and 100 becomes 64.
    options_.maxPatternLength = std::clamp(options_.maxPatternLength, 1, BITAP_LIMIT);
}

FuzzyMatcher::Prepared FuzzyMatcher::prepare(std::string_view pattern) const
{
    Prepared p;
    p.full = decode(pattern, options_.isCaseSensitive);
    const auto limit = static_cast<std::size_t>(options_.maxPatternLength);
    // Cut in code points after decoding: a 40-code-point pattern keeps its first 32 under the
    // default limit.
    if (p.full.size() > limit)
        p.full.resize(limit);
    if (options_.tokenize)
        for (auto& word : splitWords(p.full))
            p.words.push_back(std::move(word.text));
    return p;
}

// With tokenize on, a text also matches when every word of the pattern matches some word
// of the text, in any order; that way of matching scores the mean of the words' best
// scores. The text's score is the better of the whole-pattern score and this one.
std::optional<FuzzyMatch> FuzzyMatcher::matchPrepared(const Prepared& pattern, std::string_view text) const
{
    const std::u32string haystack = decode(text, options_.isCaseSensitive);
    auto whole = matchOne(options_, haystack, pattern.full, 0);
    if (pattern.words.empty())
        return whole;

    const auto textWords = splitWords(haystack);
    double total = 0;
    std::vector<FuzzyRange> ranges;
    for (const auto& word : pattern.words) {
        std::optional<FuzzyMatch> bestWord;
        for (const auto& candidate : textWords) {
            auto m = matchOne(options_, candidate.text, word, candidate.offset);
            if (m && (!bestWord || m->score < bestWord->score))
                bestWord = std::move(m);
        }
        // A pattern word that matches no text word abandons the word path, leaving the
        // whole-pattern result, which may be nothing.
        if (!bestWord)
            return whole;
        total += bestWord->score;
        // Ranges from different words may overlap; they are merged below.
        ranges.insert(ranges.end(), bestWord->ranges.begin(), bestWord->ranges.end());
    }
    // Word scores 0.1 and 0.3 give a token score of 0.2.
    const double tokenScore = total / static_cast<double>(pattern.words.size());
    // On a tie, the whole-pattern match and its ranges win.
    if (whole && whole->score <= tokenScore)
        return whole;
    mergeRanges(ranges);
    return FuzzyMatch{0, tokenScore, std::move(ranges)};
}

std::optional<FuzzyMatch> FuzzyMatcher::match(std::string_view pattern, std::string_view text) const
{
    return matchPrepared(prepare(pattern), text);
}

void FuzzyMatcher::searchChunk(const Prepared& pattern, const std::vector<std::string>& names, std::size_t begin,
                               std::size_t end, std::vector<FuzzyMatch>& out) const
{
    for (std::size_t i = begin; i < end; ++i) {
        if (auto m = matchPrepared(pattern, names[i])) {
            m->index = i;
            out.push_back(std::move(*m));
        }
    }
}

std::vector<FuzzyMatch> FuzzyMatcher::search(std::string_view pattern, const std::vector<std::string>& names) const
{
    const Prepared prepared = prepare(pattern);
    std::vector<FuzzyMatch> matches;
    searchChunk(prepared, names, 0, names.size(), matches);
    // A stable sort keeps equal-score matches in list order.
    std::stable_sort(matches.begin(), matches.end(), bestFirst);
    return matches;
}

void FuzzyMatcher::searchAsync(std::string pattern, std::vector<std::string> names, Delivery deliver) const
{
    // The job captures a copy of the matcher together with the moved pattern and names, so it does
    // not depend on the caller's objects staying alive.
    auto job = [matcher = *this, pattern = std::move(pattern), names = std::move(names),
                deliver = std::move(deliver)]() mutable {
        const Prepared prepared = matcher.prepare(pattern);
        std::vector<FuzzyMatch> matches;
        // All chunks run inside the one job and append to one vector; 250 names run as chunks
        // [0,100), [100,200) and [200,250).
        for (std::size_t begin = 0; begin < names.size(); begin += CHUNK_SIZE)
            matcher.searchChunk(prepared, names, begin, std::min(names.size(), begin + CHUNK_SIZE), matches);
        std::stable_sort(matches.begin(), matches.end(), bestFirst);
        // The sorted matches are handed to the main run loop, where `deliver` runs.
        RunLoop::main().async([deliver = std::move(deliver), matches = std::move(matches)]() mutable {
            deliver(std::move(matches));
        });
    };
    // A supplied executor takes the place of the shared worker.
    if (executor_)
        executor_(std::move(job));
    else
        SearchWorker::shared().post(std::move(job));
}

} // namespace qm
