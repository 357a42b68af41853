#pragma once
// The service's request log line: "METHOD PATH STATUS 12.3ms BYTES[ note]". Fields from the
// client are escaped (controls and bytes beyond ASCII as \xHH, the backslash doubled) and
// cut with "…" (the only raw non-ASCII in a line), so a line cannot be forged or split.

#include <string>
#include <string_view>

namespace qm::server {

inline constexpr size_t kLogMethodLimit = 16;
inline constexpr size_t kLogPathLimit = 200;
inline constexpr size_t kLogNoteLimit = 200;

// `text` made safe for one log line, at most `limit` source bytes of it; "-" when empty.
// Spaces are escaped too unless `keepSpaces` (for the free-text note at the end).
std::string logField(std::string_view text, size_t limit, bool keepSpaces = false);

std::string logLine(std::string_view method, std::string_view path, int status, double milliseconds, size_t bytes,
                    std::string_view note = {});

} // namespace qm::server
