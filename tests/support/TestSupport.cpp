/*
 * Implements the shared test fixtures. TempDir makes a uniquely named empty folder under the
 * system temporary folder and removes it, with its contents, when destroyed. ScopedEnv sets or
 * unsets one variable and restores the earlier state when destroyed. VirtualClockTest hands the
 * main run loop a new virtual clock before and after each test.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <random>
#include <string>

namespace qm::test {

TempDir::TempDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // The loop draws new random digits until create_directory reports that it made a new folder,
    // so a name that is already taken is never reused.
    for (;;) {
        path_ = base / ("quillmere-test-" + std::to_string(rd()) + std::to_string(rd()));
        if (std::filesystem::create_directory(path_))
            break;
    }
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::pair<std::string, std::filesystem::path>> isolatedHomeVariables(const std::filesystem::path& home)
{
    return {{"QUILLMERE_DATA_HOME", home / "data"},
            {"QUILLMERE_CONFIG_HOME", home / "config"},
            {"QUILLMERE_DOCUMENTS_DIR", home / "Documents"},
            {"QUILLMERE_PICTURES_DIR", home / "Pictures"}};
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name))
{
    if (const char* old = std::getenv(name_.c_str()))
        previous_ = old;
    if (value)
        ::setenv(name_.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

void VirtualClockTest::SetUp()
{
    clock = std::make_shared<VirtualClock>(1000.0);
    RunLoop::main().reset(clock);
}

void VirtualClockTest::TearDown()
{
    RunLoop::main().reset(std::make_shared<VirtualClock>(0.0));
}

} // namespace qm::test
