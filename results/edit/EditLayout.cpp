/*
 * Builds the edit screen's views once and positions them on every layout pass from the safe area
 * and fixed constants. The constructor styles each control and fills the tool bar with three
 * EditToolItems in the order Move, Brush, Enhance, so their indices match kMoveTool, kBrushTool
 * and kEnhanceTool. It also takes enhanceB from the Enhance item's icon. layoutSubviews places the
 * top bar, the info line, the tool bar and the size pill first, then gives the gallery whatever
 * height remains between them.
 */
#include "results/edit/EditLayout.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"
#include "ui/touch/UIViewBiggerPoint.h"

#include <algorithm>

namespace qm {

namespace {

constexpr double kIconSide = 24;
constexpr double kSizeWidth = 128;
constexpr double kDotSide = 3;

// The icon ignores touches, so touches go to the button that holds it.
std::shared_ptr<ImageView> templateIcon(const char* name)
{
    auto icon = std::make_shared<ImageView>(iconNamed(name));
    icon->setRenderingMode(RenderingMode::Template);
    icon->setContentMode(ContentMode::AspectFit);
    icon->setTintColor(Color::white());
    icon->setUserInteractionEnabled(false);
    return icon;
}

} // namespace

// Accepts touches up to kTouchOutset points outside the button; the negative offsets passed to
// biggerPointInside express that enlargement.
bool EditIconButton::pointInside(Point point, const Event* event)
{
    return biggerPointInside(*this, {-kTouchOutset, -kTouchOutset}, point, event);
}

// Undo and redo share this look: a blurred disc, clipped round, whose content view holds the icon
// as its only subview. roundIcon relies on that layout.
std::shared_ptr<UIVisualBiggerPoint> EditLayout::makeRoundButton(const char* identifier, const char* icon)
{
    auto button = std::make_shared<UIVisualBiggerPoint>(BlurStyle::Regular);
    button->setRestorationIdentifier(identifier);
    button->inset = {-EditIconButton::kTouchOutset, -EditIconButton::kTouchOutset};
    button->layer().setCornerRadius(kRoundSide / 2);
    button->setClipsToBounds(true);
    button->contentView()->addSubview(templateIcon(icon));
    return button;
}

// Returns null when the content view is empty or its first subview is not an ImageView, so callers
// must check the result.
ImageView* EditLayout::roundIcon(const BlurView& button)
{
    const auto& children = button.contentView()->subviews();
    return children.empty() ? nullptr : dynamic_cast<ImageView*>(children.front().get());
}

// The round buttons are const members, so they are made in the initializer list rather than in the
// constructor body.
EditLayout::EditLayout() : undoB(makeRoundButton("undoB", "Undo")), redoB(makeRoundButton("redoB", "Redo"))
{
    setRestorationIdentifier("edit");
    setBackgroundColor(paletteColor("Black"));

    addSubview(gallery);

    closeB->setRestorationIdentifier("closeB");
    closeB->setImage(iconNamed("Close"));
    closeB->imageView()->setRenderingMode(RenderingMode::Template);
    closeB->setTintColor(Color::white());
    closeB->setBackgroundColor(paletteColor("Block 2"));
    closeB->layer().setCornerRadius(kRoundSide / 2);
    addSubview(closeB);
    addSubview(undoB);
    addSubview(redoB);

    doneB->setRestorationIdentifier("doneB");
    doneB->setTitle("Done");
    doneB->setTitleColor(Color::white());
    doneB->setFont(FontTable::shared().font("Gelion-SemiBold", 16));
    doneB->setCornerRadius(kRoundSide / 2);
    doneB->setGradientStart(paletteColor("Gradient_1"));
    doneB->setGradientEnd(paletteColor("Gradient_2"));
    doneB->gradient().setStartPoint({0, 0.5});
    doneB->gradient().setEndPoint({1, 0.5});
    addSubview(doneB);

    for (auto* label : {imageSizeText.get(), dataText.get()}) {
        label->setFont("Gelion-Medium", 12);
        label->setTextColor(paletteColor("Gray70"));
    }
    imageSizeText->setRestorationIdentifier("imageSizeText");
    imageSizeText->setTextAlignment(TextAlignment::Right);
    dataText->setRestorationIdentifier("dataText");
    dataText->setTextAlignment(TextAlignment::Left);
    infoDot->setBackgroundColor(paletteColor("Gray50"));
    infoDot->layer().setCornerRadius(kDotSide / 2);
    addSubview(imageSizeText);
    addSubview(infoDot);
    addSubview(dataText);

    toolBox->setBackgroundColor(paletteColor("Block"));
    toolBox->layer().setCornerRadius(16);
    toolBox->layer().setContinuousCorners(true);
    addSubview(toolBox);
    toolBar->setRestorationIdentifier("editTool");
    toolBar->setAxis(StackView::Axis::Horizontal);
    toolBar->setDistribution(StackView::Distribution::FillEqually);
    toolBar->setSpacing(kToolBarInset);
    toolBar->buttonClickColor = Color::clear();
    toolBar->buttonUnClickColor = Color::clear();
    toolBar->iconClickColor = Color::white();
    toolBar->iconUnClickColor = paletteColor("Gray70");
    struct Tool {
        const char* icon;
        const char* caption;
    };
    // The list order fixes each tool's index, which the "toolN" identifiers, the kMoveTool,
    // kBrushTool and kEnhanceTool constants and changeTool's 1 and 2 all depend on.
    const Tool toolList[] = {{"Upscale", "Move"}, {"Brush", "Brush"}, {"Sparkles", "Enhance"}};
    for (const Tool& t : toolList) {
        auto item = std::make_shared<EditToolItem>(t.icon, t.caption);
        // The identifier is built from the count before push_back, so the first item is "tool0".
        item->setRestorationIdentifier("tool" + std::to_string(tools.size()));
        tools.push_back(item);
        toolBar->addArrangedSubview(item);
    }
    // Requires the list above to hold at least kEnhanceTool + 1 items; the enhance menu anchors on
    // this icon.
    enhanceB = tools[kEnhanceTool]->icon;
    enhanceB->setRestorationIdentifier("enhanceB");
    toolBox->addSubview(toolBar);

    sizeB->setRestorationIdentifier("sizeB");
    sizeB->setImage(iconNamed("BrushSize"));
    sizeB->imageView()->setRenderingMode(RenderingMode::Template);
    sizeB->setTintColor(Color::white());
    sizeB->setImageTitleSpacing(6);
    sizeB->setTitleColor(Color::white());
    sizeB->setFont(FontTable::shared().font("Gelion-Medium", 14));
    sizeB->setBackgroundColor(paletteColor("Block 2"));
    sizeB->layer().setBorderWidth(1);
    sizeB->layer().setBorderColor(paletteColor("Stroke"));
    sizeB->layer().setCornerRadius(kSizeHeight / 2);
    // The size pill starts invisible and stays so until something raises its alpha.
    sizeB->setAlpha(0);
    addSubview(sizeB);
}

void EditLayout::layoutSubviews()
{
    const Rect b = bounds();
    const EdgeInsets safe = safeAreaInsets();
    const double top = safe.top + kBarGap;
    // The bottom edge keeps at least kSideMargin even without a safe-area inset. Example: for
    // 390×844 bounds with a safe top of 47 and a safe bottom of 34, top is 55, bottom is 810, left
    // is 16, right is 374 and mid is 195.
    const double bottom = b.height() - std::max(safe.bottom, kSideMargin);
    const double left = safe.left + kSideMargin;
    const double right = b.width() - safe.right - kSideMargin;
    const double mid = (left + right) / 2;

    closeB->setFrame({left, top, kRoundSide, kRoundSide});
    doneB->setFrame({right - kDoneWidth, top, kDoneWidth, kRoundSide});
    // Undo ends and redo starts kBarGap from the midline. With mid at 195, undo spans x 147 to 187
    // and redo spans 203 to 243.
    undoB->setFrame({mid - kBarGap - kRoundSide, top, kRoundSide, kRoundSide});
    redoB->setFrame({mid + kBarGap, top, kRoundSide, kRoundSide});
    for (auto* button : {undoB.get(), redoB.get()})
        if (auto* icon = roundIcon(*button))
            icon->setFrame({(kRoundSide - kIconSide) / 2, (kRoundSide - kIconSide) / 2, kIconSide, kIconSide});

    const double infoY = top + kRoundSide + kBarGap;
    // Each label gets half the inner width less the gap, clamped at zero for narrow bounds; 171
    // points in the example. The size text sits right-aligned to the left of the dot, and the data
    // text sits left-aligned to its right.
    const double half = std::max(0.0, (right - left) / 2 - kBarGap);
    imageSizeText->setFrame({mid - kBarGap - half, infoY, half, kInfoHeight});
    infoDot->setFrame({mid - kDotSide / 2, infoY + (kInfoHeight - kDotSide) / 2, kDotSide, kDotSide});
    dataText->setFrame({mid + kBarGap, infoY, half, kInfoHeight});

    // With bottom at 810, the tool bar starts at 746. The size pill sits above it at 746 − 12 − 36
    // = 698, at most 128 points wide and centred on mid.
    const double barTop = bottom - kToolBarHeight;
    toolBox->setFrame({left, barTop, right - left, kToolBarHeight});
    toolBar->setFrame(toolBox->bounds().insetBy(kToolBarInset, kToolBarInset));
    const double sizeWidth = std::min(kSizeWidth, right - left);
    sizeB->setFrame({mid - sizeWidth / 2, barTop - kSizeGap - kSizeHeight, sizeWidth, kSizeHeight});

    // The picture area runs from under the info line to the tool bar; its margins keep the
    // picture clear of the size pill. A zoomed picture stays inside it.
    const double galleryTop = infoY + kInfoHeight + kBarGap / 2;
    // The gallery spans the full width between the safe insets, because EditGallery applies its
    // own side margins. In the example infoY is 103 and galleryTop is 123, so the height is 746 −
    // 4 − 123 = 619, clamped at zero if the bars meet.
    gallery->setFrame({safe.left, galleryTop, b.width() - safe.left - safe.right,
                       std::max(0.0, barTop - kBarGap / 2 - galleryTop)});
}

} // namespace qm
