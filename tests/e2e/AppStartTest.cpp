// The app's first launch in an empty home, driven through the automation driver.

#include "tests/e2e/AppProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

TEST(AppStart, FirstLaunchMarksTheLaunchAndStoresAnEmptyHistoryOnce)
{
    AppProcess app;
    ASSERT_TRUE(app.started());
    app.send({{"cmd", "idle"}});

    Json defaults = app.send({{"cmd", "defaults"}});
    ASSERT_TRUE(defaults.value("ok", false)) << defaults.dump();
    EXPECT_EQ(defaults["values"]["ev"], true);
    EXPECT_EQ(defaults["values"]["historyData"], Json::array());
    EXPECT_FALSE(defaults["values"].contains("didOnboard"));

    Json posted = app.send({{"cmd", "notifications"}});
    ASSERT_TRUE(posted.value("ok", false)) << posted.dump();
    auto names = posted["names"].get<std::vector<std::string>>();
    EXPECT_EQ(std::count(names.begin(), names.end(), "history.update"), 1);

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

TEST(AppStart, RejectsUnknownArguments)
{
    AppProcess app({}, {"--no-such-flag"});
    ASSERT_TRUE(app.started());
    EXPECT_EQ(app.wait(), 2);
}

} // namespace
} // namespace qm
