/*
 * Fills hijackView with short random labels that appear on rows, sometimes jump aside leaving a
 * dim copy, and disappear. spawnOnce picks a spot and colours and refuses spots near a label in
 * the same row. tick chains repeat spawning on a timer. beginLife gives each placed label 1–1.5 s
 * before move or remove. Chains that find no window are counted in pausedChains_ and restarted by
 * didMoveToWindow. Every timer closure holds the view weakly, so a destroyed view ends its chains.
 */
#include "ui/anims/HijackAnimation.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qm {

namespace {

constexpr int kStartSpawns = 11;
constexpr int kStartChains = 2;
constexpr double kEdge = 20;       // no label starts closer to the sides
constexpr double kSameRow = 5;     // tops closer than this share a row
constexpr double kSideGap = 20;    // free space a new label wants beside a neighbour
constexpr double kStep = 5;        // gap between a label and where it jumps to
// integer(0, 100) has 101 outcomes, and 36 of them (65 to 100) give a dim label.
constexpr int kDimChance = 65;     // r >= this: a dim white label
// Only 91 to 100 pass, so 10 outcomes in 101 double the character.
constexpr int kDoubleChance = 90;  // s > this: the character twice

Color dimWhite() { return Color::white(1, 0.3); }

std::string randomCharacter(AnimationRandom& random)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Index 0 to 35 covers the 36 characters, leaving out the string's terminating zero.
    return std::string(1, kAlphabet[random.integer(0, 35)]);
}

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

} // namespace

HijackAnimation::HijackAnimation() = default;

HijackAnimation::HijackAnimation(const Rect& frame) : View(frame) {}

void HijackAnimation::setFirstColor(Color c)
{
    firstColor_ = c;
    gradientColors[0] = c;
}

void HijackAnimation::setSecondColor(Color c)
{
    secondColor_ = c;
    gradientColors[1] = c;
}

void HijackAnimation::layoutSubviews()
{
    // The check lets layout run safely before draw has added hijackView.
    if (hijackView->superview() == this)
        hijackView->setFrame(bounds());
}

void HijackAnimation::draw(const Rect&)
{
    if (didLoad_)
        return;
    didLoad_ = true;
    addSubview(hijackView);
    setNeedsLayout();
    // Forces layout now so spawnOnce sees hijackView's real size instead of an empty one.
    layoutIfNeeded();
    for (int i = 0; i < kStartSpawns; ++i)
        spawn();
    for (int i = 0; i < kStartChains; ++i)
        tick();
}

void HijackAnimation::didMoveToWindow()
{
    if (!window() || pausedChains_ == 0)
        return;
    // The count is zeroed before ticking, so chains that pause again are counted afresh.
    int resume = std::exchange(pausedChains_, 0);
    for (int i = 0; i < resume; ++i)
        tick();
}

HijackAnimation::SpawnResult HijackAnimation::spawn()
{
    SpawnResult result = spawnOnce();
    // A collision starts one more tick chain on top of the running ones.
    if (result == SpawnResult::Collided)
        tick();
    return result;
}

void HijackAnimation::tick()
{
    if (!window()) {
        // Nothing is shown; the chain rests until the view is back in a window.
        pausedChains_++;
        return;
    }
    // Above kMaxLabels the chain only reschedules, so the label count stops growing until some
    // labels are removed.
    if (hijackLabels.size() > kMaxLabels) {
        scheduleTick();
        return;
    }
    // A crowded area can collide many times in a row; past a limit the chain waits for
    // its next tick instead of retrying at once.
    for (int tries = 0; spawnOnce() == SpawnResult::Collided && tries < kMaxImmediateRetries; ++tries) {
    }
    scheduleTick();
}

void HijackAnimation::scheduleTick()
{
    std::weak_ptr<View> weak = weak_from_this();
    // interval is in hundredths of a second with a floor of 1. An interval of 50 waits 0.5 s, and
    // 0 or below waits 0.01 s.
    double seconds = std::max(1, interval) / 100.0;
    RunLoop::main().asyncAfter(seconds, [weak] {
        if (auto self = std::static_pointer_cast<HijackAnimation>(weak.lock()))
            self->tick();
    });
}

std::shared_ptr<HijackLabel> HijackAnimation::makeLabel(Point origin, const std::vector<Color>& colors,
                                                        const std::optional<std::string>& text) const
{
    auto label = std::make_shared<HijackLabel>(origin);
    label->setStartPoint(startPoint);
    label->setEndPoint(endPoint);
    label->setGradientColors(colors);
    label->setText(text);
    return label;
}

