#pragma once
// The root view shared by the pages that slide up from the bottom: a dimmed backdrop and a
// sheet (the page's box) with a handle, a title and "Done". Each page's layout adds its
// content to `content` and says how tall it would like it.

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/LayoutValue.h"
#include "ui/styled/BoxGradient.h"
#include "ui/touch/UIViewPointDetect.h"

#include <memory>
#include <string>

namespace qm {

class DiscoverPopPageLayout : public UIViewPointDetect {
public:
    static constexpr double kCornerRadius = 24;
    static constexpr double kHeaderHeight = 68; // handle and title row
    static constexpr double kSideMargin = 16;
    static constexpr double kTopGap = 40; // least room left above the sheet

    DiscoverPopPageLayout(std::string identifier, std::string title);
    ~DiscoverPopPageLayout() override;

    // The sheet: the first direct subview that is a gradient box.
    const std::shared_ptr<BoxGradient> box = std::make_shared<BoxGradient>();
    const std::shared_ptr<View> handle = std::make_shared<View>();
    const std::shared_ptr<Label> titleLabel = std::make_shared<Label>();
    const std::shared_ptr<Button> doneButton;
    // Everything below the title row; in the sheet's coordinates.
    const std::shared_ptr<View> content = std::make_shared<View>();
    // How far the sheet's bottom sits above the window's bottom: 0 shown, negative pushed
    // down (owned here; the page moves it).
    LayoutValue alignBottom{this, "alignBottom", 0};

    // The height the sheet shows now (without the part hidden below the window's edge).
    double visibleBoxHeight() const;

protected:
    void layoutSubviews() override;
    // The content's preferred height for a sheet `width` wide; the sheet gives it less
    // when the window is short.
    virtual double preferredContentHeight(double width) const = 0;
    // Places the content's views inside `content`, whose bounds are final.
    virtual void layoutContent(const Rect& bounds) = 0;

private:
    double contentHeight_ = 0;
};

} // namespace qm
