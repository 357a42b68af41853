#pragma once
// The JSON-lines driver: one command object per line in, one answer object per line
// out. Commands run on the main queue one after another; timed ones (long press, drag)
// advance the virtual clock or wait on the real one without blocking the loop.

#include "platform/window/WindowHost.h"

#include "platform/foundation/Json.h"

#include <deque>
#include <map>
#include <memory>
#include <functional>
#include <iosfwd>
#include <string>

namespace qm {

class AutomationDriver {
public:
    using Json = qm::Json;
    using Reply = std::function<void(const Json&)>;
    static constexpr size_t kMaxLine = 1 << 20;

    // Answers are written to `out`, one line each.
    AutomationDriver(WindowHost& host, std::ostream& out);
    ~AutomationDriver();

    // Reads lines from `in` on a thread of its own and queues them on the main loop.
    // End of input quits like the quit command.
    void startReading(std::istream& in);
    // Queues one line (main thread).
    void enqueue(std::string line);

    // Runs when a quit command has been answered (or input ended).
    std::function<void()> onQuit;

    // Extra commands the app registers (defaults, notifications, pickFile, …). The
    // handler answers through `reply` exactly once.
    using Handler = std::function<void(const Json& command, Reply reply)>;
    void addCommand(const std::string& name, Handler handler);

private:
    void pump();
    void run(const std::string& line);
    void finish(const Json& answer);
    void wait(double seconds, std::function<void()> then);
    void settle();
    struct Drag {
        Point from, to;
        int steps;
        double step;
    };
    void dragStep(std::shared_ptr<Drag> drag, int i);
    Json tree(View& view) const;
    void find(View& view, const Json& cmd, Json& frames, bool visible) const;

    WindowHost& host_;
    std::ostream& out_;
    std::deque<std::string> queue_;
    bool busy_ = false;
    bool quitting_ = false;
    std::map<std::string, Handler> extra_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace qm
