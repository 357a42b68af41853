#pragma once
// The advanced settings pushed onto a navigation stack (as from the prompt screen) or
// presented on their own (as from a result), over a model of their own.

#include "compose/advanced/DiscoverAdvanced.h"
#include "compose/advanced/DiscoverAdvancedLayout.h"
#include "platform/graphics/PictureOperations.h"
#include "tests/compose/editing/ScreenFixture.h"
#include "ui/sliders/DiscoverSlider.h"

namespace qm::test {

class AdvancedTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        makeModel({{"samplings", {"k_lms", "euler_a", "ddim"}},
                   {"keywords_1", {"neon", "oil paint", "baroque", "ink wash", "low poly", "vapor", "matte"}},
                   {"keywords_2", {"golden hour", "misty", "cinematic", "backlit", "soft focus", "bokeh"}},
                   {"keywords_3", {"wide angle", "macro", "portrait", "aerial", "isometric", "tilt shift"}},
                   {"inspires", {"a misty harbour at dawn"}}});
    }

    DiscoverAdvanced::Shared shared()
    {
        return {*model, *catalogue, SystemServices::shared(), ResultCalls::recorder(calls), scriptedRandom(),
                &PartialConvolution::shared()};
    }
    // As from the prompt screen: pushed over another screen.
    void openPushed()
    {
        base = std::make_shared<ViewController>();
        showInNavigation(base);
        screen = std::make_shared<DiscoverAdvanced>(shared());
        navigation->pushViewController(screen, false);
        settle(1);
    }
    // As from a result: presented on its own.
    void openPresented()
    {
        base = std::make_shared<ViewController>();
        host->window().setRootViewController(base);
        settle();
        screen = std::make_shared<DiscoverAdvanced>(shared());
        base->present(screen, false);
        settle(1);
    }
    DiscoverAdvancedLayout& layout() { return *screen->layout(); }
    DiscoverValue::Value& value() { return *model->discover->value; }

    // The open slider pop-over, if any.
    std::shared_ptr<DiscoverSlider> popover()
    {
        for (const auto& child : screen->view()->subviews())
            if (auto p = std::dynamic_pointer_cast<DiscoverSlider>(child))
                return p;
        return nullptr;
    }
    // Drags the pop-over's thumb all the way to one end.
    void dragThumbTo(bool rightEnd)
    {
        auto p = popover();
        ASSERT_TRUE(p);
        SliderGradient& slider = *p->slider;
        Point from = centerOf(*slider.thumb);
        Point to{rightEnd ? from.x + 600 : from.x - 600, from.y};
        drag(from, to, 12);
        settle(0.3);
    }

    std::shared_ptr<ViewController> base;
    std::shared_ptr<DiscoverAdvanced> screen;
};

} // namespace qm::test
