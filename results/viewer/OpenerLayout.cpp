/*
 * Builds the viewer's root view tree and lays it out from one set of resting frames. The
 * constructor creates the blurred backdrop with its darkening layer, the preview area and the
 * pass-through panel that holds the top bar's buttons and the labels under the picture.
 * restingFrames works out, from the bounds and safe area, where the top bar, preview and info
 * block sit, and layoutSubviews applies those frames, shifted by the subclass's bar offsets.
 * setPictureHeight feeds the fitted picture height back in so the info line follows the picture,
 * and asks for a new layout only when the height changes.
 */
#include "results/viewer/OpenerLayout.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {
namespace {

// The info line's labels (size, separator, bytes) share this font and grey; the prompt label is
// styled on its own in the constructor.
std::shared_ptr<Label> infoLabel(std::string text)
{
    auto label = std::make_shared<Label>();
    label->setText(std::move(text));
    label->setFont(FontTable::shared().font("Gelion-Medium", 12));
    label->setTextColor(paletteColor("Gray70"));
    return label;
}

} // namespace

OpenerLayout::OpenerLayout()
    : blurView(std::make_shared<BlurView>(BlurStyle::Regular)),
      previewView(std::make_shared<View>()),
      otherView(std::make_shared<PassThroughView>()),
      topToolStack(std::make_shared<PassThroughView>()),
      closeB(std::make_shared<RoundIconButton>("Close")),
      saveB(std::make_shared<RoundIconButton>("Download")),
      copyB(std::make_shared<RoundIconButton>("Copy")),
      bottomPanel(std::make_shared<PassThroughView>()),
      imageSizeText(infoLabel("0x0")),
      infoSeparator(infoLabel("·")),
      dataText(infoLabel("")),
      keywordsText(std::make_shared<Label>())
{
    setBackgroundColor(paletteColor("Black"));
    closeB->setRestorationIdentifier("closeB");
    saveB->setRestorationIdentifier("saveB");
    copyB->setRestorationIdentifier("copyB");
    imageSizeText->setRestorationIdentifier("imageSizeText");
    dataText->setRestorationIdentifier("dataText");
    keywordsText->setRestorationIdentifier("keywordsText");

    keywordsText->setFont(FontTable::shared().font("Gelion Regular", 13));
    keywordsText->setTextColor(paletteColor("Label"));
    keywordsText->setTextAlignment(TextAlignment::Center);
    // The prompt is capped at kPromptLines lines, and restingFrames reserves exactly that many
    // line heights for it.
    keywordsText->setNumberOfLines(kPromptLines);
    // Clear rather than none: the press flash needs a colour to start from.
    keywordsText->setBackgroundColor(Color::clear());
    keywordsText->layer().setCornerRadius(8);

    // The backdrop is darkened so the texts over it stay readable on any picture.
    auto dim = std::make_shared<View>();
    dim->setBackgroundColor(paletteColor("Overlay"));
    blurView->contentView()->addSubview(dim);
    addSubview(blurView);
    addSubview(previewView);
    addSubview(otherView);
    otherView->addSubview(topToolStack);
    topToolStack->addSubview(closeB);
    topToolStack->addSubview(saveB);
    topToolStack->addSubview(copyB);
    otherView->addSubview(bottomPanel);
    for (const auto& label : {imageSizeText, infoSeparator, dataText, keywordsText})
        bottomPanel->addSubview(label);
}

void OpenerLayout::setPictureHeight(double height)
{
    // Skipping an unchanged height avoids a layout pass for each repeated call with the same
    // value.
    if (height == pictureHeight_)
        return;
    pictureHeight_ = height;
    setNeedsLayout();
}

