#pragma once
// Copying user pictures out of the app: the source must be a regular file reached without
// a symbolic link at its last step, its size is bounded, and a copy never replaces a file
// it was not told to replace.

#include "platform/foundation/Result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace qm {

constexpr size_t kMaxCopyBytes = 64u * 1024 * 1024;

// The whole source file, checked as above; `requiredPrefix` (e.g. the JPEG marker) must
// open it when given.
Result<std::string> readRegularFile(const std::filesystem::path& source, size_t maxBytes = kMaxCopyBytes,
                                    std::string_view requiredPrefix = {});

// Writes `bytes` to a new file `folder/<stem><ext>`, or `<stem>-1<ext>`, `-2`, ... when
// that name is taken (created with O_EXCL, so a file that appears meanwhile is never
// overwritten). Answers the path written. A failed write leaves nothing behind.
Result<std::filesystem::path> writeUniqueFile(const std::filesystem::path& folder, const std::string& stem,
                                              const std::string& ext, std::string_view bytes);

// Replaces (or creates) `destination` with the source's bytes, atomically.
Status copyReplacing(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace qm
