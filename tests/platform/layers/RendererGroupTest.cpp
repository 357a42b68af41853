#include "platform/layers/Renderer.h"
#include "platform/layers/ShapeLayer.h"
#include "tests/platform/layers/PixelProbe.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

using test::Canvas;

class RendererGroupTest : public test::VirtualClockTest {};

std::shared_ptr<Layer> box(Rect frame, Color color)
{
    auto l = std::make_shared<Layer>();
    l->setFrame(frame);
    l->setBackgroundColor(color);
    return l;
}

// Translucent and masked layers are drawn through a group bounded by what they can
// paint; nothing they paint outside their own bounds may be cut off by that bound.
TEST_F(RendererGroupTest, GroupsKeepOverhangingSublayersAndShadows)
{
    for (bool rotated : {false, true}) {
        SCOPED_TRACE(rotated);
        auto root = std::make_shared<Layer>();
        root->setFrame({0, 0, 200, 200});

        auto faded = box({40, 40, 40, 40}, Color::rgb(1, 0, 0));
        faded->setOpacity(0.5);
        faded->addSublayer(box({60, 0, 30, 30}, Color::rgb(0, 0, 1))); // overhangs to the right
        faded->setShadowOpacity(1);
        faded->setShadowRadius(4);
        faded->setShadowOffset({0, 30});
        if (rotated)
            faded->setTransform(AffineTransform::rotation(0.0001));
        root->addSublayer(faded);

        // A masked layer whose mask is an unfilled disc's soft shadow.
        auto glow = box({120, 120, 20, 20}, Color::rgb(0, 1, 0));
        auto mask = std::make_shared<ShapeLayer>();
        mask->setFillColor(std::nullopt);
        mask->setShadowPath(makePath(BezierPath::circle({10, 10}, 8)));
        mask->setShadowColor(Color::white());
        mask->setShadowOpacity(1);
        mask->setShadowRadius(2);
        mask->setShadowOffset({0, 0});
        glow->setMask(mask);
        root->addSublayer(glow);

        Canvas c(200, 200);
        c.draw(*root);
        EXPECT_NEAR(c.at(60, 60).a, 0.5, 0.03);   // the faded body
        EXPECT_NEAR(c.at(115, 55).a, 0.5, 0.03);  // its overhanging sublayer
        EXPECT_GT(c.at(115, 55).b, 0.9);
        EXPECT_GT(c.at(60, 95).a, 0.3);           // its shadow, 30 below
        EXPECT_GT(c.at(130, 130).g, 0.9);         // the glow's centre
        EXPECT_LT(c.at(100, 160).a, 0.01);        // nothing strays
    }
}

} // namespace
} // namespace qm