OpenerLayout::Frames OpenerLayout::restingFrames() const
{
    const Rect b = bounds();
    const EdgeInsets safe = safeAreaInsets();
    Frames f;
    // With bounds 390x844, safe top 47, safe bottom 34 and no tools: the top bar spans y 55 to 99,
    // previewTop is 111, panelBottom is 798, infoBlock is 16+4+54 = 74, and previewBottom is
    // 798-74-12 = 712, so the preview is 601 high.
    f.topBar = {kSideMargin, safe.top + 8, b.width() - 2 * kSideMargin, kTopBarHeight};
    f.panelBottom = b.height() - safe.bottom - kGap;
    double tools = toolBarHeight();
    double infoBlock = kInfoLineHeight + 4 + kPromptLines * kPromptLineHeight;
    double previewTop = f.topBar.maxY() + kGap;
    // A tool bar, when present, takes its own height plus two gaps from the preview as well.
    double previewBottom = f.panelBottom - (tools > 0 ? tools + 2 * kGap : 0) - infoBlock - kGap;
    // The height is clamped at 0, so a very short window gives an empty preview instead of a
    // negative height.
    f.preview = {kSideMargin, previewTop, b.width() - 2 * kSideMargin, std::max(0.0, previewBottom - previewTop)};
    f.infoTop = f.preview.maxY() + kGap;
    // Only a picture shorter than the area moves the info line up. In the example above, a
    // 300-high picture gives midY 411.5, so infoTop is 411.5+150+12 = 573.5 instead of 724.
    if (pictureHeight_ > 0 && pictureHeight_ < f.preview.height())
        f.infoTop = f.preview.midY() + pictureHeight_ / 2 + kGap;
    return f;
}

// Both edges come from the resting frames, so topBarOffset and bottomPanelOffset never change
// them.
double OpenerLayout::restingTopBarBottom() const { return restingFrames().topBar.maxY(); }

double OpenerLayout::restingBottomPanelTop() const { return restingFrames().infoTop; }

void OpenerLayout::layoutSubviews()
{
    const Rect b = bounds();
    const Frames f = restingFrames();
    blurView->setFrame(b);
    // Each view held in the blur's content (here the dim layer) fills the whole bounds.
    for (const auto& held : blurView->contentView()->subviews())
        held->setFrame(b);
    otherView->setFrame(b);
    // The preview may be scaled while a picture is coming: place it by bounds and centre.
    previewView->setBounds({0, 0, f.preview.width(), f.preview.height()});
    previewView->setCenter(f.preview.center());

    // The top bar is moved up by topBarOffset, while restingFrames keeps reporting the unshifted
    // frame.
    Rect top = f.topBar.offsetBy(0, -topBarOffset());
    topToolStack->setFrame(top);
    // Buttons are centred vertically in the bar: close sits at the left edge, copy at the right
    // edge, and save one button width plus 8 points left of copy.
    double buttonY = (kTopBarHeight - RoundIconButton::kSide) / 2, side = RoundIconButton::kSide;
    closeB->setFrame({0, buttonY, side, side});
    copyB->setFrame({top.width() - side, buttonY, side, side});
    saveB->setFrame({top.width() - 2 * side - 8, buttonY, side, side});

    // The panel runs from infoTop to panelBottom and is moved down by bottomPanelOffset; the views
    // placed below use the panel's own coordinates.
    double panelHeight = std::max(0.0, f.panelBottom - f.infoTop);
    bottomPanel->setFrame({0, f.infoTop + bottomPanelOffset(), b.width(), panelHeight});
    double width = b.width() - 2 * kSideMargin;
    Size sizeText = imageSizeText->sizeThatFits({0, 0}), dot = infoSeparator->sizeThatFits({0, 0}),
         data = dataText->sizeThatFits({0, 0});
    // Without byte text the separator is hidden and the line is just the size, centred on its own.
    bool hasData = !dataText->text().empty();
    infoSeparator->setHidden(!hasData);
    double lineWidth = sizeText.width + (hasData ? dot.width + data.width + 12 : 0);
    double x = std::max(kSideMargin, b.midX() - lineWidth / 2);
    imageSizeText->setFrame({x, 0, sizeText.width, kInfoLineHeight});
    infoSeparator->setFrame({x + sizeText.width + 6, 0, dot.width, kInfoLineHeight});
    dataText->setFrame({x + sizeText.width + dot.width + 12, 0, data.width, kInfoLineHeight});
    // The prompt gets the height its text needs at full width, but never more than three line
    // heights (54).
    double promptHeight = std::min(keywordsText->sizeThatFits({width, 0}).height, kPromptLines * kPromptLineHeight);
    keywordsText->setFrame({kSideMargin, kInfoLineHeight + 4, width, promptHeight});

    double tools = toolBarHeight();
    // The tool bar fills the bottom of the panel across the inner width.
    if (tools > 0)
        layoutTools({kSideMargin, panelHeight - tools, width, tools});
}

} // namespace qm
