#pragma once
// The root view of the picture viewers: a blurred backdrop, the area the picture is laid out
// in, and over it the panel of controls: the top bar (close, save, copy) and, under the
// picture, its info line (size · bytes) and its prompt. Screens with tool bars derive from it
// and give the bottom panel their bar.

#include "platform/views/BlurView.h"
#include "platform/views/Label.h"
#include "results/viewer/ResultButtons.h"
#include "ui/touch/PassThroughView.h"

#include <memory>

namespace qm {

class OpenerLayout : public View {
public:
    static constexpr double kSideMargin = 16;
    static constexpr double kTopBarHeight = 44;
    static constexpr double kGap = 12;
    static constexpr double kInfoLineHeight = 16;
    static constexpr double kPromptLineHeight = 18;
    static constexpr int kPromptLines = 3;

    OpenerLayout();

    // The blurred backdrop; fades with the panel.
    const std::shared_ptr<BlurView> blurView;
    // Where the picture is laid out (its own coordinates hold the scroll view).
    const std::shared_ptr<View> previewView;
    // The panel of labels and buttons; takes touches only on its controls.
    const std::shared_ptr<PassThroughView> otherView;
    const std::shared_ptr<PassThroughView> topToolStack;
    const std::shared_ptr<RoundIconButton> closeB;
    const std::shared_ptr<RoundIconButton> saveB;
    const std::shared_ptr<RoundIconButton> copyB;
    // Under the picture: the info line, the prompt and the subclass's tool bar.
    const std::shared_ptr<PassThroughView> bottomPanel;
    const std::shared_ptr<Label> imageSizeText;
    const std::shared_ptr<Label> infoSeparator;
    const std::shared_ptr<Label> dataText;
    const std::shared_ptr<Label> keywordsText;

    // The height of the picture as fitted into previewView, so the info line sits under
    // it; 0 puts it under the whole area.
    void setPictureHeight(double height);

    // Where the top bar's lower edge and the bottom panel's upper edge rest, in own
    // coordinates, whatever the bars' offsets now.
    double restingTopBarBottom() const;
    double restingBottomPanelTop() const;

protected:
    void layoutSubviews() override;

    // Height of the tool bar at the bottom of the bottom panel (none here).
    virtual double toolBarHeight() const { return 0; }
    // How far the top bar is moved up and the bottom panel down from where they rest.
    virtual double topBarOffset() const { return 0; }
    virtual double bottomPanelOffset() const { return 0; }
    // Places the subclass's views; `toolBar` is the bar's rectangle inside bottomPanel.
    virtual void layoutTools(const Rect& toolBar) { (void)toolBar; }

    struct Frames {
        Rect topBar;
        Rect preview;
        double infoTop = 0;
        double panelBottom = 0;
    };
    // The resting frames for the current bounds and safe area.
    Frames restingFrames() const;

private:
    double pictureHeight_ = 0;
};

} // namespace qm
