#pragma once
// What the sessions of the result and edit screens share: a picture created from the prompt
// screen on the embedded service, and reading what a screenshot shows.

#include "platform/graphics/Picture.h"
#include "tests/e2e/ComposeSession.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qm {

// Waits for the result's picture. The embedded service starts beside the app in real time, so
// a script faster than any user can ask before the client knows it; the result's own
// "Try again" then asks once more, as a user would.
inline bool waitForPicture(AppProcess& app)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        bool failed = false;
        bool shown = app.waitUntil(
            [&] {
                failed = app.findText("Try again").has_value();
                auto size = textOf(app, "imageSizeText");
                return failed || (size && !size->empty() && *size != "0x0");
            },
            0.05, 400);
        if (shown && !failed)
            return true;
        if (!failed)
            return false;
        // The alert takes taps once it has come in, and fades before the next look.
        app.advance(0.5);
        if (!app.tapText("Try again"))
            return false;
        app.advance(1);
    }
    return false;
}

// Types `prompt` on the prompt screen and taps create; true once the result screen shows
// the answer.
inline bool createPicture(AppProcess& app, const std::string& prompt)
{
    if (!app.waitForId("promptInput"))
        return false;
    app.advance(1);
    if (!app.tapId("promptInput") || !app.send({{"cmd", "type"}, {"text", prompt}}).value("ok", false))
        return false;
    app.advance(0.6);
    return app.tapId("createB") && waitForPicture(app);
}

// Waits until a view with `text` shows.
inline bool waitForText(AppProcess& app, const std::string& text)
{
    // The photo library and the save dialog answer from other threads, in real time.
    return app.waitUntil([&] { return app.findText(text).has_value(); }, 0.05, 3000);
}

// Taps the view with `text` (an alert's action) once it has come in and takes touches.
inline bool tapWhenShown(AppProcess& app, const std::string& text)
{
    if (!waitForText(app, text))
        return false;
    app.advance(0.5);
    return app.tapText(text);
}

// Lets the un-blur and the tools' slide-in finish.
inline void settleResult(AppProcess& app) { app.advance(2); }

// A screenshot of the app, decoded (scale 2: two pixels a point).
inline Picture screenshot(AppProcess& app, const std::filesystem::path& file)
{
    if (!app.send({{"cmd", "screenshot"}, {"path", file.string()}}).value("ok", false))
        return {};
    auto picture = Picture::decodeFile(file, 2);
    return picture.ok() ? *picture : Picture();
}

// Mean brightness step between neighbouring pixels inside `frame` (points): high for a
// sharp picture, low for a blurred one.
inline double sharpness(const Picture& shot, const AppProcess::Frame& frame)
{
    const int x0 = int(frame.x * 2) + 4, y0 = int(frame.y * 2) + 4;
    const int x1 = std::min(shot.pixelWidth() - 1, int((frame.x + frame.width) * 2) - 4);
    const int y1 = std::min(shot.pixelHeight() - 1, int((frame.y + frame.height) * 2) - 4);
    double total = 0;
    long count = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            auto a = shot.pixel(x, y), b = shot.pixel(x + 1, y), c = shot.pixel(x, y + 1);
            total += std::abs(int(a.g) - int(b.g)) + std::abs(int(a.g) - int(c.g));
            ++count;
        }
    return count ? total / double(count) : 0;
}

// Mean difference of the pixels of two screenshots inside `frame` (points).
inline double difference(const Picture& a, const Picture& b, const AppProcess::Frame& frame)
{
    double total = 0;
    long count = 0;
    for (int y = int(frame.y * 2); y < int((frame.y + frame.height) * 2); y += 2)
        for (int x = int(frame.x * 2); x < int((frame.x + frame.width) * 2); x += 2) {
            if (x < 0 || y < 0 || x >= a.pixelWidth() || y >= a.pixelHeight() || x >= b.pixelWidth() || y >= b.pixelHeight())
                continue;
            auto p = a.pixel(x, y), q = b.pixel(x, y);
            total += std::abs(int(p.r) - int(q.r)) + std::abs(int(p.g) - int(q.g)) + std::abs(int(p.b) - int(q.b));
            ++count;
        }
    return count ? total / (3.0 * double(count)) : 0;
}

} // namespace qm
