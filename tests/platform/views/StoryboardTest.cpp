/*
 * Tests a registry that maps a storyboard name and an identifier to a factory. instantiate runs
 * the matching factory on each call and returns null for any pair not registered exactly as given.
 * Registering a pair again replaces its factory, and registering an empty factory removes the
 * pair.
 */
#include "platform/views/NavigationController.h"
#include "platform/views/Storyboard.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(StoryboardTest, InstantiatesRegisteredPairsFreshEachTimeAndNothingElse)
{
    // made counts factory calls, so the checks can show that each successful instantiate runs the
    // factory exactly once.
    int made = 0;
    Storyboard::registerScreen("Main", "discover", [&] {
        made++;
        auto c = std::make_shared<ViewController>();
        c->setRestorationIdentifier("discover");
        return c;
    });
    Storyboard::registerScreen("Onboarding", "1", [] {
        return std::make_shared<NavigationController>(std::make_shared<ViewController>());
    });
    auto a = Storyboard::instantiate("Main", "discover");
    auto b = Storyboard::instantiate("Main", "discover");
    ASSERT_TRUE(a && b);
    // Two calls give two distinct controllers because the factory builds a new one each time.
    EXPECT_NE(a, b);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(a->restorationIdentifier(), "discover");
    EXPECT_TRUE(dynamic_cast<NavigationController*>(Storyboard::instantiate("Onboarding", "1").get()));

    // Unknown storyboard, unknown identifier, the pair swapped, case differs.
    for (auto [board, id] : std::vector<std::pair<std::string, std::string>>{
             {"Nope", "discover"}, {"Main", "nope"}, {"discover", "Main"}, {"main", "discover"}, {"", ""}})
        EXPECT_EQ(Storyboard::instantiate(board, id), nullptr) << board << "/" << id;
    // Still 2: none of the five mismatched lookups ran the factory, not even "main", which differs
    // from "Main" only in case.
    EXPECT_EQ(made, 2);
}

TEST(StoryboardTest, ReplacingRemovingAndEmptyFactories)
{
    Storyboard::registerScreen("UX", "ratingView", [] { return std::make_shared<ViewController>(); });
    auto second = std::make_shared<ViewController>();
    // The second registration replaces the first; the lambda captures second by value, so
    // instantiate returns that very object.
    Storyboard::registerScreen("UX", "ratingView", [second] { return second; });
    EXPECT_EQ(Storyboard::instantiate("UX", "ratingView"), second);
    Storyboard::registerScreen("UX", "none", [] { return std::shared_ptr<ViewController>(); });
    EXPECT_EQ(Storyboard::instantiate("UX", "none"), nullptr); // a factory that makes nothing
    // An empty std::function removes the pair instead of storing a factory, so contains turns
    // false and instantiate gives null.
    Storyboard::registerScreen("UX", "ratingView", {});
    EXPECT_FALSE(Storyboard::contains("UX", "ratingView"));
    EXPECT_EQ(Storyboard::instantiate("UX", "ratingView"), nullptr);
}

} // namespace
} // namespace qm
