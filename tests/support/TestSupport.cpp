#include "support/TestSupport.h"

#include <random>
#include <string>

namespace qm::test {

TempDir::TempDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("quillmere-test-" + std::to_string(rd()) + std::to_string(rd()));
        if (std::filesystem::create_directory(path_))
            break;
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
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
