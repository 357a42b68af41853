#pragma once
// Whole-file writes that either fully replace the old file or leave it untouched, even
// across a crash: temp file in the same folder, fsync, rename over, fsync the folder.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qm {

// A temp file left by an earlier version of this writer (it carries no process id) is
// taken for abandoned once it is this old.
inline constexpr long kStaleTempSeconds = 600;

// Creates missing parent folders. `mode` is the new file's permission bits (0600 for
// files holding keys). On failure the temp file is removed and the old file is intact.
// After a successful write, temp files for the same path that a killed writer left
// behind (".<name>.tmp-<pid>-XXXXXX" of a process that is gone) are removed.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0644);

// Reads a whole file of at most maxBytes. A missing file is an error with code ENOENT.
Result<std::string> readFileBounded(const std::filesystem::path& path, size_t maxBytes);

} // namespace qm
