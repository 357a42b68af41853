/*
 * Brings outside pictures and text into the composition. A picture file is read up to
 * kMaxInputPictureBytes, then decoded, resized by storedInputSize and stored as value.imageInput
 * with a notification. Each failure maps to one of the user-facing messages. Text is checked with
 * looksLikeText, its white space is collapsed, and it is cut at the prompt limit and trimmed
 * before it becomes the prompt. offerCarriedSettings applies settings read from a picture while
 * keeping the stored input picture.
 */
#include "compose/editing/InputPicture.h"

#include "app/Notifications.h"
#include "compose/editing/DiscoverSearchDelegate.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Graphemes.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/views/AlertController.h"

#include <cerrno>

namespace qm {

Size storedInputSize(Size picked)
{
    // A zero or negative side gives an empty Size.
    if (picked.width <= 0 || picked.height <= 0)
        return {};
    // Scaling the longer side by 600 / shorter keeps whole sizes whole (3000 x 2000 gives
    // exactly 900 x 600), which a rounded scale factor would not.
    if (picked.width <= picked.height)
        return {kInputShorterSide, picked.height * kInputShorterSide / picked.width};
    // Landscape 3000 x 2000 gives 900 x 600 and portrait 2000 x 3000 gives 600 x 900. Smaller
    // pictures are scaled up: 300 x 200 gives 900 x 600.
    return {picked.width * kInputShorterSide / picked.height, kInputShorterSide};
}

std::optional<Picture> takeInputPicture(DiscoverValue::Value& value, const Picture& picture,
                                        const PartialConvolution& resizer)
{
    const Size picked = picture.size();
    if (picked.width <= 0 || picked.height <= 0 || !picture.bitmap())
        return std::nullopt;
    const Size stored = storedInputSize(picked);
    // A picture already at the stored size is used without resizing.
    const Picture resized = stored == picked ? picture : resizer.resizeImage(picture, stored.width, stored.height);
    // Proportions too extreme to draw at that size give no pixels: not taken.
    if (resized.isEmpty() || !resized.bitmap())
        return std::nullopt;
    // Only a resize with pixels reaches here, so the value and the notification change together.
    value.imageInput = resized;
    notes::post(notes::discoverInputImage);
    return resized;
}

Result<TakenPicture> takeInputPicture(DiscoverValue::Value& value, std::span<const std::uint8_t> bytes,
                                      const PartialConvolution& resizer)
{
    // Size is checked before decoding, and EFBIG marks the too-large case. A failed decode and an
    // unusable resize share the not-a-picture message.
    if (bytes.size() > kMaxInputPictureBytes)
        return Error{std::string(kTooLargeMessage), EFBIG};
    auto decoded = Picture::decode(bytes);
    if (!decoded)
        return Error{std::string(kNotAPictureMessage)};
    auto stored = takeInputPicture(value, *decoded, resizer);
    if (!stored)
        return Error{std::string(kNotAPictureMessage)};
    // Carried settings are read from the original bytes, not from the resized picture.
    return TakenPicture{*stored, pictureSettings(bytes)};
}

Result<TakenPicture> takeInputPictureFile(DiscoverValue::Value& value, const std::filesystem::path& file,
                                          const PartialConvolution& resizer)
{
    auto bytes = readFileBounded(file, kMaxInputPictureBytes);
    // An EFBIG read error becomes the too-large message, and every other read error becomes
    // not-a-picture, with the error code kept.
    if (!bytes)
        return Error{std::string(bytes.error().code == EFBIG ? kTooLargeMessage : kNotAPictureMessage),
                     bytes.error().code};
    return takeInputPicture(value, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                            resizer);
}

void offerCarriedSettings(ViewController& presenter, std::shared_ptr<DiscoverValue> model,
                          const PictureSettings& carried, std::function<void()> applied)
{
    const std::string prompt = carried.info.string("prompt").value_or("");
    // The message quotes the carried prompt in curly quotes, or is empty when none is carried.
    auto alert = AlertController::make(std::string(kCarriedSettingsTitle),
                                       prompt.empty() ? std::string() : "\u201C" + prompt + "\u201D");
    alert->addAction(std::string(kNotNowAction), AlertAction::Style::Cancel);
    alert->addAction(std::string(kUseSettingsAction), AlertAction::Style::Default,
                     [model = std::move(model), info = carried.info, applied = std::move(applied)](AlertAction&) {
                         // The picture just taken stays the input.
                         model->value->apply(info, model->value->imageInput);
                         if (applied)
                             applied();
                     });
    presenter.present(std::move(alert), true);
}

namespace {

// Length of the UTF-8 sequence starting at `s[i]`, or 0 when it is not a valid one
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t utf8SequenceLength(std::string_view s, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    std::uint32_t cp = 0;
    // Leads 110xxxxx, 1110xxxx and 11110xxx give lengths 2 to 4. A continuation byte or a byte
    // from 0xF8 up as a lead gives 0.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The smallest code point for each length rejects overlong forms: C0 80 decodes to 0, which is
    // below 0x80.
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

// Empty input counts as text. The control check sees only lead bytes, because continuation bytes,
// all 0x80 or above, are skipped by the sequence length.
bool looksLikeText(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            return false;
        const size_t length = utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool takePromptText(DiscoverValue::Value& value, std::string_view text)
{
    if (!looksLikeText(text))
        return false;
    std::string collapsed;
    collapsed.reserve(text.size());
    bool pendingSpace = false;
    // Runs of space, tab, CR and LF become one space between words. A leading run is dropped
    // because pendingSpace stays false until something is collected, and a trailing run never
    // emits: "\n a\t\tb \n" gives "a b".
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            pendingSpace = !collapsed.empty();
            continue;
        }
        if (pendingSpace)
            collapsed += ' ';
        pendingSpace = false;
        collapsed += c;
    }
    if (collapsed.empty())
        return false;
    // The cut at kPromptLimit graphemes can end on a space, so the trim comes after it.
    value.setPrompt(trimmedPrompt(graphemePrefix(collapsed, kPromptLimit)));
    return true;
}

} // namespace qm
