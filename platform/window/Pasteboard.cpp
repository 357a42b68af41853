#include "platform/window/Pasteboard.h"

#include <SDL.h>

#include <string_view>

namespace qm {

namespace {

// Put on the system clipboard while a picture is ours, so that text copied anywhere
// afterwards is seen to replace it.
constexpr const char* kPictureMarker = "\u200B";

} // namespace

std::optional<std::string> SdlPasteboard::string() const
{
    if (image())
        return std::nullopt;
    if (!SDL_HasClipboardText())
        return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text)
        return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
}

void SdlPasteboard::setString(const std::string& text)
{
    image_.reset();
    SDL_SetClipboardText(text.c_str());
}

std::optional<std::vector<std::uint8_t>> SdlPasteboard::image() const
{
    if (!image_)
        return std::nullopt;
    char* text = SDL_GetClipboardText();
    bool stillOurs = text && std::string_view(text) == kPictureMarker;
    SDL_free(text);
    return stillOurs ? image_ : std::nullopt;
}

void SdlPasteboard::setImage(std::vector<std::uint8_t> png)
{
    image_ = std::move(png);
    SDL_SetClipboardText(kPictureMarker);
}

} // namespace qm
