/*
 * Checks the layer tree: ordered sublayer insertion and reparenting, how the frame follows from
 * bounds, position, anchor point and transform, how version counters reach ancestors and mask
 * owners, and key-path access to transform parts. Each test builds fresh layers under the
 * virtual-clock fixture and inspects them only through public getters. The children helper
 * flattens a sublayer list to raw pointers, so a whole ordering can be compared in one
 * expectation.
 */
#include "platform/layers/Layer.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

class LayerTreeTest : public test::VirtualClockTest {};

// Returns the sublayers in stored order as raw pointers; the vector is a snapshot and goes stale
// after the next insert or removal.
std::vector<Layer*> children(const Layer& l)
{
    std::vector<Layer*> out;
    for (auto& s : l.sublayers())
        out.push_back(s.get());
    return out;
}

TEST_F(LayerTreeTest, InsertsAtIndexBelowAndAboveAndMovesBetweenParents)
{
    auto root = std::make_shared<Layer>(), other = std::make_shared<Layer>();
    auto a = std::make_shared<Layer>(), b = std::make_shared<Layer>(), c = std::make_shared<Layer>(), d = std::make_shared<Layer>();
    root->addSublayer(a);
    root->addSublayer(c);
    root->insertSublayer(b, 1);
    EXPECT_EQ(children(*root), (std::vector<Layer*>{a.get(), b.get(), c.get()}));
    // d has no parent yet, so inserting it below a, at index 0, puts d first.
    root->insertSublayerBelow(d, a.get());
    EXPECT_EQ(children(*root), (std::vector<Layer*>{d.get(), a.get(), b.get(), c.get()}));
    // d is already a child of root, so it is taken out of the front and placed after c; it still
    // appears exactly once.
    root->insertSublayerAbove(d, c.get()); // moving within the same parent
    EXPECT_EQ(children(*root), (std::vector<Layer*>{a.get(), b.get(), c.get(), d.get()}));
    // Adding b to another parent detaches it from root, which keeps three children.
    other->addSublayer(b);
    EXPECT_EQ(b->superlayer(), other.get());
    EXPECT_EQ(children(*root), (std::vector<Layer*>{a.get(), c.get(), d.get()}));
    // a moves from the front to the end, giving c, d, a; removing c below leaves d, a.
    root->insertSublayer(a, 99); // past the end appends
    EXPECT_EQ(children(*root).back(), a.get());
    c->removeFromSuperlayer();
    EXPECT_EQ(c->superlayer(), nullptr);
    EXPECT_EQ(children(*root), (std::vector<Layer*>{d.get(), a.get()}));
}

TEST_F(LayerTreeTest, FrameDerivesFromBoundsPositionAnchorAndTransform)
{
    auto l = std::make_shared<Layer>();
    // With the default centred anchor, position lands on the frame's centre: 10 + 100 / 2 = 60 and
    // 20 + 50 / 2 = 45. Bounds keep only the size, at origin zero.
    l->setFrame({10, 20, 100, 50});
    EXPECT_EQ(l->position(), (Point{60, 45}));
    EXPECT_EQ(l->bounds(), (Rect{0, 0, 100, 50}));
    // Moving the anchor to the top-left corner leaves position fixed, so the frame's origin shifts
    // onto the position.
    l->setAnchorPoint({0, 0});
    EXPECT_EQ(l->frame(), (Rect{60, 45, 100, 50}));
    // The scale acts about the anchor, now the corner, so the origin stays at (60, 45) while the
    // size doubles.
    l->setTransform(AffineTransform::scale(2, 2));
    EXPECT_EQ(l->frame(), (Rect{60, 45, 200, 100}));
}

TEST_F(LayerTreeTest, ChangesBeneathRaiseTheVersionOfEveryAncestorAndTheMaskOwner)
{
    auto root = std::make_shared<Layer>(), child = std::make_shared<Layer>(), mask = std::make_shared<Layer>();
    root->addSublayer(child);
    child->setMask(mask);
    // The mask hangs off child, not root, yet a change to it must still raise root's version
    // through child.
    auto v = root->version();
    mask->setOpacity(0.5);
    EXPECT_GT(root->version(), v);
    v = root->version();
    // contentVersion tracks only what the layer itself draws, apart from version.
    auto content = child->contentVersion();
    child->setPosition({5, 5}); // placement only: the child's own drawing is unchanged
    EXPECT_GT(root->version(), v);
    EXPECT_EQ(child->contentVersion(), content);
    child->setBackgroundColor(Color::white());
    EXPECT_GT(child->contentVersion(), content);
}

TEST_F(LayerTreeTest, KeyPathsReadAndWriteTransformParts)
{
    LayerProps p;
    // Scale 2 combined with a 0.5 radian rotation; the key paths split the transform back into
    // these two parts.
    p.transform = AffineTransform::scale(2, 2).concat(AffineTransform::rotation(0.5));
    EXPECT_NEAR(std::get<double>(*p.value("transform.rotation.z")), 0.5, 1e-12);
    EXPECT_NEAR(std::get<double>(*p.value("transform.scale")), 2, 1e-12);
    // Writing the rotation rebuilds the transform while keeping the scale part.
    p.setValue("transform.rotation.z", 1.0);
    EXPECT_NEAR(std::get<double>(*p.value("transform.rotation.z")), 1.0, 1e-12);
    EXPECT_NEAR(std::get<double>(*p.value("transform.scale")), 2, 1e-12);
    // setValue reports refusal by returning false instead of throwing.
    EXPECT_FALSE(p.setValue("no.such.key", 1.0));
    EXPECT_FALSE(p.setValue("opacity", Point{1, 1})); // wrong kind is refused
}

} // namespace
} // namespace qm
