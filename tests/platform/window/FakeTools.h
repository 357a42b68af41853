#pragma once
// Stand-ins for the desktop's helper programs: tiny shell scripts in a temporary bin
// folder that record their arguments (NUL-separated) and act as told.

#include "platform/foundation/Environment.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qm::test {

class FakeTools {
public:
    FakeTools();
    const std::filesystem::path& bin() const { return bin_; }
    const std::filesystem::path& work() const { return work_; }

    // Writes bin/<name>: records "$@" into record(name), then runs `body`.
    void install(const std::string& name, const std::string& body);
    std::filesystem::path record(const std::string& name) const { return work_ / (name + ".args"); }
    bool ran(const std::string& name) const { return std::filesystem::exists(record(name)); }
    std::vector<std::string> arguments(const std::string& name) const;

    // PATH = the fake bin only, plus `extra`. No session bus unless given.
    EnvLookup env(std::map<std::string, std::string> extra = {}) const;

private:
    TempDir dir_;
    std::filesystem::path bin_;
    std::filesystem::path work_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace qm::test
