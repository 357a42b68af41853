/*
 * Bridges SDL2 to the WindowHost base. create opens the window and renderer and derives the scale;
 * the constructor installs the SDL pasteboard and the main run loop's wait and wake hooks.
 * pumpEvents drains SDL's queue into handle, which turns mouse, touch, wheel, text, drop, key and
 * window events into the base class's pointer, touch, focus and hook calls. present uploads each
 * cairo frame into a streaming texture and shows it. The destructor removes the hooks and the
 * pasteboard before destroying the renderer and window and quitting SDL.
 */
#include "platform/window/SdlWindowHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/views/KeyChord.h"
#include "platform/window/Pasteboard.h"
#include "platform/window/SystemServices.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace qm {

namespace {

// Wakes of the main loop for video drivers that cannot wait for events: SDL polls them
// every millisecond inside SDL_WaitEventTimeout, which alone costs a few percent of a
// core. Those drivers deliver no outside events, so waiting for our own wakes is enough.
struct WakeSignal {
    // Guards pending; wake may run on any thread while the main loop waits.
    std::mutex mutex;
    std::condition_variable woken;
    // Latches a wake that arrives before wait starts, so it is not lost.
    bool pending = false;

    void wait(double seconds)
    {
        std::unique_lock lock(mutex);
        // The predicate ends the wait at once when a wake is already pending and ignores spurious
        // wakeups.
        woken.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return pending; });
        // A wake is consumed once, whether the wait ended by wake or by timeout.
        pending = false;
    }
    void wake()
    {
        {
            std::lock_guard lock(mutex);
            pending = true;
        }
        // Notified after the lock is released, so the woken thread does not immediately block on
        // the mutex.
        woken.notify_one();
    }
};

bool driverDeliversNoEvents()
{
    // SDL can answer null when no video driver is initialised; that counts as a driver that
    // delivers events.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The chord's name for a key press; empty for keys nothing uses (modifiers alone, F-keys).
std::string keyName(SDL_Keycode k, uint16_t mod)
{
    KeyChord chord;
    // KMOD_CTRL, KMOD_ALT and KMOD_SHIFT each cover both the left and the right key.
    chord.ctrl = mod & KMOD_CTRL;
    chord.alt = mod & KMOD_ALT;
    chord.shift = mod & KMOD_SHIFT;
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: chord.key = "Return"; break;
    case SDLK_BACKSPACE: chord.key = "Backspace"; break;
    case SDLK_DELETE: chord.key = "Delete"; break;
    case SDLK_ESCAPE: chord.key = "Escape"; break;
    case SDLK_TAB: chord.key = "Tab"; break;
    case SDLK_SPACE: chord.key = "Space"; break;
    case SDLK_LEFT: chord.key = "Left"; break;
    case SDLK_RIGHT: chord.key = "Right"; break;
    case SDLK_UP: chord.key = "Up"; break;
    case SDLK_DOWN: chord.key = "Down"; break;
    case SDLK_HOME: chord.key = "Home"; break;
    case SDLK_END: chord.key = "End"; break;
    case SDLK_PAGEUP: chord.key = "PageUp"; break;
    case SDLK_PAGEDOWN: chord.key = "PageDown"; break;
    // SDL keycodes of printable keys are their ASCII characters, so '!' through '~' map directly
    // and letters are upper-cased: SDLK_a (97) gives "A". Shift+1 gives "1" with the shift flag
    // set.
    default:
        // Printable keys report their unshifted character.
        if (k > ' ' && k < 127)
            chord.key = std::string(1, char(std::toupper(int(k))));
        else
            return {};
    }
    return chord.name();
}

} // namespace

Result<std::unique_ptr<SdlWindowHost>> SdlWindowHost::create(const std::string& title, Size size, double scale)
{
    // Turns off SDL's synthesis of touch from mouse and of mouse from touch, so each input arrives
    // on one path only.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Error{std::string("no display: ") + SDL_GetError()};
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(size.width),
                                     int(size.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w)
        return Error{std::string("cannot open a window: ") + SDL_GetError()};
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
    if (!r) {
        SDL_DestroyWindow(w);
        return Error{std::string("cannot draw into the window: ") + SDL_GetError()};
    }
    // With scale 0, a drawable of 780 pixels for a 390-point window gives 2.0; a zero drawable
    // width falls back to 1.0.
    if (scale <= 0) {
        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(r, &dw, &dh);
        scale = dw > 0 ? double(dw) / size.width : 1.0;
    }
    return std::unique_ptr<SdlWindowHost>(new SdlWindowHost(w, r, size, scale));
}

