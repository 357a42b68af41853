#include "platform/window/Pasteboard.h"

#include <SDL.h>

namespace qm {

std::optional<std::string> SdlPasteboard::string() const
{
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
    SDL_SetClipboardText(text.c_str());
}

} // namespace qm
