/*
 * Runs a line-based JSON command protocol against the app's window. A background thread reads
 * lines and posts each to the main run loop, where they queue and run one at a time. Each command
 * drives the WindowHost, inspects the view tree, or reaches the pasteboard, defaults,
 * notifications and scripted pickers, then writes a JSON answer line through finish. finish clears
 * busy_ and schedules the next line. Timed commands (longPress, drag) answer later through wait,
 * and the alive_ flag turns callbacks that outlive the driver into no-ops.
 */
#include "platform/automation/AutomationDriver.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Picture.h"
#include "platform/views/KeyChord.h"
#include "platform/window/PicturePicker.h"
#include "platform/window/Pasteboard.h"
#include "platform/window/SystemServices.h"

#include <iostream>
#include <thread>

namespace qm {

namespace {


// Every answer carries ok; failures add an error string.
Json ok() { return Json{{"ok", true}}; }
Json fail(const std::string& why) { return Json{{"ok", false}, {"error", why}}; }

// Accepts only a two-number array [x, y]; anything else counts as absent.
std::optional<Point> pointOf(const Json& v)
{
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return std::nullopt;
    return Point{v[0].get<double>(), v[1].get<double>()};
}

// Reads top-level numeric x and y members, the form tap and longPress take.
std::optional<Point> xyOf(const Json& cmd)
{
    if (!cmd.contains("x") || !cmd.contains("y") || !cmd["x"].is_number() || !cmd["y"].is_number())
        return std::nullopt;
    return Point{cmd["x"].get<double>(), cmd["y"].get<double>()};
}

// A missing or non-numeric key gives the fallback, so {"seconds": "2"} uses the default.
double numberOr(const Json& cmd, const char* key, double fallback)
{
    auto it = cmd.find(key);
    return it != cmd.end() && it->is_number() ? it->get<double>() : fallback;
}

// [x, y, width, height], in the same space that find compares against the window bounds.
Json frameJson(const Rect& r) { return Json::array({r.x(), r.y(), r.width(), r.height()}); }

} // namespace

AutomationDriver::AutomationDriver(WindowHost& host, std::ostream& out) : host_(host), out_(out)
{
    // `notifications` answers what was posted since the previous call.
    NotificationCenter::defaultCenter().startRecording();
}

AutomationDriver::~AutomationDriver()
{
    *alive_ = false;
    NotificationCenter::defaultCenter().stopRecording();
}

// Registering a name twice keeps the later handler.
void AutomationDriver::addCommand(const std::string& name, Handler handler) { extra_[name] = std::move(handler); }

void AutomationDriver::startReading(std::istream& in)
{
    std::weak_ptr<bool> alive = alive_;
    // The reader blocks on input; it only ever posts to the main queue.
    std::thread([&in, alive, this] {
        std::string line;
        while (std::getline(in, line)) {
            // Each line is handed to the main queue, so the driver is touched only there, and only
            // while alive.
            RunLoop::main().async([alive, this, line] {
                if (alive.lock() && *alive.lock())
                    enqueue(line);
            });
        }
        // End of input becomes a quit command.
        RunLoop::main().async([alive, this] {
            if (alive.lock() && *alive.lock())
                enqueue(R"({"cmd":"quit"})");
        });
    }).detach();
}

void AutomationDriver::enqueue(std::string line)
{
    queue_.push_back(std::move(line));
    pump();
}

void AutomationDriver::pump()
{
    // One command at a time: busy_ stays set until finish, so lines that arrive during a timed
    // command wait here. After quit, nothing more runs.
    while (!busy_ && !queue_.empty() && !quitting_) {
        std::string line = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        run(line);
    }
}

void AutomationDriver::finish(const Json& answer)
{
    // Flushed at once so the reader sees each answer as soon as it is made.
    out_ << answer.dump() << "\n";
    out_.flush();
    busy_ = false;
    // Answers of timed commands arrive outside pump(); pick up what queued meanwhile.
    std::weak_ptr<bool> alive = alive_;
    RunLoop::main().async([alive, this] {
        if (auto a = alive.lock(); a && *a)
            pump();
    });
}

void AutomationDriver::settle()
{
    auto& loop = RunLoop::main();
    // Runs queued main-loop work and prepares a frame so the next step sees the effect of the last
    // input.
    loop.drain();
    host_.window().prepareFrame();
}

void AutomationDriver::wait(double seconds, std::function<void()> then)
{
    auto& loop = RunLoop::main();
    // With a virtual clock, time is advanced and `then` runs before wait returns; with a real
    // clock it runs later on a timer.
    if (loop.isVirtual()) {
        loop.advance(std::max(0.0, seconds));
        then();
    } else {
        std::weak_ptr<bool> alive = alive_;
        loop.asyncAfter(std::max(0.0, seconds), [alive, then = std::move(then)] {
            if (auto a = alive.lock(); a && *a)
                then();
        });
    }
}

void AutomationDriver::dragStep(std::shared_ptr<Drag> d, int i)
{
    // Steps run from 1 to steps, and step i moves to i/steps of the way, so the last move lands on
    // `to` before the release. Example: 10 steps over 0.3 s wait 0.03 s each.
    if (i > d->steps) {
        host_.pointerUp(d->to);
        settle();
        return finish(ok());
    }
    wait(d->step, [this, d, i] {
        host_.pointerMove(d->from + (d->to - d->from) * (double(i) / d->steps));
        settle();
        dragStep(d, i + 1);
    });
}

Json AutomationDriver::tree(View& view) const
{
    Rect frame = view.convert(view.bounds(), nullptr);
    Json node{{"class", view.className()},
              {"frame", frameJson(frame)},
              {"alpha", view.alpha()},
              {"hidden", view.isHidden()},
              {"text", view.automationText()},
              {"restorationIdentifier", view.restorationIdentifier()}};
    Json children = Json::array();
    for (auto& s : view.subviews())
        children.push_back(tree(*s));
    node["children"] = std::move(children);
    return node;
}

void AutomationDriver::find(View& view, const Json& cmd, Json& frames, bool visible) const
{
    // A hidden or nearly transparent view (alpha up to 0.01) is skipped together with all its
    // descendants.
    visible = visible && !view.isHidden() && view.alpha() > 0.01;
    if (!visible)
        return;
    // All given criteria must match, and a criterion that is not a string never matches.
    bool match = true;
    if (cmd.contains("text"))
        match = match && cmd["text"].is_string() && view.automationText() == cmd["text"].get<std::string>();
    if (cmd.contains("class"))
        match = match && cmd["class"].is_string() && view.className() == cmd["class"].get<std::string>();
    if (cmd.contains("restorationIdentifier"))
        match = match && cmd["restorationIdentifier"].is_string()
            && view.restorationIdentifier() == cmd["restorationIdentifier"].get<std::string>();
    if (match) {
        Rect frame = view.convert(view.bounds(), nullptr);
        // Only frames that overlap the window are reported.
        if (frame.intersects(host_.window().bounds()))
            frames.push_back(frameJson(frame));
    }
    for (auto& s : view.subviews())
        find(*s, cmd, frames, visible);
}

void AutomationDriver::run(const std::string& line)
{
    // Overlong lines are refused before parsing.
    if (line.size() > kMaxLine)
        return finish(fail("line too long"));
    // Non-throwing parse: bad JSON comes back as a discarded value.
    Json cmd = Json::parse(line, nullptr, false);
    if (cmd.is_discarded() || !cmd.is_object())
        return finish(fail("not a JSON object"));
    if (!cmd.contains("cmd") || !cmd["cmd"].is_string())
        return finish(fail("missing cmd"));
    const std::string name = cmd["cmd"].get<std::string>();
    auto& loop = RunLoop::main();
    // Settling first lets each command see the state left by work queued since the previous one.
    settle();

    if (name == "tap") {
        auto p = xyOf(cmd);
        if (!p)
            return finish(fail("tap needs x and y"));
        host_.pointerDown(*p);
        settle();
        host_.pointerUp(*p);
        settle();
        return finish(ok());
    }
    if (name == "longPress") {
        auto p = xyOf(cmd);
        if (!p)
            return finish(fail("longPress needs x and y"));
        host_.pointerDown(*p);
        settle();
        Point at = *p;
        // The answer comes from wait's callback after the hold time, 0.6 s by default.
        return wait(numberOr(cmd, "seconds", 0.6), [this, at] {
            host_.pointerUp(at);
            settle();
            finish(ok());
        });
    }
    if (name == "drag") {
        auto from = pointOf(cmd.value("from", Json())), to = pointOf(cmd.value("to", Json()));
        if (!from || !to)
            return finish(fail("drag needs from and to"));
        // Steps are clamped to 1…1000, and the total time is split evenly among them.
        int steps = std::clamp(int(numberOr(cmd, "steps", 10)), 1, 1000);
        double step = std::max(0.0, numberOr(cmd, "seconds", 0.3)) / steps;
        host_.pointerDown(*from);
        settle();
        dragStep(std::make_shared<Drag>(Drag{*from, *to, steps, step}), 1);
        return;
    }
    if (name == "pinch") {
        auto c = pointOf(cmd.value("center", Json()));
        if (!c || !cmd.contains("scale") || !cmd["scale"].is_number() || cmd["scale"].get<double>() <= 0)
            return finish(fail("pinch needs center and a positive scale"));
        host_.pinchAt(*c, cmd["scale"].get<double>());
        settle();
        return finish(ok());
    }
    if (name == "type") {
        if (!cmd.contains("text") || !cmd["text"].is_string())
            return finish(fail("type needs text"));
        // A missing text handler, or one that answers false, reports "not available".
        if (!host_.onTextInput || !host_.onTextInput(cmd["text"].get<std::string>()))
            return finish(fail("not available"));
        settle();
        return finish(ok());
    }
    if (name == "key") {
        if (!cmd.contains("key") || !cmd["key"].is_string())
            return finish(fail("key needs key"));
        auto chord = KeyChord::parse(cmd["key"].get<std::string>());
        if (!chord)
            return finish(fail("unknown key: " + cmd["key"].get<std::string>()));
        if (!host_.onKey)
            return finish(fail("not available"));
        // A key nobody takes is still a key the user pressed: answered, not refused.
        Json answer = ok();
        answer["handled"] = host_.onKey(chord->name());
        settle();
        return finish(answer);
    }
    if (name == "drop") {
        if (!cmd.contains("path") || !cmd["path"].is_string())
            return finish(fail("drop needs path"));
        if (!host_.onDropFile)
            return finish(fail("not available"));
        Json answer = ok();
        answer["handled"] = host_.onDropFile(cmd["path"].get<std::string>());
        settle();
        return finish(answer);
    }
    if (name == "advance") {
        if (!loop.isVirtual())
            return finish(fail("advance needs --virtual-clock"));
        // Negative seconds count as zero.
        loop.advance(std::max(0.0, numberOr(cmd, "seconds", 0)));
        settle();
        return finish(ok());
    }
    if (name == "idle") {
        // Runs the main loop until it has no work left.
        loop.runUntilIdle();
        settle();
        return finish(ok());
    }
    if (name == "tree") {
        Json answer = ok();
        answer["root"] = tree(host_.window());
        return finish(answer);
    }
    if (name == "find") {
        if (!cmd.contains("text") && !cmd.contains("class") && !cmd.contains("restorationIdentifier"))
            return finish(fail("find needs text, class or restorationIdentifier"));
        Json frames = Json::array();
        find(host_.window(), cmd, frames, true);
        Json answer = ok();
        answer["frames"] = std::move(frames);
        return finish(answer);
    }
    if (name == "screenshot") {
        if (!cmd.contains("path") || !cmd["path"].is_string())
            return finish(fail("screenshot needs path"));
        if (!host_.writeScreenshot(cmd["path"].get<std::string>()))
            return finish(fail("cannot write the screenshot"));
        return finish(ok());
    }
    if (name == "pasteboard") {
        auto pasteboard = SystemServices::shared().pasteboard();
        Json answer = ok();
        auto text = pasteboard->string();
        // Null when the pasteboard holds no text.
        answer["text"] = text ? Json(*text) : Json();
        answer["image"] = Json();
        if (auto png = pasteboard->image()) {
            auto picture = Picture::decode(*png);
            // An image that does not decode still reports its byte count, with width and height 0.
            answer["image"] = {{"bytes", png->size()},
                               {"width", picture ? picture->pixelWidth() : 0},
                               {"height", picture ? picture->pixelHeight() : 0}};
            // The PNG bytes are written as they came off the pasteboard, through an atomic file
            // write.
            if (cmd.contains("savePath")) {
                if (!cmd["savePath"].is_string())
                    return finish(fail("savePath must be a string"));
                std::string bytes(png->begin(), png->end());
                if (!writeFileAtomically(cmd["savePath"].get<std::string>(), bytes))
                    return finish(fail("cannot write the picture"));
            }
        }
        return finish(answer);
    }
    if (name == "setPasteboard") {
        auto pasteboard = SystemServices::shared().pasteboard();
        if (cmd.contains("imagePath") && cmd["imagePath"].is_string()) {
            // Any picture the app reads goes on the clipboard as PNG, as a copy from another
            // program would arrive.
            auto picture = Picture::decodeFile(cmd["imagePath"].get<std::string>());
            if (!picture)
                return finish(fail("cannot read the picture: " + picture.error().message));
            auto png = picture->pngData();
            if (!png)
                return finish(fail("cannot encode the picture: " + png.error().message));
            pasteboard->setImage(std::move(*png));
            return finish(ok());
        }
        // Without a string imagePath, text is required; an imagePath of another type falls through
        // to this check.
        if (!cmd.contains("text") || !cmd["text"].is_string())
            return finish(fail("setPasteboard needs text or imagePath"));
        pasteboard->setString(cmd["text"].get<std::string>());
        return finish(ok());
    }
    if (name == "quit") {
        // Set before answering so pump runs nothing queued after quit.
        quitting_ = true;
        finish(ok());
        if (onQuit)
            onQuit();
        return;
    }
    // Commands added with addCommand are looked up before defaults, notifications, pickFile and
    // saveFile, so they can take over those names. The handler answers through the callback, which
    // does nothing once the driver is gone.
    if (auto it = extra_.find(name); it != extra_.end()) {
        auto alive = std::weak_ptr<bool>(alive_);
        return it->second(cmd, [this, alive](const Json& answer) {
            if (auto a = alive.lock(); a && *a)
                finish(answer);
        });
    }
    if (name == "defaults") {
        auto encoded = UserDefaults::encode(UserDefaults::standard().snapshot());
        if (!encoded)
            return finish(fail("cannot read the defaults: " + encoded.error().message));
        Json answer = ok();
        // The encoded defaults are parsed back so the answer embeds them as JSON rather than as a
        // string.
        answer["values"] = Json::parse(*encoded, nullptr, false);
        return finish(answer);
    }
    if (name == "notifications") {
        Json answer = ok();
        answer["names"] = NotificationCenter::defaultCenter().takeRecordedNames();
        return finish(answer);
    }
    if (name == "pickFile") {
        if (!cmd.contains("path") || !cmd["path"].is_string())
            return finish(fail("pickFile needs path"));
        // Queues the path as the answer to the next picture picker request.
        SystemServices::shared().picturePicker()->enqueueScriptedAnswer(std::filesystem::path(cmd["path"].get<std::string>()));
        return finish(ok());
    }
    if (name == "saveFile") {
        // A path answers the next "Save to..." dialog with it; null cancels that dialog.
        if (!cmd.contains("path") || !(cmd["path"].is_string() || cmd["path"].is_null()))
            return finish(fail("saveFile needs path (a string, or null to cancel)"));
        // Stays empty for null, which cancels the dialog.
        std::optional<std::filesystem::path> destination;
        if (cmd["path"].is_string())
            destination = std::filesystem::path(cmd["path"].get<std::string>());
        SystemServices::shared().shareSheet()->enqueueScriptedAnswer(std::move(destination));
        return finish(ok());
    }
    // Any other name is answered with a failure, and the queue moves on.
    finish(fail("unknown command: " + name));
}

} // namespace qm