HijackAnimation::SpawnResult HijackAnimation::spawnOnce()
{
    const Size area = hijackView->bounds().size;
    // Rows start at y = 2 × kRowHeight and stop one row short of the count, so fewer than three
    // rows leaves nowhere to go.
    const int rows = int(area.height / kRowHeight);
    if (area.width < 2 * kEdge || rows < 3)
        return SpawnResult::NoRoom;
    const double x = random_.closed(kEdge, area.width - kEdge);
    const double y = kRowHeight * random_.integer(2, rows - 1);

    const bool dim = random_.integer(0, 100) >= kDimChance;
    std::vector<Color> colors = dim ? std::vector<Color>{dimWhite(), dimWhite()} : gradientColors;
    const bool twice = random_.integer(0, 100) > kDoubleChance;
    std::string text = randomCharacter(random_);
    if (twice)
        text += text;
    auto label = makeLabel({x, y}, colors, text);

    const Rect mine = label->frame();
    for (auto& other : hijackLabels) {
        const Rect theirs = other->frame();
        // Only labels whose tops are within 5 points count as the same row.
        if (std::abs(theirs.minY() - mine.minY()) >= kSameRow)
            continue;
        // The labels collide if either edge of the new label lies inside the other, or either edge
        // of the other lies within 20 points of the new one.
        const bool meet = within(mine.minX(), theirs.minX(), theirs.maxX())
            || within(mine.maxX(), theirs.minX(), theirs.maxX())
            || within(theirs.minX(), mine.minX() - kSideGap, mine.maxX() + kSideGap)
            || within(theirs.maxX(), mine.minX() - kSideGap, mine.maxX() + kSideGap);
        if (meet)
            return SpawnResult::Collided;
    }

    hijackView->addSubview(label);
    hijackLabels.push_back(label);
    Rect placed = label->frame();
    // After joining hijackView, the label is set with its origin at the drawn (x, y).
    placed.origin = {x, y};
    label->setFrame(placed);
    beginLife(label);
    return SpawnResult::Placed;
}

void HijackAnimation::beginLife(const std::shared_ptr<HijackLabel>& label)
{
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().asyncAfter(random_.closed(1, 1.5), [weak, label] {
        auto self = std::static_pointer_cast<HijackAnimation>(weak.lock());
        if (!self)
            return;
        // Labels with two characters, and labels with no text, never move.
        const bool single = label->text().value_or("").size() != 2;
        // One draw in three sends a single-character label to move. Otherwise it is removed.
        if (single && self->random_.integer(0, 2) == 0)
            self->move(label);
        else
            self->remove(*label);
    });
}

void HijackAnimation::remove(HijackLabel& label)
{
    // Matches by identity, so a label that is not in the list is only taken out of the view.
    std::erase_if(hijackLabels, [&](auto& l) { return l.get() == &label; });
    label.removeFromSuperview();
}

void HijackAnimation::move(const std::shared_ptr<HijackLabel>& label)
{
    const Rect f = label->frame();
    const double w = f.width(), h = f.height();
    auto copy = makeLabel(f.origin, label->gradientColors(), label->text());
    copy->setStartPoint(label->startPoint());
    copy->setEndPoint(label->endPoint());

    // Left, down or up: never to the right.
    Point shift;
    // Each jump is one label width plus 5 points left, or one height plus 5 down or up.
    switch (random_.integer(0, 2)) {
    case 0: shift = {-(w + kStep), 0}; break;
    case 1: shift = {0, h + kStep}; break;
    default: shift = {0, -(h + kStep)}; break;
    }
    const double tx = f.minX() + shift.x, ty = f.minY() + shift.y;
    // The probes are four points 5 outside the corners of the target spot, plus the label's
    // current centre.
    const Point probes[] = {{tx - kStep, ty - kStep},
                            {tx + w + kStep, ty - kStep},
                            {tx - kStep, ty + h + kStep},
                            {tx + w + kStep, ty + h + kStep},
                            {f.midX(), f.midY()}};
    bool refused = false;
    // Any other label containing any probe refuses the move.
    for (auto& other : hijackLabels) {
        if (other == label)
            continue;
        const Rect theirs = other->frame();
        for (const Point& p : probes)
            refused = refused || theirs.contains(p);
    }

    std::weak_ptr<View> weak = weak_from_this();
    auto& loop = RunLoop::main();
    if (refused) {
        // A refused label waits 0.7 s, then gets a fresh move-or-remove draw.
        loop.asyncAfter(0.7, [weak, label] {
            if (auto self = std::static_pointer_cast<HijackAnimation>(weak.lock()))
                self->beginLife(label);
        });
        return;
    }
    copy->setGradientColors({dimWhite(), dimWhite()});
    hijackView->addSubview(copy);
    copy->setFrame({{tx, ty}, copy->frame().size});
    // The original dims at 0.4 s and is restored at 0.5 s, a short flash before it goes.
    loop.asyncAfter(0.4, [label] { label->setAlpha(0.5); });
    loop.asyncAfter(0.5, [label] { label->setAlpha(1.0); });
    // At 0.7 s the original is removed, and the copy starts its own life in its place.
    loop.asyncAfter(0.7, [weak, label, copy] {
        if (auto self = std::static_pointer_cast<HijackAnimation>(weak.lock())) {
            self->remove(*label);
            self->beginLife(copy);
        }
    });
}

} // namespace qm
