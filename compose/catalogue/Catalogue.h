#pragma once
// The app's fixed lists (samplers, styles, colours, chips, sample prompts, help texts),
// read once from the data file "datas.json" among the resources and never changed.

#include "platform/foundation/Result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Keys the app reads from the data file.
namespace catalogue_key {
inline constexpr std::string_view samplings = "samplings";
inline constexpr std::string_view styles = "styles";
inline constexpr std::string_view colors = "colors";
inline constexpr std::string_view keywords = "keywords";
inline constexpr std::string_view keywords1 = "keywords_1";
inline constexpr std::string_view keywords2 = "keywords_2";
inline constexpr std::string_view keywords3 = "keywords_3";
inline constexpr std::string_view inspires = "inspires";
inline constexpr std::string_view discoverKeywords = "discoverKeywords";
inline constexpr std::string_view discoverImages = "discoverImages";
inline constexpr std::string_view faqsQuestion = "FAQsQuestion";
inline constexpr std::string_view faqsAnswer = "FAQsAnswer";
inline constexpr std::string_view guidesQuestion = "GuidesQuestion";
inline constexpr std::string_view guidesAnswer = "GuidesAnswer";
} // namespace catalogue_key

class Catalogue {
public:
    using Lists = std::map<std::string, std::vector<std::string>, std::less<>>;

    // The data file is small; anything bigger than this is not ours.
    static constexpr std::size_t MAX_FILE_SIZE = 8u << 20;

    // The catalogue of this run, read from the resources on first use (thread-safe).
    static const Catalogue& shared();

    // Where the shared catalogue is read from: `datas.json` in $QUILLMERE_RESOURCE_DIR,
    // else in the resource folder the build was configured with.
    static std::filesystem::path resourcePath();

    // Decodes one JSON object whose members are all arrays of strings; anything else is an
    // error, never a partial catalogue.
    static Result<Catalogue> parse(std::string_view bytes);
    static Result<Catalogue> read(const std::filesystem::path& path);

    // Forgiving forms: any failure gives the empty catalogue.
    static Catalogue fromBytes(std::string_view bytes);
    static Catalogue fromFile(const std::filesystem::path& path);

    Catalogue() = default;
    explicit Catalogue(Lists lists) : lists_(std::move(lists)) {}

    // The list under `key` (exact, case-sensitive), or an empty list.
    const std::vector<std::string>& list(std::string_view key) const;
    bool contains(std::string_view key) const { return lists_.find(key) != lists_.end(); }
    bool empty() const { return lists_.empty(); }
    const Lists& lists() const { return lists_; }

private:
    Lists lists_;
};

} // namespace qm
