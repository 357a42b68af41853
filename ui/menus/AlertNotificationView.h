#pragma once
// A small banner that tells something without asking: a text with an optional icon on
// either side of it. It lets touches through to what lies beneath.

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <memory>
#include <optional>
#include <string>

namespace qm {

// The banner's icon and the side it sits on.
class IconOptions {
public:
    std::optional<Picture> image;
    bool onLeft = true;
};

class AlertNotificationView : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kPadding = 16;
    static constexpr double kIconSize = 20;
    static constexpr double kIconGap = 8;

    AlertNotificationView();

    std::string text;
    std::shared_ptr<IconOptions> icon;
    std::shared_ptr<Label> label;
    std::shared_ptr<ImageView> iconV;

    // The size that holds the text and icon on one line, at most `maxWidth` wide.
    Size fittingSize(double maxWidth) const;

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    bool hasIcon() const { return icon && icon->image && !icon->image->isEmpty(); }
};

} // namespace qm
