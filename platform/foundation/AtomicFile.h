#pragma once
// Whole-file writes that either fully replace the old file or leave it untouched, even
// across a crash: temp file in the same folder, fsync, rename over, fsync the folder.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qm {

// Creates missing parent folders. `mode` is the new file's permission bits (0600 for
// files holding keys). On failure the temp file is removed and the old file is intact.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0644);

// Reads a whole file of at most maxBytes. A missing file is an error with code ENOENT.
Result<std::string> readFileBounded(const std::filesystem::path& path, size_t maxBytes);

} // namespace qm
