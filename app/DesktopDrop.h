#pragma once
// What the desktop drops on the window: a picture file becomes the input picture (as a
// picked one does, with the offer to use the settings it carries), a text file or a piece
// of text becomes the prompt. Anything else, a damaged picture or a file too large is
// refused with a toast and changes nothing.

#include "service/DiscoverValue.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class PartialConvolution;
class ViewController;
class Window;
class WindowHost;

class DesktopDrop {
public:
    struct Shared {
        Window& window; // where toasts show and the front screen is found; weak
        std::shared_ptr<DiscoverValue> discover;
        const PartialConvolution& resizer;
    };

    explicit DesktopDrop(Shared shared);

    // The app's drop handling on `host`, over the shared model; it must outlive the host's
    // event handling (main keeps it beside the host).
    static std::unique_ptr<DesktopDrop> install(WindowHost& host);

    // Answer whether the drop was taken; a refusal has shown its reason.
    bool dropFile(const std::filesystem::path& path);
    bool dropText(std::string_view text);

private:
    // The screen at the front, which offers the carried settings.
    ViewController* frontScreen() const;
    void refuse(std::string_view message);

    Window& window_;
    std::shared_ptr<DiscoverValue> discover_;
    const PartialConvolution& resizer_;
};

} // namespace qm