SdlWindowHost::SdlWindowHost(SDL_Window* window, SDL_Renderer* renderer, Size size, double scale)
    : WindowHost(size, scale), sdlWindow_(window), renderer_(renderer)
{
    // A user event type of its own, pushed only to end SDL's event wait.
    wakeEvent_ = SDL_RegisterEvents(1);
    SystemServices::shared().setPasteboard(std::make_shared<SdlPasteboard>());
    SDL_StartTextInput();
    uint32_t wake = wakeEvent_;
    auto signal = driverDeliversNoEvents() ? std::make_shared<WakeSignal>() : nullptr;
    // The hooks capture copies of the event type and the signal rather than this.
    RunLoop::main().setWaitHooks(
        [signal](double seconds) {
            // Capped at one hour so the millisecond count fits in an int even for an unbounded
            // wait.
            seconds = std::min(seconds, 3600.0);
            if (signal)
                signal->wait(seconds);
            else
                SDL_WaitEventTimeout(nullptr, int(std::ceil(seconds * 1000)));
        },
        [wake, signal] {
            // Pushes the wake event, which ends SDL_WaitEventTimeout, and also signals the
            // condition variable when the driver uses it.
            SDL_Event e{};
            e.type = wake;
            SDL_PushEvent(&e); // safe from any thread
            if (signal)
                signal->wake();
        });
}

SdlWindowHost::~SdlWindowHost()
{
    // Hooks are removed first, so no wait or wake reaches SDL after it quits.
    RunLoop::main().setWaitHooks(nullptr, nullptr);
    // Replaces the pasteboard the constructor installed, so the registry no longer holds it.
    SystemServices::shared().setPasteboard(std::make_shared<MemoryPasteboard>());
    if (texture_)
        SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(sdlWindow_);
    SDL_Quit();
}

void SdlWindowHost::pumpEvents()
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
}

void SdlWindowHost::handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        RunLoop::main().stop();
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Mouse events SDL makes from touches carry SDL_TOUCH_MOUSEID; skipping them keeps a
        // finger from counting twice. Only the left button acts.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            pointerDown_ = true;
            pointerDown(toPoint(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion without a press is dropped, and so is a button-up whose press was not seen.
        if (e.motion.which != SDL_TOUCH_MOUSEID && pointerDown_)
            pointerMove(toPoint(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && pointerDown_) {
            pointerDown_ = false;
            pointerUp(toPoint(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEWHEEL: {
        // The wheel event is read at the current mouse position.
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        Point at = toPoint(mx, my);
        // Ctrl + wheel pinches by 1.1 per notch, so one notch up gives 1.1 and one down about
        // 0.909. Otherwise each notch scrolls 20 points with the sign flipped, so preciseY 1 gives
        // dy -20.
        if (SDL_GetModState() & KMOD_CTRL)
            pinchAt(at, std::pow(1.1, e.wheel.preciseY));
        else if (onScroll)
            onScroll(at, -e.wheel.preciseX * 20, -e.wheel.preciseY * 20);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        Size s = window().size();
        // Finger coordinates come normalised to 0..1, so x 0.5 in a 390-wide window gives 195.
        Point p{e.tfinger.x * s.width, e.tfinger.y * s.height};
        // SDL finger 0 arrives in the touch calls as id 100.
        uint64_t id = 100 + uint64_t(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN)
            touchDown(id, p);
        else if (e.type == SDL_FINGERMOTION)
            touchMove(id, p);
        else
            touchUp(id, p);
        break;
    }
    case SDL_TEXTINPUT:
        if (onTextInput)
            onTextInput(e.text.text);
        break;
    case SDL_TEXTEDITING:
        if (onTextEditing)
            onTextEditing(e.edit.text);
        break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        if (e.drop.file) {
            // The dropped text is copied before SDL_free releases SDL's buffer, so the hook gets
            // its own string.
            std::string dropped(e.drop.file);
            SDL_free(e.drop.file);
            auto& hook = e.type == SDL_DROPFILE ? onDropFile : onDropText;
            if (hook)
                hook(dropped);
        }
        break;
    case SDL_KEYDOWN:
        // Keys keyName leaves unnamed are ignored.
        if (auto k = keyName(e.key.keysym.sym, e.key.keysym.mod); !k.empty() && onKey)
            onKey(k);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Window events report size in window coordinates, the same units as Size.
            window().setSize({double(e.window.data1), double(e.window.data2)});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focusChanged(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusChanged(true);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            window().layer().setNeedsDisplay();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// The texture is rebuilt only when the frame size changes. A failed creation leaves texture_ null,
// so the next frame tries again. Cairo's ARGB32 and SDL's ARGB8888 are both native-endian packed
// pixels, so rows are copied as they are, with cairo's stride. Null rectangles stretch the frame
// over the whole output.
void SdlWindowHost::present(cairo_surface_t* frame)
{
    int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
    if (!texture_ || w != textureW_ || h != textureH_) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        textureW_ = w, textureH_ = h;
    }
    if (!texture_)
        return;
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(frame), cairo_image_surface_get_stride(frame));
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

} // namespace qm
