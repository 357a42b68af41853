/*
 * Exercises Datas<T>, the list model behind the picker pages. create fills datas, trueDatas and
 * filter with every entry and sets both selections to the default index. search narrows filter and
 * trueDatas to fuzzy matches, and the result reaches them only through the main loop. HeldJobs
 * parks the background jobs so a test decides when, and in what order, each search finishes. The
 * tests cover overlapping searches, an empty query, a destroyed list and names outside the
 * entries. expectConsistent checks the rule they all rely on: trueDatas[i] equals
 * datas[filter[i]].
 */
#include "compose/catalogue/Catalogue.h"
#include "compose/catalogue/Datas.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

// What the style and colour pages hold: a picture (here just its name) or none, and a name.
using Option = std::pair<std::optional<std::string>, std::string>;

// Builds entries with no picture from plain names, so entry i and name i line up when both go to
// search.
std::vector<Option> options(const std::vector<std::string>& names)
{
    std::vector<Option> out;
    for (const auto& n : names)
        out.emplace_back(std::nullopt, n);
    return out;
}

// "Teal" (1) and "Tealish Green" (4) both hold "teal" exactly and "Coral" (5) matches only partly;
// the expected filters below use these indices.
const std::vector<std::string> kColors = {"Crimson", "Teal", "Amber", "Ivory", "Tealish Green", "Coral"};

