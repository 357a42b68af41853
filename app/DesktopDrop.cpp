/*
 * Turns what the desktop drops into app input. dropFile reads the file under a size bound and
 * sniffs its bytes: a picture goes to takeInputPicture, and anything that passes the text check
 * goes to dropText, which hands it to takePromptText on the shared settings value. install wires
 * both host callbacks to a raw pointer into the returned object, so that object must stay alive
 * while the host delivers drops. Every refusal goes through refuse, which shows a toast on the
 * window and leaves the model as it was.
 */
#include "app/DesktopDrop.h"

#include "compose/editing/InputPicture.h"
#include "library/store/Model.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "platform/window/WindowHost.h"
#include "ui/menus/AlertView.h"

#include <cerrno>
#include <span>

namespace qm {

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
} // namespace

DesktopDrop::DesktopDrop(Shared shared)
    : window_(shared.window), discover_(std::move(shared.discover)), resizer_(shared.resizer)
{
}

std::unique_ptr<DesktopDrop> DesktopDrop::install(WindowHost& host)
{
    // The callbacks capture the raw pointer, not the unique_ptr, so moving the returned unique_ptr
    // keeps the address they use valid.
    auto drop = std::make_unique<DesktopDrop>(Shared{host.window(), Model::shared().discover, PartialConvolution::shared()});
    DesktopDrop* self = drop.get();
    host.onDropFile = [self](const std::string& path) { return self->dropFile(path); };
    host.onDropText = [self](const std::string& text) { return self->dropText(text); };
    return drop;
}

bool DesktopDrop::dropFile(const std::filesystem::path& path)
{
    // Read once, with a bound: what the file is comes from its bytes, never its name.
    auto bytes = readFileBounded(path, kMaxInputPictureBytes);
    if (!bytes) {
        logWarning("drop: " + bytes.error().message);
        // EFBIG from the bounded read means the file went past the limit; any other read failure
        // is reported as unreadable.
        refuse(bytes.error().code == EFBIG ? kTooLargeMessage : kUnreadableFileMessage);
        return false;
    }
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    if (sniffImageFormat(data) != ImageFormat::unknown) {
        auto taken = takeInputPicture(*discover_->value, data, resizer_);
        if (!taken) {
            refuse(taken.error().message);
            return false;
        }
        ViewController* front = frontScreen();
        // The settings offer is made only when the picture carries settings and a front screen
        // exists; otherwise a plain toast confirms that the picture was taken.
        if (taken->carried && front)
            offerCarriedSettings(*front, discover_, *taken->carried);
        else
            showToast(std::string(kInputPictureTakenMessage), window_);
        return true;
    }
    // The bytes are not a picture, so the same buffer is tried as prompt text, after dropping a
    // leading UTF-8 mark so the mark does not count against the text check.
    std::string_view text(*bytes);
    if (text.starts_with(kUtf8Mark))
        text.remove_prefix(kUtf8Mark.size());
    if (!looksLikeText(text)) {
        refuse(kUnusableFileMessage);
        return false;
    }
    // The limit is measured on the text after the mark is removed.
    if (text.size() > kMaxPromptFileBytes) {
        refuse(kTooLargeMessage);
        return false;
    }
    return dropText(text);
}

bool DesktopDrop::dropText(std::string_view text)
{
    if (!takePromptText(*discover_->value, text)) {
        refuse(kNoPromptTextMessage);
        return false;
    }
    return true;
}

ViewController* DesktopDrop::frontScreen() const
{
    ViewController* front = window_.rootViewController();
    // Walks down the chain of presented screens to the topmost one, so the offer appears over any
    // page already open.
    while (front && front->presentedViewController())
        front = front->presentedViewController();
    return front;
}

void DesktopDrop::refuse(std::string_view message) { showToast(std::string(message), window_); }

} // namespace qm
