#pragma once
// Talks to an in-process automation driver the way a script does: one command line in,
// the next answer line out, with the main queue drained in between.

#include "platform/automation/AutomationDriver.h"
#include "platform/foundation/RunLoop.h"

#include <sstream>
#include <string>

namespace qm::test {

class DriverSession {
public:
    explicit DriverSession(WindowHost& host) : driver(host, out) {}

    // The answer to `line`, or null when the driver wrote none.
    Json sendLine(const std::string& line)
    {
        driver.enqueue(line);
        RunLoop::main().drain();
        std::string all = out.str();
        auto end = all.find('\n', read_);
        if (end == std::string::npos)
            return Json();
        Json answer = Json::parse(all.substr(read_, end - read_));
        read_ = end + 1;
        return answer;
    }
    Json send(const Json& cmd) { return sendLine(cmd.dump()); }

    std::ostringstream out;
    AutomationDriver driver;

private:
    size_t read_ = 0;
};

} // namespace qm::test
