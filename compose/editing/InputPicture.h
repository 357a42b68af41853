#pragma once
// Taking outside material into the composition, the same whichever way it arrives (the
// picture picker, a paste, a desktop drop): a picture becomes the input picture with its
// shorter side at 600 points and is announced ("discover.inputImage"); text becomes the
// prompt, held to the prompt box's limit. Outside bytes are bounded and checked first.

#include "library/store/PictureSettings.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Picture.h"
#include "service/DiscoverValue.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class PartialConvolution;
class ViewController;

inline constexpr double kInputShorterSide = 600;
// Larger files are no picture worth taking (and never read whole).
inline constexpr size_t kMaxInputPictureBytes = 64u * 1024 * 1024;
// A prompt is at most 500 characters; a text file much longer than that is no prompt.
inline constexpr size_t kMaxPromptFileBytes = 64u * 1024;

inline constexpr std::string_view kNotAPictureMessage = "That file is not a picture Quillmere can open";
inline constexpr std::string_view kUnreadableFileMessage = "That file could not be read";
inline constexpr std::string_view kTooLargeMessage = "That file is too large to use";
inline constexpr std::string_view kUnusableFileMessage = "Quillmere can only use a picture or a text file";
inline constexpr std::string_view kNoPromptTextMessage = "There is no text there to use as a prompt";
// The prompt screen's quick create does not use the input picture: say where it counts.
inline constexpr std::string_view kInputPictureTakenMessage = "Input picture set: the advanced settings use it";
inline constexpr std::string_view kCarriedSettingsTitle = "This picture carries its settings";
inline constexpr std::string_view kUseSettingsAction = "Use its settings";
inline constexpr std::string_view kNotNowAction = "Not now";

// The size a picture is stored at as the input: its shorter side 600, proportions kept;
// nothing for a picture without a size.
Size storedInputSize(Size picked);

// A picture taken as the input, with the settings its file carried (if any).
struct TakenPicture {
    Picture stored;
    std::optional<PictureSettings> carried;
};

// Resizes `picture` to the stored size, makes it `value`'s input picture and posts
// "discover.inputImage". A picture without pixels, or one too extreme to draw at that
// size, is not taken and changes nothing.
[[nodiscard]] std::optional<Picture> takeInputPicture(DiscoverValue::Value& value, const Picture& picture,
                                                      const PartialConvolution& resizer);
// The same for encoded picture bytes (PNG, JPEG, …); the error says why nothing was taken.
[[nodiscard]] Result<TakenPicture> takeInputPicture(DiscoverValue::Value& value, std::span<const std::uint8_t> bytes,
                                                    const PartialConvolution& resizer);
// The same for a picture file, read with a bound.
[[nodiscard]] Result<TakenPicture> takeInputPictureFile(DiscoverValue::Value& value, const std::filesystem::path& file,
                                                        const PartialConvolution& resizer);

// Offers to use carried settings in an alert over `presenter`; "Use its settings" applies
// them as a record's settings are applied, keeping the input picture just taken, then
// runs `applied`.
void offerCarriedSettings(ViewController& presenter, std::shared_ptr<DiscoverValue> model,
                          const PictureSettings& carried, std::function<void()> applied = {});

// Whether `bytes` read as text: valid UTF-8 without NUL or other control characters
// except tab, line feed and carriage return.
bool looksLikeText(std::string_view bytes);
// Makes outside text the prompt: white space runs become one space, the ends are
// trimmed, and it is cut at the prompt limit on a character boundary. Empty text (or text
// that is not text) changes nothing and answers false.
[[nodiscard]] bool takePromptText(DiscoverValue::Value& value, std::string_view text);

} // namespace qm
