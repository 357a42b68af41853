/*
 * Checks NotificationCenter: observers of the posted name are called synchronously in registration
 * order, and each registration lasts only as long as its Token. Observers may add, remove or post
 * during a delivery. It also checks that recording collects posted names until they are taken and
 * that defaultCenter returns one shared instance. A further test checks that removing an observer
 * on another thread while posting never lets it run after reset returns.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qm {
namespace {

using Token = NotificationCenter::Token;

TEST(NotificationCenterTest, DeliversToObserversOfTheNameInRegistrationOrderWithTheObject)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    Token a = center.addObserver("history.update", [&](const Notification&) { calls.push_back("a"); });
    Token other = center.addObserver("edit.done", [&](const Notification&) { calls.push_back("other"); });
    Token b = center.addObserver("history.update", [&](const Notification& n) {
        calls.push_back("b:" + n.name + (n.object.has_value() ? ":object" : ":none"));
    });
    center.post("history.update");
    // The observer of another name is skipped, and a post with no object leaves n.object empty.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b:history.update:none"}));

    std::optional<std::pair<int, std::string>> received;
    Token c = center.addObserver("imageCollection.delete", [&](const Notification& n) {
        // std::any_cast throws unless the stored type is exactly std::pair<int, std::string>, so
        // the post below builds the value with that type.
        received = std::any_cast<std::pair<int, std::string>>(n.object);
    });
    center.post("imageCollection.delete", std::pair<int, std::string>(3, "1700000000.25"));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->first, 3);
    EXPECT_EQ(received->second, "1700000000.25");
}

TEST(NotificationCenterTest, DestroyingOrResettingATokenUnregisters)
{
    NotificationCenter center;
    int count = 0;
    {
        Token t = center.addObserver("n", [&](const Notification&) { ++count; });
        center.post("n");
        EXPECT_EQ(center.observerCount("n"), 1u);
    }
    // Leaving the scope destroyed t and so unregistered it; this post reaches no one and count
    // stays at 1.
    center.post("n");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(center.observerCount("n"), 0u);

    Token moved;
    {
        Token t = center.addObserver("n", [&](const Notification&) { ++count; });
        moved = std::move(t); // the moved-from token must not unregister on destruction
    }
    EXPECT_TRUE(moved.isActive());
    center.post("n");
    EXPECT_EQ(count, 2);
    moved.reset();
    EXPECT_FALSE(moved.isActive());
    center.post("n");
    EXPECT_EQ(count, 2);

    // Assigning over a live token unregisters the one it held.
    Token first = center.addObserver("n", [&](const Notification&) { count += 10; });
    // The first token is overwritten while live, so only the +100 observer remains: 2 + 100 = 102.
    first = center.addObserver("n", [&](const Notification&) { count += 100; });
    center.post("n");
    EXPECT_EQ(count, 102);
}

TEST(NotificationCenterTest, CallbacksMayChangeRegistrationsDuringDelivery)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    Token self, later, added;
    self = center.addObserver("n", [&](const Notification&) {
        calls.push_back("self");
        self.reset(); // removing itself while running
    });
    Token remover = center.addObserver("n", [&](const Notification&) {
        calls.push_back("remover");
        later.reset(); // not yet called in this delivery: must not be called
        if (!added.isActive())
            added = center.addObserver("n", [&](const Notification&) { calls.push_back("added"); });
    });
    later = center.addObserver("n", [&](const Notification&) { calls.push_back("later"); });

    center.post("n");
    // "self" runs and removes itself; "remover" then resets "later" before its turn, so it is
    // skipped, and registers "added", which is not called in the delivery already under way.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover"}));
    calls.clear();
    center.post("n"); // the observer added during the first delivery sees this one
    // Now "self" and "later" are gone, "remover" sees added active and adds nothing, and "added"
    // runs after it in registration order.
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));
}

TEST(NotificationCenterTest, PostingFromInsideACallbackDeliversSynchronouslyNested)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    Token outer = center.addObserver("outer", [&](const Notification&) {
        calls.push_back("outer:begin");
        center.post("inner");
        center.post("outer.again");
        calls.push_back("outer:end");
    });
    Token inner = center.addObserver("inner", [&](const Notification&) { calls.push_back("inner"); });
    int depth = 0;
    Token recursive = center.addObserver("outer.again", [&](const Notification&) {
        calls.push_back("again" + std::to_string(depth));
        if (++depth < 3)
            center.post("outer.again"); // the same observer re-entered on the same thread
    });
    center.post("outer");
    // Each nested post completes before the outer callback resumes: the re-posting observer runs
    // until depth reaches 3, giving again0 to again2, and only then is "outer:end" recorded.
    EXPECT_EQ(calls, (std::vector<std::string>{"outer:begin", "inner", "again0", "again1", "again2", "outer:end"}));
}

TEST(NotificationCenterTest, RecordsPostedNamesInOrderUntilTaken)
{
    NotificationCenter center;
    center.post("before.recording");
    center.startRecording();
    Token t = center.addObserver("a", [&](const Notification&) { center.post("b.from.a"); });
    center.post("a");
    center.post("c");
    // Names posted from inside a callback are recorded in order with the rest, a name posted
    // before startRecording is not, and taking empties the record.
    EXPECT_EQ(center.takeRecordedNames(), (std::vector<std::string>{"a", "b.from.a", "c"}));
    EXPECT_TRUE(center.takeRecordedNames().empty());
    center.post("d");
    center.stopRecording();
    center.post("e");
    // Although "d" was posted while recording, nothing is returned once recording has stopped.
    EXPECT_TRUE(center.takeRecordedNames().empty());
}

TEST(NotificationCenterTest, DefaultCenterIsOneSharedObject)
{
    // Observed through one call, posted through another: the same centre.
    int count = 0;
    Token t = NotificationCenter::defaultCenter().addObserver("test.default", [&](const Notification&) { ++count; });
    NotificationCenter::defaultCenter().post("test.default");
    EXPECT_EQ(count, 1);
}

// Posting on one thread while another adds and removes observers must neither crash nor
// call an observer after its token is gone (run under ASan/TSan to see the races).
TEST(NotificationCenterTest, RegistrationFromAnotherThreadWhilePostingIsSafe)
{
    NotificationCenter center;
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    Token steady = center.addObserver("tick", [&](const Notification&) { delivered++; });
    std::thread churn([&] {
        for (int i = 0; i < 2000; ++i) {
            // The flag turns false only after reset returns, so a call that finds it false ran
            // after its token was gone.
            auto alive = std::make_shared<std::atomic<bool>>(true);
            Token t = center.addObserver("tick", [alive](const Notification&) {
                EXPECT_TRUE(alive->load()); // never after reset returned
            });
            t.reset();
            alive->store(false);
        }
        stop = true;
    });
    int posts = 0;
    while (!stop) {
        center.post("tick");
        ++posts;
    }
    churn.join();
    // The churned observers never touch delivered, so every post must reach the steady observer
    // exactly once.
    EXPECT_EQ(delivered.load(), posts);
}

} // namespace
} // namespace qm
