// The advanced settings of the real app, driven through the automation driver: opened from
// the prompt screen, a slider moved to its end, closed by a touch outside, and back.

#include "tests/e2e/ComposeSession.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(AdvancedSession, OpenedFromThePromptScreenASliderMovesToItsEndAndBackGoesBack)
{
    OnboardedHome home;
    AppProcess app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForId("advancedB"));
    app.advance(1);

    ASSERT_TRUE(app.tapId("advancedB"));
    ASSERT_TRUE(app.waitForId("promptStrengthRow"));
    app.advance(1);
    EXPECT_EQ(innerTextOf(app, "promptStrengthRow"), std::optional<std::string>("Prompt strength"));

    ASSERT_TRUE(app.tapId("stepsRow"));
    app.advance(0.5);
    auto sliders = app.find("class", "SliderGradient");
    ASSERT_FALSE(sliders.empty()) << "the steps slider opened";
    const auto& slider = sliders.back();
    // Its thumb sits at 35 steps (half way); drag it past the right end.
    const double thumbX = slider.x + 11 + (slider.width - 22) * 0.5;
    ASSERT_TRUE(app.send({{"cmd", "drag"},
                          {"from", {thumbX, slider.midY()}},
                          {"to", {slider.x + slider.width + 60, slider.midY()}},
                          {"seconds", 0.3},
                          {"steps", 12}})
                    .value("ok", false));
    app.advance(0.5);
    Json tree = app.send({{"cmd", "tree"}});
    EXPECT_NE(tree.dump().find("\"text\":\"50\""), std::string::npos) << "the steps row reads 50";

    ASSERT_TRUE(app.tapText("Advanced")); // the title: outside the pop-over
    app.advance(0.5);
    EXPECT_TRUE(app.find("class", "SliderGradient").empty());

    ASSERT_TRUE(app.tapId("backB"));
    app.advance(1);
    EXPECT_FALSE(app.findId("stepsRow"));
    EXPECT_TRUE(app.findId("createB"));

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

} // namespace
} // namespace qm
