/*
 * Tests the process-wide SystemServices registry. Each accessor creates its desktop default once
 * and then keeps returning that same object. installFakes swaps every service for a fake and
 * returns them, and each setter replaces one service. reset brings the defaults back. The fixture
 * resets the shared instance after each test, so fakes and replacements installed here never reach
 * later tests.
 */
#include "platform/window/SystemServices.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

class SystemServicesTest : public VirtualClockTest {
protected:
    void TearDown() override
    {
        // The registry is shared by the whole process and outlives this fixture, so it is reset
        // before the clock fixture's own teardown.
        SystemServices::shared().reset();
        VirtualClockTest::TearDown();
    }
};

TEST_F(SystemServicesTest, DefaultsAreCreatedOnceAndTheClipboardStartsInMemory)
{
    auto& services = SystemServices::shared();
    services.reset();
    auto pasteboard = services.pasteboard();
    EXPECT_NE(dynamic_cast<MemoryPasteboard*>(pasteboard.get()), nullptr);
    // The same pointer on a second call: the default is made once, not per call.
    EXPECT_EQ(services.pasteboard(), pasteboard);
    // A fresh in-memory pasteboard holds no string.
    EXPECT_EQ(pasteboard->string(), std::nullopt);
    pasteboard->setString("a prompt, with words");
    EXPECT_EQ(services.pasteboard()->string(), "a prompt, with words");

    EXPECT_NE(dynamic_cast<DesktopPicturePicker*>(services.picturePicker().get()), nullptr);
    EXPECT_NE(dynamic_cast<DesktopPhotoLibrary*>(services.photoLibrary().get()), nullptr);
    EXPECT_NE(dynamic_cast<DesktopShareSheet*>(services.shareSheet().get()), nullptr);
    EXPECT_NE(dynamic_cast<DesktopMailComposer*>(services.mailComposer().get()), nullptr);
    EXPECT_NE(dynamic_cast<DesktopUrlOpener*>(services.urlOpener().get()), nullptr);
}

TEST_F(SystemServicesTest, InstalledFakesServeEveryCaller)
{
    auto& services = SystemServices::shared();
    auto fakes = services.installFakes();
    EXPECT_EQ(services.pasteboard(), fakes.pasteboard);
    EXPECT_EQ(services.urlOpener(), fakes.urlOpener);

    fakes.picturePicker->enqueueScriptedAnswer(std::filesystem::path("/p.png"));
    std::optional<std::optional<std::filesystem::path>> picked;
    services.picturePicker()->pick([&](std::optional<std::filesystem::path> p) { picked = p; });
    // The fake picker answers through the main queue, so nothing arrives until the loop is
    // drained.
    loop().drain();
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, std::filesystem::path("/p.png"));

    std::optional<bool> shared;
    services.shareSheet()->share({"/a.jpeg"}, [&](bool done) { shared = done; });
    loop().drain();
    // The fake share sheet completes with true unless told otherwise, and records the call once.
    EXPECT_EQ(shared, true);
    EXPECT_EQ(fakes.shareSheet->shared.size(), 1u);

    // Replacing one service leaves the others alone; reset brings the defaults back.
    auto own = std::make_shared<MemoryPasteboard>();
    // setPasteboard replaces only the pasteboard; the photo library stays the installed fake.
    services.setPasteboard(own);
    EXPECT_EQ(services.pasteboard(), own);
    EXPECT_EQ(services.photoLibrary(), fakes.photoLibrary);
    // After reset both are new defaults, neither the replacement nor the fake.
    services.reset();
    EXPECT_NE(services.pasteboard(), own);
    EXPECT_NE(services.photoLibrary(), fakes.photoLibrary);
}

} // namespace
} // namespace qm::test
