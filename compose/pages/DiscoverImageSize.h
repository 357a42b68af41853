#pragma once
// The output size page: a width and a height slider, each snapping to the entries of its
// size list, and a preview of the chosen aspect. Every move is written into the settings
// at once and announced ("discover.imageSize").

#include "compose/pages/DiscoverImageSizeLayout.h"
#include "compose/pages/DiscoverPopPage.h"
#include "service/DiscoverValue.h"

#include <memory>

namespace qm {

class DiscoverImageSize : public DiscoverPopPage, public SliderGradientDelegate {
public:
    static constexpr double kPreviewDuration = 0.25;

    // `model` is the shared composition state (Model.discover).
    explicit DiscoverImageSize(std::shared_ptr<DiscoverValue> model);
    ~DiscoverImageSize() override;

    const std::shared_ptr<DiscoverValue> model;

    SliderGradient* widthSlider() const;
    SliderGradient* heightSlider() const;
    Label* widthText() const;
    Label* heightText() const;
    Label* consumeText() const;
    View* preview() const;
    View* previewSize() const;

    // The index a slider stands for: its value times (stops - 1), truncated.
    static int indexFor(const SliderGradient& slider);

    void sliderChanged(SliderGradient& slider) override;

protected:
    std::shared_ptr<DiscoverPopPageLayout> makeLayout() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    DiscoverImageSizeLayout* sizeLayout() const { return layout_.lock().get(); }
    // The labels and the preview from the current choice.
    void refresh(bool animated);

    std::weak_ptr<DiscoverImageSizeLayout> layout_;
    bool didAppear_ = false;
};

} // namespace qm
