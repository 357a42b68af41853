/*
 * Gives tests fake helper programs. `install` writes a shell script into a private bin folder; the
 * script saves its arguments, each ending in NUL, to work/<name>.args and then runs the given
 * body. `arguments` splits that record back apart, and `env` sets PATH to the bin folder alone.
 */
#include "FakeTools.h"

#include <fstream>
#include <sstream>

namespace qm::test {
namespace fs = std::filesystem;

// bin_ and work_ are built from dir_, which is declared before them, so the temporary folder
// exists first.
FakeTools::FakeTools() : bin_(dir_.path() / "bin"), work_(dir_.path() / "work")
{
    fs::create_directories(bin_);
    fs::create_directories(work_);
}

void FakeTools::install(const std::string& name, const std::string& body)
{
    fs::path script = bin_ / name;
    writeFile(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record(name).string() + "'\n" + body + "\n");
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

std::vector<std::string> FakeTools::arguments(const std::string& name) const
{
    std::string text = readFile(record(name));
    std::vector<std::string> out;
    size_t start = 0;
    // Only NUL-terminated pieces are kept, so a missing or empty record yields no arguments.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

EnvLookup FakeTools::env(std::map<std::string, std::string> extra) const
{
    extra["PATH"] = bin_.string();
    return environmentFrom(std::move(extra));
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace qm::test
