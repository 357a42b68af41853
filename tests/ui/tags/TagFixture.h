/*
 * Shared fixture for the tag tests: each test gets a 390 x 300 headless window at scale 1, a 390 x
 * 40 tag control placed 100 points down, and a fresh logging delegate. Tests call `show` to load
 * and configure the control, then `tapChip` or `tapAt` to send real touches; each helper drains
 * the virtual clock so assertions see finished state. TagLog turns each delegate callback into a
 * string, and `take` hands back everything except scroll reports and empties the log. TearDown
 * releases the control, then the host, then the clock, the reverse of SetUp.
 */
#pragma once
// A tag collection in a headless window on the virtual clock, a delegate that logs what
// it hears, and helpers to find chips and tap them with real touches.

#include "platform/window/HeadlessWindowHost.h"
#include "tests/support/TestSupport.h"
#include "ui/tags/TextCollection.h"

#include <sstream>

namespace qm::test {

class TagLog : public TextCollectionDelegate {
public:
    std::vector<std::string> events;
    UICollectionViewSpecial* lastScrolled = nullptr;

    // Logged as "single <row>".
    void singleSelected(int row, TextCollection&) override { events.push_back("single " + std::to_string(row)); }
    void multipleSelected(const std::vector<int>& rows, TextCollection&) override
    {
        std::ostringstream s;
        s << "multiple";
        // The first row is preceded by a space and the rest by commas: {1, 3} gives "multiple
        // 1,3", and an empty list gives just "multiple".
        for (size_t i = 0; i < rows.size(); ++i)
            s << (i ? "," : " ") << rows[i];
        events.push_back(s.str());
    }
    void collectionScrolled(UICollectionViewSpecial& list) override
    {
        // Kept as a raw pointer; the log does not own the list.
        lastScrolled = &list;
        events.push_back("scrolled");
    }
    // Events other than scrolling, then forgets them all.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e != "scrolled")
                out.push_back(e);
        events.clear();
        return out;
    }
};

class TagTest : public VirtualClockTest {
protected:
    static constexpr double kTop = 100;
    std::unique_ptr<HeadlessWindowHost> host;
    std::shared_ptr<TextCollection> tags;
    // Created with each fixture, so every test starts with an empty log.
    std::shared_ptr<TagLog> log = std::make_shared<TagLog>();

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        host = std::make_unique<HeadlessWindowHost>(Size{390, 300}, 1);
        // The control spans the full window width, starting `kTop` points down.
        tags = std::make_shared<TextCollection>(Rect{0, kTop, 390, 40});
        host->window().addSubview(tags);
    }
    void TearDown() override
    {
        // The control goes before the host that holds the window it sits in.
        tags.reset();
        host.reset();
        VirtualClockTest::TearDown();
    }

    // Owners' order: content, configuration, then the delegate.
    void show(std::vector<std::string> items, CollectionMode mode, CollectionPickStyle style, IndexPath single = {0, 1},
              std::vector<IndexPath> multiple = {})
    {
        tags->setItems(std::move(items), {}, {});
        tags->configure(mode, style, single, std::move(multiple));
        // Attaching the delegate after `configure` means `show` itself logs no selection events.
        tags->setDelegate(log);
        settle();
    }
    // Lets every chip spring and fade finish.
    void settle()
    {
        // The first drain runs queued work that may start animations, one virtual second lets them
        // run, and the last drain runs anything they queued on finishing.
        loop().drain();
        loop().advance(1.0);
        loop().drain();
    }
    std::shared_ptr<TextCollectionCell> chip(int row) const
    {
        // Null when the row has no cell or the cell is not a TextCollectionCell.
        return std::dynamic_pointer_cast<TextCollectionCell>(tags->collectionView().cellForItem({0, row}));
    }
    // A chip's frame in the control's coordinates.
    Rect chipInControl(int row) const
    {
        auto c = chip(row);
        // An empty rect when the row has no chip.
        return c ? c->convert(c->bounds(), tags.get()) : Rect{};
    }
    // A null target converts into window coordinates, which is what the host's pointer calls take.
    Point windowPoint(const View& view, Point local) const { return view.convert(local, nullptr); }
    void tapAt(Point window)
    {
        host->pointerDown(window);
        host->pointerUp(window);
        // Draining after the release lets work queued by the tap run before the caller checks
        // anything.
        loop().drain();
    }
    void tapChip(int row)
    {
        auto c = chip(row);
        // A fatal assertion here returns only from this helper; the test itself goes on.
        ASSERT_TRUE(c) << "no chip for row " << row;
        tapAt(windowPoint(*c, c->bounds().center()));
        settle();
    }
    std::string textOf(const TextCollectionCell& c) const { return c.label() ? c.label()->text() : std::string(); }
};

inline std::vector<std::string> words(int n)
{
    static const char* pool[] = {"neon", "oil paint", "baroque", "cinematic", "pastel", "low poly",
                                 "vapor", "ink", "matte", "glow", "sketch", "mosaic"};
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(pool[i % 12]);
    return out;
}

} // namespace qm::test
