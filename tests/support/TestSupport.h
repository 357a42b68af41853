#pragma once
// Fixtures shared by the tests: a fresh main loop on the virtual clock and a temporary
// folder that is removed afterwards.

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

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
