/*
 * Builds and positions the advanced settings' view tree for DiscoverAdvancedLayout. The
 * constructor creates every subview once, styles it and nests it: the bar controls go in the bar;
 * the prompt box, word count and two buttons go inside the prompt frame; the pills, chip rows and
 * option stack go inside viewToScroll, the scroll view's only child. layoutSubviews places the
 * bar, the Continue button and the scroll view from the bounds and safe-area insets, then calls
 * layoutForm. layoutForm stacks the form top to bottom and sets the scroll content size from where
 * the last row ends. The prompt box is re-measured on each pass, so the form follows the height of
 * its text.
 */
#include "compose/advanced/DiscoverAdvancedLayout.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

namespace {

// Inner padding between the prompt frame's edges and the prompt box, its buttons and the word
// count.
constexpr double kBoxPadding = 14;
constexpr double kButtonSide = 40;
constexpr double kGap = 12;
constexpr double kRowGap = 8;
constexpr double kSwitchWidth = 51, kSwitchHeight = 31;

// Builds one keyword chip row with the shared outline and tint colours; `identifier` becomes its
// restoration identifier.
std::shared_ptr<TextCollection> chipRow(const std::string& identifier)
{
    auto chips = std::make_shared<TextCollection>();
    chips->setRestorationIdentifier(identifier);
    chips->setHeight(DiscoverAdvancedLayout::kChipsHeight - 4);
    // The side margins are given as insets, not frame offsets: layoutForm gives each chip row the
    // full screen width, and these insets carry the kMargin spacing.
    chips->setInsetTL({DiscoverAdvancedLayout::kMargin, 0});
    chips->setInsetRB({DiscoverAdvancedLayout::kMargin, 0});
    chips->setItemColorNegative(Color::clear());
    chips->setStrokeColorPositive(paletteColor("Stroke"));
    chips->setStrokeColorNegative(paletteColor("Stroke"));
    chips->setStrokeWidth(1);
    chips->setTintColorPositive(paletteColor("Gray70"));
    chips->setTintColorNegative(paletteColor("Gray70"));
    return chips;
}

} // namespace

