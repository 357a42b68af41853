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
    // Idling lets launch work run before the defaults are read.
    app.send({{"cmd", "idle"}});

    Json defaults = app.send({{"cmd", "defaults"}});
    ASSERT_TRUE(defaults.value("ok", false)) << defaults.dump();
    EXPECT_EQ(defaults["values"]["ev"], true);
    EXPECT_EQ(defaults["values"]["historyData"], Json::array());
    // The key is absent, not false, on a first launch.
    EXPECT_FALSE(defaults["values"].contains("didOnboard"));

    Json posted = app.send({{"cmd", "notifications"}});
    ASSERT_TRUE(posted.value("ok", false)) << posted.dump();
    auto names = posted["names"].get<std::vector<std::string>>();
    // history.update must be posted exactly once, so a second store of the empty history would
    // fail here.
    EXPECT_EQ(std::count(names.begin(), names.end(), "history.update"), 1);

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

TEST(AppStart, RejectsUnknownAndMalformedArguments)
{
    // Each set must make the app exit with code 2; the trace uses the last argument as the case's
    // label.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--no-such-flag"}, {"--size", "320"},
                                               {"--size", "100x100"}, {"--size", "390x844x2"}, {"--scale", "9"}}) {
        SCOPED_TRACE(args.back());
        // A fresh process, and so a fresh temporary home, is started for every case.
        AppProcess app({}, args);
        ASSERT_TRUE(app.started());
        EXPECT_EQ(app.wait(), 2);
    }
}

TEST(AppStart, TheWindowTakesTheSizeAsked)
{
    AppProcess app({}, {"--size", "320x568"});
    ASSERT_TRUE(app.started());
    app.send({{"cmd", "idle"}});
    Json tree = app.send({{"cmd", "tree"}});
    ASSERT_TRUE(tree.value("ok", false)) << tree.dump();
    const auto& frame = tree["root"]["frame"];
    // The root frame holds x, y, width and height in that order, so indexes 2 and 3 are the
    // window's size.
    EXPECT_EQ(frame[2].get<double>(), 320);
    EXPECT_EQ(frame[3].get<double>(), 568);
    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

} // namespace
} // namespace qm
