/*
 * Runs the demo binary as a child process joined by two pipes and trades one JSON line each way.
 * The constructor forks and execs it, send writes a command and blocks for one answer line, and
 * wait reaps the child and records that so the destructor kills only a live child. A failed pipe
 * or fork leaves started() false.
 */
#pragma once
// quillmere-demo started as a child process under the automation driver: one JSON
// command per line in, one answer per line out.

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qm {

using Json = nlohmann::json;

class DemoProcess {
public:
    // `extra`: arguments after the automation ones.
    explicit DemoProcess(std::vector<std::string> extra = {})
    {
        const char* dir = std::getenv("QUILLMERE_BINARY_DIR");
        std::string binary = std::string(dir ? dir : ".") + "/demo/quillmere-demo";
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            // The child's standard input and output become the pipe ends.
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::vector<std::string> args = {binary, "--automation", "--headless", "--virtual-clock"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            // Reached only when execv fails; wait then returns 127.
            _exit(127);
        }
        close(in[0]);
        // The parent must close its copy of the write end, or reading never sees end of file when
        // the child exits.
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~DemoProcess()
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
    bool started() const { return pid_ > 0 && to_ && from_; }

    Json send(const Json& cmd)
    {
        std::string line = cmd.dump() + "\n";
        fputs(line.c_str(), to_);
        fflush(to_);
        std::string answer;
        int c;
        while ((c = fgetc(from_)) != EOF && c != '\n')
            answer.push_back(char(c));
        // Stops at a newline or end of file; with exceptions off, bad or empty text parses to a
        // discarded value instead of throwing.
        return Json::parse(answer, nullptr, false);
    }
    int wait()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        // A child killed by a signal gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
    bool exited_ = false;
};

} // namespace qm