// Members are built in declaration order in the initializer list; the body only styles and nests
// them, and apart from the switch's size it leaves placement to layoutSubviews.
DiscoverAdvancedLayout::DiscoverAdvancedLayout()
    : bar(std::make_shared<View>()), backB(makeIconButton("Back", "backB")), titleLabel(std::make_shared<Label>()),
      guidesB(makeIconButton("Question", "guidesB")), scrollV(std::make_shared<ScrollView>()),
      viewToScroll(std::make_shared<View>()), promptFrame(std::make_shared<View>()),
      promptBox(std::make_shared<PromptBox>()), wordsCount(std::make_shared<Label>()),
      clearWordsB(makeIconButton("Trash", "clearWordsB")), ideasB(makeIconButton("Dice", "ideasB")),
      styleB(makePillButton("Styles", "Palette", "styleB")), colorsB(makePillButton("Colours", "Sparkles", "colorsB")),
      keywords_1(chipRow("keywords_1")), keywords_2(chipRow("keywords_2")), keywords_3(chipRow("keywords_3")),
      options(std::make_shared<StackView>()),
      promptStrengthRow(std::make_shared<OptionRow>("Prompt strength", "promptStrengthRow")),
      stepsRow(std::make_shared<OptionRow>("Steps", "stepsRow")),
      samplerRow(std::make_shared<OptionRow>("Sampler", "samplerRow")),
      sizeRow(std::make_shared<OptionRow>("Size", "sizeRow")),
      uploadRow(std::make_shared<OptionRow>("Input picture", "uploadRow", true)), seedRow(std::make_shared<View>()),
      seedNumber(std::make_shared<TextField>()), seedSwitch(std::make_shared<SwitchGradient>()),
      seedSwitchCaption(std::make_shared<Label>()), continueB(std::make_shared<PrimaryPill>("Continue")),
      seedBox_(std::make_shared<BoxGradient>()), seedTitle_(std::make_shared<Label>())
{
    setRestorationIdentifier("advanced");
    setBackgroundColor(paletteColor("Black"));

    titleLabel->setText("Advanced");
    titleLabel->setFont(FontTable::shared().font("Gelion-SemiBold", 20));
    titleLabel->setTextColor(Color::white());
    titleLabel->setTextAlignment(TextAlignment::Center);

    scrollV->setRestorationIdentifier("scrollV");
    scrollV->alwaysBounceVertical = true;
    scrollV->showsHorizontalScrollIndicator = false;
    // viewToScroll is the scroll view's single child; layoutForm gives it and the content size the
    // same height.
    scrollV->addSubview(viewToScroll);

    promptFrame->setBackgroundColor(paletteColor("Block"));
    promptFrame->layer().setCornerRadius(16);
    promptFrame->layer().setContinuousCorners(true);
    promptFrame->addSubview(promptBox);
    wordsCount->setRestorationIdentifier("wordsCount");
    wordsCount->setFont(FontTable::shared().font("Gelion-Medium", 12));
    wordsCount->setTextColor(paletteColor("Gray50"));
    promptFrame->addSubview(wordsCount);
    promptFrame->addSubview(clearWordsB);
    promptFrame->addSubview(ideasB);
    viewToScroll->addSubview(promptFrame);
    viewToScroll->addSubview(styleB);
    viewToScroll->addSubview(colorsB);
    viewToScroll->addSubview(keywords_1);
    viewToScroll->addSubview(keywords_2);
    viewToScroll->addSubview(keywords_3);

    // The seed row: its frame, "Seed", the field and the "Random" switch.
    seedBox_->setIsStroke(true);
    seedBox_->setStrokeW(1);
    seedBox_->setCornerR(16);
    seedBox_->setFirstColor(paletteColor("Stroke"));
    seedBox_->setSecondColor(paletteColor("Stroke"));
    // The seed outline is drawing only and takes no touches, like OptionRow's box.
    seedBox_->setUserInteractionEnabled(false);
    seedRow->addSubview(seedBox_);
    seedTitle_->setText("Seed");
    seedTitle_->setFont(FontTable::shared().font("Gelion-Medium", 16));
    seedTitle_->setTextColor(Color::white());
    seedRow->addSubview(seedTitle_);
    seedNumber->setRestorationIdentifier("seedNumber");
    seedNumber->setFont(FontTable::shared().font("Gelion-Medium", 16));
    seedNumber->setPlaceholder("Random");
    seedNumber->setPlaceholderColor(paletteColor("Gray50"));
    seedNumber->setTintColor(Color::white());
    seedNumber->setBackgroundColor(paletteColor("Block 2"));
    seedNumber->layer().setCornerRadius(8);
    seedNumber->setTextInsets({0, 10, 0, 10});
    seedRow->addSubview(seedNumber);
    seedSwitch->setRestorationIdentifier("seedSwitch");
    seedSwitch->setFrame({0, 0, kSwitchWidth, kSwitchHeight});
    seedSwitch->setColor_1(paletteColor("Gradient_1"));
    seedSwitch->setColor_2(paletteColor("Gradient_2"));
    seedSwitch->setBackgroundColor(paletteColor("Gray15"));
    seedRow->addSubview(seedSwitch);
    seedSwitchCaption->setText("Random");
    seedSwitchCaption->setFont(FontTable::shared().font("Gelion-Medium", 12));
    seedSwitchCaption->setTextColor(paletteColor("Gray70"));
    seedSwitchCaption->setTextAlignment(TextAlignment::Center);
    seedRow->addSubview(seedSwitchCaption);
    seedRow->setRestorationIdentifier("seedRow");

    options->setAxis(StackView::Axis::Vertical);
    options->setSpacing(kRowGap);
    options->setRestorationIdentifier("options");
    // The list order is the rows' top-to-bottom order. layoutForm sizes the stack for exactly six
    // rows and five gaps, so adding or removing a row here means changing that count too.
    for (const auto& row : std::initializer_list<std::shared_ptr<View>>{promptStrengthRow, stepsRow, samplerRow,
                                                                        sizeRow, uploadRow, seedRow}) {
        options->addArrangedSubview(row);
        options->setPreferredSize(row.get(), {0, OptionRow::kHeight});
    }
    viewToScroll->addSubview(options);

    // The order of adding sets the stacking: the bar goes in last, so it is drawn above the scroll
    // view and Continue.
    addSubview(scrollV);
    continueB->setRestorationIdentifier("continueB");
    addSubview(continueB);
    bar->setBackgroundColor(paletteColor("Black"));
    bar->setRestorationIdentifier("bar");
    bar->addSubview(backB);
    bar->addSubview(titleLabel);
    bar->addSubview(guidesB);
    addSubview(bar);
}

