#pragma once
// Fixtures shared by the tests: a fresh main loop on the virtual clock and a temporary
// folder that is removed afterwards.

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// A unique empty folder under the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The variables that point every folder the app reads or writes (defaults and data,
// settings and keys, documents, pictures) somewhere under `home`.
std::vector<std::pair<std::string, std::filesystem::path>> isolatedHomeVariables(const std::filesystem::path& home);

// Sets (or, with no value, unsets) an environment variable for its lifetime and puts
// the previous value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    // The value it had before, if any.
    const std::optional<std::string>& previous() const { return previous_; }

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Resets the main loop to a virtual clock before each test and again afterwards, so no
// timer or queued task leaks from one test into the next.
class VirtualClockTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    RunLoop& loop() { return RunLoop::main(); }
    std::shared_ptr<VirtualClock> clock;
};

} // namespace qm::test
