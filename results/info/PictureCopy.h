#pragma once
// Copying a shown picture to the clipboard: PNG with the settings it was made with embedded,
// as saved copies carry them, and the toast the result and edit screens show for a copy.

#include "platform/foundation/Result.h"
#include "platform/graphics/PictureMetadata.h"

namespace qm {

class Pasteboard;
class Picture;

// What the result and edit screens say after any copy (prompt or picture).
inline constexpr const char* kCopiedToast = "Copied to clipboard!";

// Replaces what the clipboard holds with `picture` as PNG carrying `metadata` (empty: none).
// Fails, leaving the clipboard as it was, for an empty picture or one that cannot be encoded.
[[nodiscard]] Status copyPictureToClipboard(Pasteboard& pasteboard, const Picture& picture,
                                            const PictureMetadata& metadata);

} // namespace qm