// Lays out the scrolling form in viewToScroll's coordinates for a screen `width`, top to bottom,
// placing each block from the bottom edge of the one before.
void DiscoverAdvancedLayout::layoutForm(double width)
{
    const double inner = width - 2 * kMargin;
    const double textWidth = inner - 2 * kBoxPadding;
    const double textHeight = promptBox->fitHeight(textWidth);
    // Worked example, width 390: inner is 358 and textWidth 330. With a measured text height of
    // 60, the box spans y 12 to 72 and the button row starts at rowY 78.
    promptBox->setFrame({kBoxPadding, 12, textWidth, textHeight});
    const double rowY = promptBox->frame().maxY() + 6;
    // ideasB sits flush with the text's right edge (x 304 in the example) and clearWordsB 8 to its
    // left (x 256). The word count fills the rest, 234 wide, clamped at 0 when the buttons leave
    // no room.
    ideasB->setFrame({kBoxPadding + textWidth - kButtonSide, rowY, kButtonSide, kButtonSide});
    clearWordsB->setFrame({ideasB->frame().minX() - 8 - kButtonSide, rowY, kButtonSide, kButtonSide});
    wordsCount->setFrame({kBoxPadding, rowY, std::max(0.0, clearWordsB->frame().minX() - 8 - kBoxPadding), kButtonSide});
    // The frame wraps the button row plus 10 below: 78 + 40 + 10 = 128, so with its top at 8 it
    // ends at 136.
    promptFrame->setFrame({kMargin, 8, inner, rowY + kButtonSide + 10});

    const double pillsY = promptFrame->frame().maxY() + kGap;
    // Both pills get the wider one's natural width, capped so two of them plus the 8-point gap fit
    // in inner: (358 - 8) / 2 = 175 at most.
    const double pillWidthEach = std::min((inner - 8) / 2, std::max(pillWidth(*styleB), pillWidth(*colorsB)));
    styleB->setFrame({kMargin, pillsY, pillWidthEach, kButtonSide});
    colorsB->setFrame({styleB->frame().maxX() + 8, pillsY, pillWidthEach, kButtonSide});

    double y = styleB->frame().maxY() + kGap;
    // Chip rows span the full width with no margin, since their insets hold the kMargin. In the
    // example the pills end at 188, so the rows start at 200, 244 and 288.
    for (const auto& chips : {keywords_1, keywords_2, keywords_3}) {
        chips->setFrame({0, y, width, kChipsHeight});
        y += kChipsHeight + kRowGap;
    }
    // The loop leaves a trailing kRowGap after the third row. This swaps it for kGap, so the
    // options start 12 below the last chip row: 332 + 4 = 336.
    y += kGap - kRowGap;
    // Six rows of 56 and five gaps of kRowGap, matching the stack's spacing: 336 + 40 = 376.
    const double rows = 6 * OptionRow::kHeight + 5 * kRowGap;
    options->setFrame({kMargin, y, inner, rows});

    // The seed row's parts.
    const Rect seed = {0, 0, inner, OptionRow::kHeight};
    // The seed parts are placed in the seed row's own coordinates, sized for a row as wide as the
    // stack (inner) and OptionRow::kHeight tall.
    seedBox_->setFrame(seed);
    // With inner at 358, the switch sits at x 291, 16 in from the right edge and 6 from the top,
    // and ends at y 37.
    const double switchX = seed.maxX() - 16 - kSwitchWidth;
    seedSwitch->setFrame({switchX, 6, kSwitchWidth, kSwitchHeight});
    // The caption is 16 wider than the switch and starts 8 to its left, so both share a centre
    // (316.5 in the example); it fills y 37 to 51, just under the switch.
    seedSwitchCaption->setFrame({switchX - 8, 6 + kSwitchHeight, kSwitchWidth + 16, 14});
    constexpr double titleWidth = 48;
    seedTitle_->setFrame({16, 0, titleWidth, OptionRow::kHeight});
    const double fieldX = 16 + titleWidth + 8;
    // The field runs from x 72 to 12 before the switch, 207 wide in the example, and never
    // narrower than 60. It is inset 10 at top and bottom, so it is 36 tall.
    seedNumber->setFrame({fieldX, 10, std::max(60.0, switchX - 12 - fieldX), OptionRow::kHeight - 20});

    // The content ends stackMarginBot below the last row (24 by default): 336 + 376 + 24 = 736 in
    // the example. The content size is set to match, so the whole form can be scrolled to.
    const double contentHeight = options->frame().maxY() + stackMarginBot;
    viewToScroll->setFrame({0, 0, width, contentHeight});
    scrollV->setContentSize({width, contentHeight});
}

void DiscoverAdvancedLayout::layoutSubviews()
{
    UIViewPointDetect::layoutSubviews();
    const Rect b = bounds();
    const EdgeInsets safe = safeAreaInsets();
    const double width = b.width();

    // The bar reaches up under the top safe inset: its height is that inset plus kBarHeight, and
    // its controls sit below the inset.
    bar->setFrame({0, 0, width, safe.top + kBarHeight});
    // The 40-point buttons are centred in the 52-point strip, at safe.top + 6.
    backB->setFrame({kMargin, safe.top + (kBarHeight - kButtonSide) / 2, kButtonSide, kButtonSide});
    guidesB->setFrame({width - kMargin - kButtonSide, backB->frame().y(), kButtonSide, kButtonSide});
    // The title is inset by back's right edge plus 8 on both sides (64 with kMargin 16), so it
    // stays centred on the screen.
    titleLabel->setFrame({backB->frame().maxX() + 8, safe.top, width - 2 * (backB->frame().maxX() + 8), kBarHeight});

    // Continue is pinned kMargin above the bottom safe inset and spans the full width less the
    // margins.
    continueB->setFrame({kMargin, b.height() - safe.bottom - kMargin - PrimaryPill::kHeight, width - 2 * kMargin,
                         PrimaryPill::kHeight});
    const double top = bar->frame().maxY();
    // The scroll view fills from the bar's bottom to 8 above Continue; on a very short screen its
    // height clamps to 0 rather than going negative.
    scrollV->setFrame({0, top, width, std::max(0.0, continueB->frame().minY() - 8 - top)});
    // The form is laid out on every pass, so a change in the prompt's measured height moves
    // everything below it and resizes the scroll content.
    layoutForm(width);
}

} // namespace qm
