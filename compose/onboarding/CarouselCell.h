#pragma once
// One sample picture of the onboarding carousel: rounded, filling the cell, cropped to keep
// its proportions.

#include "platform/views/CollectionViewCell.h"
#include "platform/views/ImageView.h"

namespace qm {

class CarouselCell : public CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "carousel";
    static constexpr double kCornerRadius = 14;

    CarouselCell();

    bool didLoad() const { return didLoad_; }
    const std::shared_ptr<ImageView> imageV = std::make_shared<ImageView>();

    void configure(const Picture& picture);
    void prepareForReuse() override;

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    void load();
    bool didLoad_ = false;
};

} // namespace qm
