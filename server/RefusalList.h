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

    // Whole words, case-insensitively (ASCII letters fold; other bytes are word parts).
    bool refuses(std::string_view prompt) const;
    size_t size() const { return words_.size(); }

private:
    std::set<std::string, std::less<>> words_;
};

} // namespace qm::server
