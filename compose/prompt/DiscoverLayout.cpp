/*
 * Builds the prompt screen's view tree and lays it out by hand. At the top is a header with the
 * title and the settings button. Below it, a clipping pages area holds a two-page strip: the
 * samples grid, and the history grid with its search field and empty state. The prompt panel is
 * laid over that strip. layoutSubviews sizes the header and the strip, then calls layoutPanel to
 * stack the prompt box, the options row, the keyword chips, the Advanced/Styles/Create row and the
 * page tabs. It places the panel from constraintBottom and calls panelHeightChanged when the
 * panel's height changes. indicatorLineMargin shifts the gradient line under the tabs.
 */
#include "compose/prompt/DiscoverLayout.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"
#include "platform/layers/GradientLayer.h"
#include "ui/grid/ImageCollectionLayout.h"

#include <algorithm>

namespace qm {

namespace {

constexpr double kBoxPadding = 14;
constexpr double kOptionsHeight = 40;
constexpr double kGap = 12;
constexpr double kCreateMinWidth = 88;

std::shared_ptr<ImageCollection> makeGrid(double labelHeight)
{
    auto grid = std::make_shared<ImageCollection>();
    // The grid's layout is used as an ImageCollectionLayout to set the masonry paddings.
    auto& masonry = static_cast<ImageCollectionLayout&>(grid->layout());
    // Card width w + 48 (the height formula's own), so pictures keep their shape.
    masonry.contentPadding = {12, 24};
    masonry.cellsPadding = {8, 8};
    // Label height is set per grid: samples use 32 and history uses 60.
    grid->labelHeight = labelHeight;
    grid->numberOfLabelLines = 2;
    grid->labelLineSpacing = 2;
    grid->setBackgroundColor(paletteColor("Black"));
    // Bouncing lets even a short grid scroll, and scrolling is what moves the panel.
    grid->alwaysBounceVertical = true;
    return grid;
}

// Builds a tab item holding a single label; TabStack stretches the label over the item.
std::shared_ptr<View> pageTab(const std::string& title, const std::string& identifier)
{
    auto item = std::make_shared<View>();
    auto label = std::make_shared<Label>();
    label->setText(title);
    label->setFont(FontTable::shared().font("Gelion-Medium", 16));
    label->setTextAlignment(TextAlignment::Center);
    label->setUserInteractionEnabled(false);
    item->addSubview(label);
    item->setRestorationIdentifier(identifier);
    return item;
}

// An item's label fills it.
class TabStack : public UIStackViewHighlight {
protected:
    // After the stack places its items, each item's first subview, the label, is made to fill it.
    void layoutSubviews() override
    {
        UIStackViewHighlight::layoutSubviews();
        for (const auto& item : arrangedSubviews())
            if (!item->subviews().empty())
                item->subviews().front()->setFrame(item->bounds());
    }
};

class IndicatorLine : public View {
public:
    // A horizontal gradient; the 1.5 corner radius on the 3-point-high line rounds its ends.
    IndicatorLine() : gradient_(std::make_shared<GradientLayer>())
    {
        gradient_->setColors({paletteColor("Gradient_1"), paletteColor("Gradient_2")});
        gradient_->setStartPoint({0, 0.5});
        gradient_->setEndPoint({1, 0.5});
        layer().addSublayer(gradient_);
        layer().setCornerRadius(1.5);
        setClipsToBounds(true);
    }

protected:
    // The gradient layer follows the view's bounds.
    void layoutSubviews() override { gradient_->setFrame(bounds()); }

private:
    std::shared_ptr<GradientLayer> gradient_;
};

// The icon is added first and the text second; layoutSubviews relies on that order when it places
// subviews 0 and 1.
std::shared_ptr<View> emptyHistory()
{
    auto box = std::make_shared<View>();
    auto icon = std::make_shared<ImageView>(Icons::shared().named("History", {40, 40}, 2));
    icon->setRenderingMode(RenderingMode::Template);
    icon->setTintColor(paletteColor("Gray50"));
    icon->setContentMode(ContentMode::AspectFit);
    auto text = std::make_shared<Label>();
    text->setText("Pictures you keep appear here");
    text->setFont(FontTable::shared().font("Gelion-Medium", 16));
    text->setTextColor(paletteColor("Gray70"));
    text->setTextAlignment(TextAlignment::Center);
    text->setNumberOfLines(0);
    box->addSubview(icon);
    box->addSubview(text);
    // Takes no touches, so scrolls and taps reach the history grid.
    box->setUserInteractionEnabled(false);
    box->setRestorationIdentifier("historyEmpty");
    return box;
}

} // namespace

DiscoverLayout::DiscoverLayout()
    : header(std::make_shared<View>()), titleLabel(std::make_shared<Label>()), settingsB(makeIconButton("Settings", "settingsB")),
      pagesArea(std::make_shared<View>()), viewPages(std::make_shared<UIStackViewSegmentPage>()),
      discoverCol(makeGrid(32)), historyCol(makeGrid(60)), historyEmpty(emptyHistory()),
      promptView(std::make_shared<View>()), promptFrame(std::make_shared<View>()),
      promptBox(std::make_shared<PromptBox>()), options(std::make_shared<StackView>()),
      wordsCount(std::make_shared<Label>()), clearWordsB(makeIconButton("Trash", "clearWordsB")),
      ideasB(makeIconButton("Dice", "ideasB")), keywordsCol(std::make_shared<TextCollection>()),
      advancedB(makePillButton("Advanced", "Adjust", "advancedB")),
      styleB(makePillButton("Styles", "Palette", "styleB")), createB(std::make_shared<PrimaryPill>("Create")),
      pageTabs(std::make_shared<TabStack>()), indicatorLine(std::make_shared<IndicatorLine>())
{
    setRestorationIdentifier("discover");
    setBackgroundColor(paletteColor("Black"));

    titleLabel->setText("Quillmere");
    titleLabel->setFont(FontTable::shared().font("Gelion-SemiBold", 20));
    titleLabel->setTextColor(Color::white());

    // Pages: a strip two pages wide in a clipping area.
    pagesArea->setClipsToBounds(true);
    // With two equal pages and a strip two widths wide, each page is exactly one width.
    viewPages->setDistribution(StackView::Distribution::FillEqually);
    viewPages->setRestorationIdentifier("viewPages");
    auto page0 = std::make_shared<View>();
    auto page1 = std::make_shared<View>();
    discoverCol->setRestorationIdentifier("discoverCol");
    historyCol->setRestorationIdentifier("historyCol");
    page0->addSubview(discoverCol);
    page1->addSubview(historyCol);
    page1->addSubview(historyEmpty);
    historySearch->setRestorationIdentifier("historySearch");
    historySearch->setPlaceholder("Search: words, seed:42, size:512x512");
    historySearch->setFont(FontTable::shared().font("Gelion-Medium", 15));
    historySearch->setTextColor(paletteColor("White"));
    historySearch->setPlaceholderColor(paletteColor("Gray50"));
    historySearch->setBackgroundColor(paletteColor("Block 2"));
    historySearch->layer().setCornerRadius(12);
    historySearch->layer().setContinuousCorners(true);
    historySearch->layer().setBorderWidth(1);
    historySearch->layer().setBorderColor(paletteColor("Stroke"));
    historySearch->setTextInsets({0, 14, 0, 14});
    // The search field lives in the history grid's content, so it scrolls with the rows.
    historyCol->addSubview(historySearch);
    viewPages->addArrangedSubview(page0);
    viewPages->addArrangedSubview(page1);
    pagesArea->addSubview(viewPages);

    // The prompt panel.
    promptView->setBackgroundColor(paletteColor("Black"));
    promptView->setRestorationIdentifier("promptView");
    promptFrame->setBackgroundColor(paletteColor("Block"));
    promptFrame->layer().setCornerRadius(16);
    promptFrame->layer().setContinuousCorners(true);
    promptFrame->addSubview(promptBox);

    wordsCount->setRestorationIdentifier("wordsCount");
    wordsCount->setFont(FontTable::shared().font("Gelion-Medium", 12));
    wordsCount->setTextColor(paletteColor("Gray50"));
    options->setSpacing(8);
    // wordsCount takes what the two 40-point buttons and their 8-point gaps leave: options 300
    // wide gives 204. Every other view is 40x40.
    options->measure = [this](const View& v) -> Size {
        if (&v == wordsCount.get())
            return {std::max(0.0, options->bounds().width() - 2 * (kOptionsHeight + 8)), kOptionsHeight};
        return {kOptionsHeight, kOptionsHeight};
    };
    // This order (count, clear, dice) is the one the screen relies on when it picks the buttons by
    // index.
    options->addArrangedSubview(wordsCount);
    options->addArrangedSubview(clearWordsB);
    options->addArrangedSubview(ideasB);
    promptFrame->addSubview(options);
    promptView->addSubview(promptFrame);

    keywordsCol->setRestorationIdentifier("keywordsCol");
    // The chips are 4 points shorter than the row layoutPanel gives them.
    keywordsCol->setHeight(kChipsHeight - 4);
    keywordsCol->setInsetTL({kMargin, 0});
    keywordsCol->setInsetRB({kMargin, 0});
    keywordsCol->setItemColorNegative(Color::clear());
    keywordsCol->setStrokeColorPositive(paletteColor("Stroke"));
    keywordsCol->setStrokeColorNegative(paletteColor("Stroke"));
    keywordsCol->setStrokeWidth(1);
    keywordsCol->setTintColorPositive(paletteColor("Gray70"));
    keywordsCol->setTintColorNegative(paletteColor("Gray70"));
    promptView->addSubview(keywordsCol);

    createB->setRestorationIdentifier("createB");
    promptView->addSubview(advancedB);
    promptView->addSubview(styleB);
    promptView->addSubview(createB);

    pageTabs->setRestorationIdentifier("discoverPages");
    pageTabs->setDistribution(StackView::Distribution::FillEqually);
    pageTabs->buttonClickColor = Color::clear();
    pageTabs->buttonUnClickColor = Color::clear();
    pageTabs->iconClickColor = Color::white();
    pageTabs->iconUnClickColor = paletteColor("Gray50");
    pageTabs->addArrangedSubview(pageTab("Discover", "page0"));
    pageTabs->addArrangedSubview(pageTab("History", "page1"));
    promptView->addSubview(pageTabs);
    promptView->addSubview(indicatorLine);
    // The panel is added after the strip, so it draws over the grids and clips with the pages
    // area.
    pagesArea->addSubview(promptView);

    addSubview(pagesArea);
    // The header goes over the panel when the panel rides up under it.
    header->setBackgroundColor(paletteColor("Black"));
    header->setRestorationIdentifier("header");
    header->addSubview(titleLabel);
    header->addSubview(settingsB);
    // The header is added last, so it covers the panel when the panel rides up under it.
    addSubview(header);
}

void DiscoverLayout::layoutPanel(double width)
{
    const double inner = width - 2 * kMargin;
    const double textWidth = inner - 2 * kBoxPadding;
    // The prompt box is as tall as its text needs at this width.
    const double textHeight = promptBox->fitHeight(textWidth);
    promptBox->setFrame({kBoxPadding, 12, textWidth, textHeight});
    options->setFrame({kBoxPadding, promptBox->frame().maxY() + 6, textWidth, kOptionsHeight});
    // The rounded frame ends 10 points below the options row.
    promptFrame->setFrame({kMargin, 8, inner, options->frame().maxY() + 10});

    keywordsCol->setFrame({0, promptFrame->frame().maxY() + kGap, width, kChipsHeight});

    const double rowY = keywordsCol->frame().maxY() + kGap;
    double advancedWidth = pillWidth(*advancedB), styleWidth = pillWidth(*styleB);
    // Narrow windows: the secondary pills give way before Create does.
    const double spare = inner - 2 * 8 - advancedWidth - styleWidth - kCreateMinWidth;
    if (spare < 0) {
        advancedWidth += spare / 2;
        styleWidth += spare / 2;
    }
    // The 40-point secondary pills start 6 below the row top; Create starts at the row top with
    // PrimaryPill::kHeight.
    advancedB->setFrame({kMargin, rowY + 6, advancedWidth, 40});
    styleB->setFrame({advancedB->frame().maxX() + 8, rowY + 6, styleWidth, 40});
    const double createX = styleB->frame().maxX() + 8;
    // Create takes everything to the right margin.
    createB->setFrame({createX, rowY, kMargin + inner - createX, PrimaryPill::kHeight});

    pageTabs->setFrame({0, rowY + PrimaryPill::kHeight + kGap, width, kTabsHeight});
    const double half = width / 2;
    // The line is half the width less 64, never under 24: width 390 gives 131, centred in the
    // first half at margin 0.
    const double lineWidth = std::max(24.0, half - 2 * 32);
    indicatorLine->setFrame({indicatorLineMargin + (half - lineWidth) / 2, pageTabs->frame().maxY() - 3, lineWidth, 3});
    // The panel ends at the bottom of the tabs; the indicator line overlaps their last 3 points.
    panelHeight_ = pageTabs->frame().maxY();
}

void DiscoverLayout::layoutSubviews()
{
    UIViewPointDetect::layoutSubviews();
    const Rect b = bounds();
    const EdgeInsets safe = safeAreaInsets();
    const double width = b.width();

    header->setFrame({0, 0, width, safe.top + kHeaderHeight});
    titleLabel->setFrame({kMargin, safe.top, width - 2 * kMargin - 48, kHeaderHeight});
    settingsB->setFrame({width - kMargin - 40, safe.top + (kHeaderHeight - 40) / 2, 40, 40});

    const double top = header->frame().maxY();
    // The pages area fills everything under the header, and its height never goes negative.
    pagesArea->setFrame({0, top, width, std::max(0.0, b.height() - top)});
    const double pagesHeight = pagesArea->bounds().height();
    viewPages->setFrame({0, 0, 2 * width, pagesHeight});
    // Each page is one width of the strip; its grid fills it.
    discoverCol->setFrame({0, 0, width, pagesHeight});
    historyCol->setFrame({0, 0, width, pagesHeight});

    const double before = panelHeight_;
    layoutPanel(width);
    // The panel's bottom sits constraintBottom above the bottom of the pages area; at 0 it rests
    // on that bottom.
    promptView->setFrame({0, pagesHeight - constraintBottom - panelHeight_, width, panelHeight_});
    // The callback fires only on a change, so a steady layout does not recompute the insets each
    // pass.
    if (panelHeight_ != before && panelHeightChanged)
        panelHeightChanged();

    // In the grid's content, just above its first row.
    historySearch->setFrame({kMargin, -kSearchRowHeight + 4, width - 2 * kMargin, kSearchRowHeight - 12});

    // The empty state starts 24 below the history grid's top inset.
    const double emptyTop = historyCol->topInset() + 24;
    historyEmpty->setFrame({kMargin, emptyTop, width - 2 * kMargin, 96});
    // The children are placed only when the icon-and-text pair from emptyHistory is present.
    if (historyEmpty->subviews().size() == 2) {
        historyEmpty->subviews()[0]->setFrame({(width - 2 * kMargin) / 2 - 20, 0, 40, 40});
        historyEmpty->subviews()[1]->setFrame({0, 52, width - 2 * kMargin, 44});
    }
}

} // namespace qm