// Holds background jobs until the test runs them, in any order it likes.
struct HeldJobs {
    std::deque<std::function<void()>> jobs;
    // Every job is queued rather than run; the lambda captures this, so the HeldJobs must outlive
    // any matcher it is given to.
    FuzzyMatcher::Executor executor()
    {
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
};

// The order the matcher reports for `text`, which the visible list must follow.
std::vector<int> reported(const FuzzyMatcher& fuse, const std::string& text, const std::vector<std::string>& names)
{
    // Turns the matcher's own ranking into indices, so expected filters come from the same search
    // rather than from hand-written lists.
    std::vector<int> order;
    for (const auto& m : fuse.search(text, names))
        order.push_back(static_cast<int>(m.index));
    return order;
}

template <class T>
void expectConsistent(const Datas<T>& d)
{
    // The visible list and its index map must be the same length before row i can be compared.
    ASSERT_EQ(d.filter.size(), d.trueDatas.size());
    for (std::size_t i = 0; i < d.filter.size(); ++i)
        EXPECT_EQ(d.trueDatas[i], d.datas[static_cast<std::size_t>(d.filter[i])]) << "row " << i;
}

class DatasTest : public test::VirtualClockTest {};

TEST_F(DatasTest, CreationShowsEverythingAndSelectsTheDefault)
{
    // Five sizes with default index 4, the last entry (512).
    auto sizes = Datas<double>::create({256, 320, 384, 448, 512}, 4);
    EXPECT_EQ(sizes->indexSelect, 4);
    EXPECT_EQ(sizes->defaultIndex, 4);
    EXPECT_TRUE(sizes->multiIndexSelect.empty());
    EXPECT_EQ(sizes->datas, (std::vector<double>{256, 320, 384, 448, 512}));
    EXPECT_EQ(sizes->trueDatas, sizes->datas);
    EXPECT_EQ(sizes->filter, (std::vector<int>{0, 1, 2, 3, 4}));

    // The matcher's options match the app defaults checked in FuzzyMatcherTest.
    const auto& o = sizes->fuse.options();
    EXPECT_EQ(o.location, 0);
    EXPECT_EQ(o.distance, 100);
    EXPECT_EQ(o.threshold, 0.6);
    EXPECT_EQ(o.maxPatternLength, 32);
    EXPECT_FALSE(o.isCaseSensitive);
    EXPECT_FALSE(o.tokenize);
}

TEST_F(DatasTest, CatalogueWithoutStylesGivesAnEmptyList)
{
    // The catalogue holds only colours, so the styles list is empty; create with no entries and
    // default 0 still reports index 0.
    const Catalogue catalogue = Catalogue::fromBytes(R"({"colors": ["Teal"]})");
    std::vector<Option> entries;
    for (const auto& name : catalogue.list(catalogue_key::styles))
        entries.emplace_back(std::nullopt, name);
    auto styles = Datas<Option>::create(entries, 0);
    EXPECT_TRUE(styles->datas.empty());
    EXPECT_TRUE(styles->trueDatas.empty());
    EXPECT_TRUE(styles->filter.empty());
    EXPECT_EQ(styles->indexSelect, 0);
    EXPECT_EQ(styles->defaultIndex, 0);

    bool done = false;
    // An empty query finishes at once, without running the loop.
    styles->search("", {}, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(styles->filter.empty());
}

TEST_F(DatasTest, SearchNarrowsInMatchOrderOnTheMainQueue)
{
    auto colors = Datas<Option>::create(options(kColors), 0);
    // Selections set before the search show that narrowing leaves them untouched.
    colors->multiIndexSelect = {3, 1};
    colors->indexSelect = 2;

    int completions = 0;
    colors->search("teal", kColors, [&] { ++completions; });
    // Nothing changes until the result comes back through the main loop.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(colors->filter.size(), kColors.size());

    // Runs the loop until the completion fires, with 30 as the bound; the assertion fails if it
    // never does.
    ASSERT_TRUE(loop().runUntil([&] { return completions > 0; }, 30));
    EXPECT_EQ(completions, 1);
    // Both exact names (by index), then "Coral" whose "al" lies three places in.
    EXPECT_EQ(colors->filter, (std::vector<int>{1, 4, 5}));
    expectConsistent(*colors);
    EXPECT_EQ(colors->datas.size(), kColors.size());
    // Selections stay where the pages left them.
    EXPECT_EQ(colors->multiIndexSelect, (std::vector<int>{3, 1}));
    EXPECT_EQ(colors->indexSelect, 2);
    EXPECT_EQ(colors->defaultIndex, 0);
}

TEST_F(DatasTest, EmptyTextRestoresEverythingBeforeReturning)
{
    HeldJobs held;
    // With held jobs the search only queues; running the front job and draining the loop delivers
    // the "amber" result, leaving only Amber (2).
    auto colors = Datas<Option>::create(options(kColors), 0, held.executor());
    colors->search("amber", kColors, nullptr);
    held.jobs.front()();
    held.jobs.pop_front();
    loop().drain();
    ASSERT_EQ(colors->filter, (std::vector<int>{2}));

    bool done = false;
    colors->search("", kColors, [&] {
        done = true;
        // Already restored when the completion runs.
        EXPECT_EQ(colors->filter.size(), kColors.size());
    });
    // done is already true and no job was queued, so clearing the query is handled synchronously.
    EXPECT_TRUE(done);
    EXPECT_TRUE(held.jobs.empty());
    EXPECT_EQ(colors->filter, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(colors->trueDatas, colors->datas);
}

TEST_F(DatasTest, NoMatchEmptiesTheVisibleListButKeepsTheEntries)
{
    auto colors = Datas<Option>::create(options(kColors), 0);
    bool done = false;
    // No colour shares a letter with the query: nothing is visible, yet datas still holds all six
    // entries.
    colors->search("qqqqqqqq", kColors, [&] { done = true; });
    ASSERT_TRUE(loop().runUntil([&] { return done; }, 30));
    EXPECT_TRUE(colors->trueDatas.empty());
    EXPECT_TRUE(colors->filter.empty());
    EXPECT_EQ(colors->datas, options(kColors));
}

TEST_F(DatasTest, OverlappingSearchesAllCompleteAndTheNewestWins)
{
    HeldJobs held;
    auto colors = Datas<Option>::create(options(kColors), 0, held.executor());
    std::vector<std::string> completed;
    colors->search("teal", kColors, [&] { completed.push_back("teal"); });
    colors->search("coral", kColors, [&] { completed.push_back("coral"); });
    // The second search queues its own job; the first is not withdrawn.
    ASSERT_EQ(held.jobs.size(), 2u);

    // The newer search finishes first; the older result arrives late and must not replace it.
    held.jobs[1]();
    // Runs the older "teal" job after the newer "coral" one, so its result is delivered last.
    held.jobs[0]();
    loop().drain();
    // Each search's completion fires in the order its result arrives, even the superseded one.
    EXPECT_EQ(completed, (std::vector<std::string>{"coral", "teal"}));
    EXPECT_EQ(colors->filter, reported(colors->fuse, "coral", kColors));
    // Coral is index 5.
    EXPECT_EQ(colors->filter.front(), 5);
    expectConsistent(*colors);

    // In order, each result shows in turn and the last one stays.
    held.jobs.clear();
    completed.clear();
    colors->search("amber", kColors, [&] { completed.push_back("amber"); });
    colors->search("ivory", kColors, [&] { completed.push_back("ivory"); });
    held.jobs[0]();
    held.jobs[1]();
    loop().drain();
    EXPECT_EQ(completed, (std::vector<std::string>{"amber", "ivory"}));
    EXPECT_EQ(colors->filter, reported(colors->fuse, "ivory", kColors));
    // Ivory is index 3.
    EXPECT_EQ(colors->filter.front(), 3);

    // Clearing the field while a search is out: the late result must not hide entries.
    held.jobs.clear();
    bool lateDone = false;
    colors->search("crimson", kColors, [&] { lateDone = true; });
    // The empty query restores everything at once, with no completion; the "crimson" job still
    // runs afterwards.
    colors->search("", kColors, nullptr);
    held.jobs[0]();
    loop().drain();
    EXPECT_TRUE(lateDone);
    EXPECT_EQ(colors->filter.size(), kColors.size());
}

TEST_F(DatasTest, LateResultForADestroyedListIsDropped)
{
    HeldJobs held;
    auto colors = Datas<Option>::create(options(kColors), 0, held.executor());
    bool completed = false;
    colors->search("teal", kColors, [&] { completed = true; });
    // Dropping the only shared_ptr destroys the list while its job is still held; running that job
    // later must not reach the completion.
    colors.reset();
    held.jobs.front()();
    loop().drain();
    EXPECT_FALSE(completed);
}

TEST_F(DatasTest, NamesBeyondTheEntriesNeverIndexPastThem)
{
    HeldJobs held;
    // Two entries but four names; the extra "Teal" names at 2 and 3 have no entry behind them.
    auto colors = Datas<std::string>::create({"Teal", "Ivory"}, 0, held.executor());
    const std::vector<std::string> names = {"Teal", "Ivory", "Teal", "Teal"};
    colors->search("", names, nullptr);
    // An empty query shows only entry indices 0 and 1, not one row per name.
    EXPECT_EQ(colors->filter, (std::vector<int>{0, 1}));
    colors->search("teal", names, nullptr);
    held.jobs.front()();
    loop().drain();
    // Of the three "Teal" names, only index 0 has an entry.
    EXPECT_EQ(colors->filter, (std::vector<int>{0}));
    expectConsistent(*colors);
}

} // namespace
} // namespace qm
