#pragma once
// The edit screen's root view. Top bar: close on the left, undo and redo as round blurred
// buttons in the middle, "Done" on the right, the picture's size and encoded size under
// them. The picture area fills the space between the bars. At the bottom a tool bar of
// three tools, icon over caption: Move (0: one finger pans), Brush (1: one finger paints)
// and Enhance (2: the enhance menu, anchored on its icon), with the brush size pill above
// it. Builds and places the views; the screen's controller gives them behaviour.

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "results/edit/EditGallery.h"
#include "results/edit/EditToolItem.h"
#include "ui/styled/CustomButton.h"
#include "ui/styled/UIStackViewHighlight.h"
#include "ui/touch/UIVisualBiggerPoint.h"

#include <memory>
#include <vector>

namespace qm {

// A round icon button whose touch area reaches a little beyond its drawing.
class EditIconButton : public Button {
public:
    static constexpr double kTouchOutset = 2;
    using Button::Button;
    bool pointInside(Point point, const Event* event) override;
};

class EditLayout : public View {
public:
    static constexpr double kSideMargin = 16;
    static constexpr double kBarGap = 8;
    static constexpr double kRoundSide = 40;
    static constexpr double kDoneWidth = 80;
    static constexpr double kInfoHeight = 16;
    static constexpr double kToolBarHeight = 64;
    static constexpr double kToolBarInset = 6;
    static constexpr double kSizeHeight = 36;
    static constexpr double kSizeGap = 12;
    // Tool positions in the bar.
    static constexpr int kMoveTool = 0, kBrushTool = 1, kEnhanceTool = 2;

    EditLayout();

    const std::shared_ptr<EditGallery> gallery = std::make_shared<EditGallery>();
    const std::shared_ptr<EditIconButton> closeB = std::make_shared<EditIconButton>();
    const std::shared_ptr<UIVisualBiggerPoint> undoB;
    const std::shared_ptr<UIVisualBiggerPoint> redoB;
    const std::shared_ptr<CustomButton> doneB = std::make_shared<CustomButton>();
    const std::shared_ptr<Label> imageSizeText = std::make_shared<Label>();
    const std::shared_ptr<Label> dataText = std::make_shared<Label>();
    const std::shared_ptr<View> infoDot = std::make_shared<View>();
    // The bar's backdrop and the tools in it ("editTool", items "tool0", "tool1", ...).
    const std::shared_ptr<View> toolBox = std::make_shared<View>();
    const std::shared_ptr<UIStackViewHighlight> toolBar = std::make_shared<UIStackViewHighlight>();
    std::vector<std::shared_ptr<EditToolItem>> tools;
    // Where the enhance menu opens from: the Enhance tool's icon.
    std::shared_ptr<View> enhanceB;
    const std::shared_ptr<Button> sizeB = std::make_shared<Button>();

    // The undo or redo button's icon, whose tint shows whether it can act.
    static ImageView* roundIcon(const BlurView& button);

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<UIVisualBiggerPoint> makeRoundButton(const char* identifier, const char* icon);
};

} // namespace qm
