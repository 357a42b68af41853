#pragma once
// The real `quillmere` app under the automation driver, headless on the virtual clock, with a
// home of its own (defaults, settings, documents, pictures in a fresh temporary folder) and
// the embedded local service. Small helpers for scripts: find by identifier or text, tap the
// middle of a view, wait for something while the clock moves.

#include "tests/e2e/DriverProcess.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm {

class AppProcess {
public:
    struct Frame {
        double x, y, width, height;
        double midX() const { return x + width / 2; }
        double midY() const { return y + height / 2; }
    };

    // `environment` is added to the isolated home's variables (later entries win).
    explicit AppProcess(std::vector<std::pair<std::string, std::string>> environment = {},
                        std::vector<std::string> extra = {})
        : home_(), process_("quillmere", std::move(extra), withHome(std::move(environment)))
    {
    }

    bool started() const { return process_.started(); }
    const std::filesystem::path& home() const { return home_.path(); }
    std::filesystem::path dataHome() const { return home() / "data"; }
    std::filesystem::path configHome() const { return home() / "config"; }
    std::filesystem::path documents() const { return home() / "Documents"; }
    std::filesystem::path pictures() const { return home() / "Pictures"; }

    Json send(const Json& cmd) { return process_.send(cmd); }
    int wait() { return process_.wait(); }

    // The frames of the visible views with that restoration identifier (or text, or class).
    std::vector<Frame> find(const std::string& key, const std::string& value)
    {
        std::vector<Frame> frames;
        Json answer = send({{"cmd", "find"}, {key, value}});
        if (!answer.is_object() || !answer.value("ok", false))
            return frames;
        for (const auto& f : answer["frames"])
            frames.push_back({f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()});
        return frames;
    }
    std::optional<Frame> findId(const std::string& identifier)
    {
        auto frames = find("restorationIdentifier", identifier);
        if (frames.empty())
            return std::nullopt;
        return frames.back();
    }
    std::optional<Frame> findText(const std::string& text)
    {
        auto frames = find("text", text);
        if (frames.empty())
            return std::nullopt;
        return frames.back();
    }
    // Taps the middle of the (topmost) view with that identifier; false when none shows.
    bool tapId(const std::string& identifier)
    {
        auto frame = findId(identifier);
        return frame && tap(frame->midX(), frame->midY());
    }
    bool tapText(const std::string& text)
    {
        auto frame = findText(text);
        return frame && tap(frame->midX(), frame->midY());
    }
    bool tap(double x, double y) { return send({{"cmd", "tap"}, {"x", x}, {"y", y}}).value("ok", false); }
    void advance(double seconds)
    {
        send({{"cmd", "advance"}, {"seconds", seconds}});
        send({{"cmd", "idle"}});
    }

    // Moves the clock in `step`s and lets the main queue run until `done` holds or `tries` ran
    // out; answers whether it held. Network answers arrive in real time, so a try that finds
    // nothing new gives the other side a moment before the next.
    bool waitUntil(const std::function<bool()>& done, double step = 0.1, int tries = 600)
    {
        for (int i = 0; i < tries; ++i) {
            if (done())
                return true;
            advance(step);
            if (i % 10 == 9)
                send({{"cmd", "idle"}});
        }
        return done();
    }
    bool waitForId(const std::string& identifier, double step = 0.1, int tries = 600)
    {
        return waitUntil([&] { return findId(identifier).has_value(); }, step, tries);
    }

private:
    std::vector<std::pair<std::string, std::string>> withHome(std::vector<std::pair<std::string, std::string>> extra)
    {
        std::vector<std::pair<std::string, std::string>> env = {
            {"QUILLMERE_DATA_HOME", dataHome().string()},
            {"QUILLMERE_CONFIG_HOME", configHome().string()},
            {"QUILLMERE_DOCUMENTS_DIR", documents().string()},
            {"QUILLMERE_PICTURES_DIR", pictures().string()},
        };
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    test::TempDir home_;
    DriverProcess process_;
};

} // namespace qm
