#pragma once
// Words whose presence in a prompt makes the service refuse the request.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace qm::server {

class RefusalList {
public:
    RefusalList() = default;
    // One word a line; blank lines and lines starting with "#" are skipped.
    static Result<RefusalList> load(const std::filesystem::path& file);
    static RefusalList fromText(std::string_view text);

    // Whole words of the folded prompt (see foldForMatching); bytes beyond ASCII are word
    // parts, other ASCII than letters, digits and "_" separates words.
    bool refuses(std::string_view prompt) const;

    // Compatibility-normalised (NFKC), case-folded, without default-ignorable characters
    // (soft hyphens, zero-width spaces, joiners) or combining marks, so look-alike
    // spellings of a word meet the word. Text that is not UTF-8 folds ASCII letters only.
    static std::string foldForMatching(std::string_view text);
    size_t size() const { return words_.size(); }

private:
    std::set<std::string, std::less<>> words_;
};

} // namespace qm::server
