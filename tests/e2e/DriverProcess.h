#pragma once
// An executable of this build started as a child process under the automation driver
// (headless, virtual clock): one JSON command per line in, one answer per line out.

#include "platform/foundation/Json.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qm {

class DriverProcess {
public:
    // `program`: the path inside the build folder; `extra`: arguments after the automation
    // ones; `environment`: variables set in the child on top of ours.
    DriverProcess(const std::string& program, std::vector<std::string> extra = {},
                  std::vector<std::pair<std::string, std::string>> environment = {})
    {
        const char* dir = std::getenv("QUILLMERE_BINARY_DIR");
        std::string binary = std::string(dir ? dir : ".") + "/" + program;
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<std::string> args = {binary, "--automation", "--headless", "--virtual-clock"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~DriverProcess()
    {
        if (to_)
            fclose(to_);
        if (from_)
            fclose(from_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    bool started() const { return pid_ > 0 && to_ && from_; }
    pid_t pid() const { return pid_; }

    // The answer to `cmd`; a discarded (null-like) value when the child wrote no answer.
    Json send(const Json& cmd)
    {
        std::string line = cmd.dump() + "\n";
        fputs(line.c_str(), to_);
        fflush(to_);
        std::string answer;
        int c;
        while ((c = fgetc(from_)) != EOF && c != '\n')
            answer.push_back(char(c));
        return Json::parse(answer, nullptr, false);
    }
    int wait()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
    bool exited_ = false;
};

// The component gallery.
class DemoProcess : public DriverProcess {
public:
    explicit DemoProcess(std::vector<std::string> extra = {}) : DriverProcess("demo/quillmere-demo", std::move(extra)) {}
};

} // namespace qm
