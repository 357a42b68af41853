/*
 * Tests tapHighlight, which flashes a view's background to the palette's Gray15 and recolours its
 * label, then brings both back. Timing is checked on the virtual clock. Views with no background,
 * or views freed during the flash, must be left unchanged.
 */
#include "platform/graphics/Palette.h"
#include "platform/views/Label.h"
#include "tests/ui/styled/StyledFixture.h"
#include "ui/styled/TapHighlight.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using TapHighlightTest = StyledTest;

TEST_F(TapHighlightTest, FlashesToGray15AndBackWithTheLabelsColourMeanwhile)
{
    auto button = std::make_shared<View>(Rect{10, 10, 120, 44});
    button->setBackgroundColor(Color::rgb(0.2, 0.3, 0.9));
    auto title = std::make_shared<Label>(Rect{0, 0, 120, 44});
    title->setTextColor(Color::white());
    button->addSubview(title);
    window().addSubview(button);
    frame();

    // The second argument is the label colour used during the flash, which is why the title turns
    // Black straight away.
    tapHighlight(*button, paletteColor("Black"));
    EXPECT_EQ(button->backgroundColor(), paletteColor("Gray15"));
    EXPECT_EQ(title->textColor(), paletteColor("Black"));
    loop().advance(0.1);
    EXPECT_EQ(button->backgroundColor(), paletteColor("Gray15")) << "still on the way in";
    // After 0.25 s in total, both colours read their originals again, and by 0.55 s the layer has
    // no animations left.
    loop().advance(0.15); // the flash is in; the way back has started
    EXPECT_EQ(button->backgroundColor(), Color::rgb(0.2, 0.3, 0.9));
    EXPECT_EQ(title->textColor(), Color::white());
    loop().advance(0.3);
    EXPECT_FALSE(button->layer().hasAnimations());
}

TEST_F(TapHighlightTest, AViewWithoutABackgroundOrFreedMidwayIsLeftAlone)
{
    auto plain = std::make_shared<View>(Rect{0, 0, 40, 40});
    window().addSubview(plain);
    tapHighlight(*plain);
    EXPECT_FALSE(plain->backgroundColor().has_value());

    auto gone = std::make_shared<View>(Rect{0, 0, 40, 40});
    gone->setBackgroundColor(Color::white());
    window().addSubview(gone);
    tapHighlight(*gone);
    // A weak_ptr does not own the view, so its expiry after reset() shows that nothing else, the
    // pending flash included, held a strong reference.
    std::weak_ptr<View> watch = gone;
    gone->removeFromSuperview();
    gone.reset();
    EXPECT_TRUE(watch.expired()) << "the flash must not keep the view alive";
    // Advancing past the flash after the view is gone must run without touching it.
    loop().advance(0.5); // the way back finds nothing to restore
}

} // namespace
} // namespace qm::test
