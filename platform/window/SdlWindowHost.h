#pragma once
// The desktop window: a resizable phone-shaped SDL2 window at the screen's HiDPI scale.
// Mouse and touch become fingers, Ctrl + wheel pinches, text and keys go to the text
// input, and the main loop sleeps in SDL's event wait when there is nothing to do.

#include "platform/foundation/Result.h"
#include "platform/window/WindowHost.h"

#include <memory>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace qm {

class SdlWindowHost final : public WindowHost {
public:
    // `scale` 0 takes the display's own (drawable size over window size).
    static Result<std::unique_ptr<SdlWindowHost>> create(const std::string& title, Size size = {390, 844}, double scale = 0);
    ~SdlWindowHost() override;
    bool isHeadless() const override { return false; }

protected:
    void present(cairo_surface_t* frame) override;
    bool drawsContinuously() const override { return true; }
    void pumpEvents() override;

private:
    SdlWindowHost(SDL_Window* window, SDL_Renderer* renderer, Size size, double scale);
    void handle(const SDL_Event& e);
    Point toPoint(int x, int y) const { return {double(x), double(y)}; }

    SDL_Window* sdlWindow_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    uint32_t wakeEvent_ = 0;
    bool pointerDown_ = false;
};

} // namespace qm
