/*
 * Builds the gallery's styled blocks. Each section function lays out a plain View of fixed-frame
 * subviews for the given page width, and returns it with a title and height as a GallerySection;
 * makeStyledSections collects them in display order. Interactive parts keep their state in
 * shared_ptr cells captured by action closures, and reach their views only through weak_ptrs, so a
 * stored action never owns what it edits. Every handler locks those pointers first and does
 * nothing once a view is gone. The tabs block links its highlight row to its page strip through a
 * notification observer whose token it keeps as a member.
 */
#include "demo/gallery/StyledSections.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Button.h"
#include "platform/views/Gestures.h"
#include "platform/views/Label.h"
#include "ui/styled/BoxGradient.h"
#include "ui/styled/CustomButton.h"
#include "ui/styled/CustomView.h"
#include "ui/styled/GradientView.h"
#include "ui/styled/IconGradient.h"
#include "ui/styled/PaletteNames.h"
#include "ui/styled/TextGradient.h"
#include "ui/styled/TextViewGradient.h"
#include "ui/styled/TransparentView.h"
#include "ui/styled/UIImageViewBlur.h"
#include "ui/styled/UIStackViewHighlight.h"
#include "ui/styled/UIStackViewSegmentPage.h"
#include "ui/styled/UITextFieldPlaceholder.h"
#include "ui/styled/UIVisualOpacity.h"

#include <any>
#include <cmath>
#include <string>

namespace qm::demo {

namespace {

// Shorthand for a named palette lookup; most colours in this file come through it.
Color pal(std::string_view name) { return paletteColor(name); }

// Labels here sit on top of other controls, so user interaction is turned off to keep them from
// taking the touches meant for the view beneath, such as the outline box whose tap gesture toggles
// it.
std::shared_ptr<Label> makeLabel(const std::string& text, double size, Color color,
                                 Font::Weight weight = Font::Weight::Regular)
{
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(Font::system(size, weight));
    label->setTextColor(color);
    label->setUserInteractionEnabled(false);
    return label;
}

// A small pill button in the app's dark style.
std::shared_ptr<Button> pill(const std::string& title, Rect frame)
{
    auto b = std::make_shared<Button>(frame);
    b->setTitle(title);
    b->setTitleColor(pal("Label"));
    b->setFont(Font::system(13, Font::Weight::Semibold));
    b->setBackgroundColor(pal("Block 2"));
    // Half the height as radius gives fully round ends; a 32-high pill gets radius 16.
    b->layer().setCornerRadius(frame.height() / 2);
    b->layer().setBorderWidth(1);
    b->layer().setBorderColor(pal("Stroke"));
    return b;
}

// Sixteen swatches, four to a row, each with its name.
GallerySection paletteSection(double width)
{
    // Each row is 70 high: a 40-high swatch, a 4-point gap and a 16-high name, with 10 spare
    // below.
    constexpr int kColumns = 4;
    constexpr double kRow = 70, kGap = 8;
    auto block = std::make_shared<View>();
    // Four columns share the width minus three 8-point gaps, so a width of 343 gives cells of (343
    // - 24) / 4 = 79.75.
    double cell = (width - kGap * (kColumns - 1)) / kColumns;
    for (size_t i = 0; i < kPaletteNames.size(); ++i) {
        // i % 4 picks the column and i / 4 the row, so i = 5 lands in column 1, row 1, at x = cell
        // + 8, y = 70.
        double x = double(i % kColumns) * (cell + kGap), y = double(i / kColumns) * kRow;
        auto swatch = std::make_shared<View>(Rect{x, y, cell, 40});
        swatch->setBackgroundColor(pal(kPaletteNames[i]));
        swatch->layer().setCornerRadius(10);
        swatch->layer().setContinuousCorners(true);
        swatch->layer().setBorderWidth(1);
        swatch->layer().setBorderColor(Color::white(1, 0.12));
        auto name = makeLabel(std::string(kPaletteNames[i]), 11, pal("Gray70"));
        name->setTextAlignment(TextAlignment::Center);
        name->setFrame({x, y + 44, cell, 16});
        block->addSubview(swatch);
        block->addSubview(name);
    }
    // The reported height covers four rows of 70, which fits up to sixteen names at four per row.
    return {"Palette", block, kRow * 4};
}

// Gradient label and text view; the button cycles texts and refreshes them.
GallerySection textSection(double width)
{
    auto block = std::make_shared<View>();
    auto title = std::make_shared<TextGradient>(Rect{0, 0, width, 40});
    title->setText("Imagine anything");
    title->setFont(Font::system(30, Font::Weight::Bold));
    title->setFirstColor(pal("Gradient_1"));
    title->setSecondColor(pal("Gradient_2"));
    // Start and end at mid-height from the left to the right edge, so the gradient runs
    // horizontally across the title.
    title->setStartPoint({0, 0.5});
    title->setEndPoint({1, 0.5});
    block->addSubview(title);

    // An outlined box, 1.5 wide with 16-point corners; the layer radius is also 16 so the filled
    // background follows the same curve as the stroke.
    auto box = std::make_shared<BoxGradient>(Rect{0, 50, width, 84});
    box->setIsStroke(true);
    box->setStrokeW(1.5);
    box->setCornerR(16);
    box->setFirstColor(pal("Gradient_1"));
    box->setSecondColor(pal("Gradient_2"));
    box->setBackgroundColor(pal("Block"));
    box->layer().setCornerRadius(16);
    block->addSubview(box);
    // Inset 12 on each side and 10 from the top inside the 84-high box, leaving 10 below the
    // 64-high text; it is read-only.
    auto prompt = std::make_shared<TextViewGradient>(Rect{12, 10, width - 24, 64});
    prompt->setEditable(false);
    prompt->setBackgroundColor(Color::clear());
    prompt->setFont(Font::system(17, Font::Weight::Medium));
    prompt->setText("a lighthouse on a cliff at dusk, oil painting, warm light");
    prompt->setTextColor(Color::white());
    prompt->setFirstColor(pal("Gradient_1"));
    prompt->setSecondColor(pal("Gradient_2"));
    box->addSubview(prompt);

    auto next = pill("Next text", {0, 146, 110, 32});
    // The turn index lives in a shared cell because the closure is stored by the button and must
    // remember it across taps.
    auto turn = std::make_shared<int>(0);
    std::weak_ptr<TextGradient> weakTitle = title;
    std::weak_ptr<TextViewGradient> weakPrompt = prompt;
    next->addAction(ControlEvent::TouchUpInside, [weakTitle, weakPrompt, turn](Control&, ControlEvent) {
        static const char* titles[] = {"Imagine anything", "Refine it", "Keep the best"};
        static const char* prompts[] = {"a lighthouse on a cliff at dusk, oil painting, warm light",
                                        "Imagine anything...", "a fox in the snow, watercolour"};
        *turn = (*turn + 1) % 3;
        auto t = weakTitle.lock();
        auto p = weakPrompt.lock();
        if (!t || !p)
            return;
        // Each view is refreshed only after its text and colours have all been set.
        t->setText(titles[*turn]);
        t->refreshGradient();
        p->setText(prompts[*turn]);
        // The placeholder look: plain white glyphs.
        bool placeholder = *turn == 1;
        p->setFirstColor(placeholder ? Color::white() : pal("Gradient_1"));
        p->setSecondColor(placeholder ? Color::white() : pal("Gradient_2"));
        // On turn 1 the prompt shows "Imagine anything..." in Gray30 with a plain white gradient;
        // turns 0 and 2 restore the palette gradient over white text.
        p->setTextColor(placeholder ? pal("Gray30") : Color::white());
        p->refreshGradient();
    });
    block->addSubview(next);
    return {"Gradient text", block, 180};
}

// Filled and outlined boxes (tap the outline to light it), a fading gradient view and a
// gradient icon.
GallerySection boxesSection(double width)
{
    auto block = std::make_shared<View>();
    // Two columns with a 12-point gap; a width of 343 gives half = 165.5.
    double half = (width - 12) / 2;
    auto filled = std::make_shared<BoxGradient>(Rect{0, 0, half, 64});
    filled->setFirstColor(pal("Gradient_1"));
    filled->setSecondColor(pal("Gradient_2"));
    filled->layer().setCornerRadius(14);
    filled->setClipsToBounds(true);
    auto filledText = makeLabel("Create", 17, Color::white(), Font::Weight::Semibold);
    filledText->setTextAlignment(TextAlignment::Center);
    filledText->setFrame({0, 0, half, 64});
    filled->addSubview(filledText);
    block->addSubview(filled);

    // The outline box sits in the right column, starting 12 past the left one.
    auto outline = std::make_shared<BoxGradient>(Rect{half + 12, 0, half, 64});
    outline->setIsStroke(true);
    outline->setFirstColor(pal("Stroke"));
    outline->setSecondColor(pal("Stroke"));
    outline->setBackgroundColor(pal("Block"));
    outline->layer().setCornerRadius(12);
    auto outlineText = makeLabel("Tap to select", 15, pal("Gray70"));
    outlineText->setTextAlignment(TextAlignment::Center);
    outlineText->setFrame({0, 0, half, 64});
    outline->addSubview(outlineText);
    // The lit flag is shared state that the tap closure flips on each tap.
    auto lit = std::make_shared<bool>(false);
    std::weak_ptr<BoxGradient> weakOutline = outline;
    outline->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weakOutline, lit](GestureRecognizer&) {
        auto o = weakOutline.lock();
        if (!o)
            return;
        *lit = !*lit;
        // Lit swaps the plain stroke colour for the two gradient colours; a second tap puts Stroke
        // back on both ends.
        o->setFirstColor(*lit ? pal("Gradient_1") : pal("Stroke"));
        o->setSecondColor(*lit ? pal("Gradient_2") : pal("Stroke"));
    }));
    block->addSubview(outline);

    // A card whose lower part fades into the page.
    auto fade = std::make_shared<GradientView>(Rect{0, 76, half, 84});
    fade->setBackgroundColor(pal("Gray30"));
    fade->layer().setCornerRadius(14);
    fade->setClipsToBounds(true);
    fade->setFirstColor(Color::clear());
    fade->setSecondColor(pal("Gray5"));
    auto fadeText = makeLabel("Fades below", 14, Color::white(), Font::Weight::Medium);
    fadeText->setFrame({12, 10, half - 24, 20});
    fade->addSubview(fadeText);
    block->addSubview(fade);

    // Centres the 56-point icon in the right column: with half = 165.5, x = 177.5 + 54.75 =
    // 232.25; y = 90 places it beside the fade card that spans 76 to 160.
    auto icon = std::make_shared<IconGradient>(Rect{half + 12 + (half - 56) / 2, 90, 56, 56});
    icon->setImage(Icons::shared().named("Close", {56, 56}, 2));
    icon->setColor_1(pal("Gradient_1"));
    icon->setColor_2(pal("Gradient_2"));
    block->addSubview(icon);
    return {"Gradient boxes and icon", block, 160};
}

// A styled card with gradient, border and shadow, and a styled button that lights up
// while pressed.
GallerySection customSection(double width)
{
    auto block = std::make_shared<View>();
    auto card = std::make_shared<CustomView>(Rect{0, 0, width, 90});
    card->setBackgroundColor(pal("Block"));
    card->setCornerRadius(16);
    card->setBorderWidth(1);
    card->setBorderColor(pal("Stroke"));
    card->setGradientStart(pal("Block 2"));
    card->setGradientEnd(pal("Gray5"));
    card->setShadowColor(Color::black().withAlpha(0.5));
    card->setShadowRadius(8);
    card->setShadowCorner(16);
    auto cardTitle = makeLabel("Styled card", 16, pal("Label"), Font::Weight::Semibold);
    cardTitle->setFrame({16, 16, width - 32, 22});
    auto cardText = makeLabel("Corners, border, gradient and shadow", 13, pal("Gray50"));
    cardText->setFrame({16, 44, width - 32, 18});
    card->addSubview(cardTitle);
    card->addSubview(cardText);
    block->addSubview(card);

    auto button = std::make_shared<CustomButton>(Rect{0, 108, width, 50});
    button->setTitle("Press and hold");
    button->setTitleColor(Color::white());
    // The title stays white when highlighted too, so a press shows only through the highlight
    // colour set below.
    button->setTitleColor(Color::white(), ControlState::Highlighted);
    button->setFont(Font::system(16, Font::Weight::Semibold));
    button->setBackgroundColor(pal("Gradient_1"));
    button->setHighLightColor(pal("Gradient_2"));
    // Radius 25 is half the 50-point height, giving a capsule.
    button->setCornerRadius(25);
    button->setShadowColor(pal("Gradient_1").withAlpha(0.35));
    button->setShadowRadius(6);
    block->addSubview(button);
    // Card (90) plus an 18-point gap plus the button (50) ends at 158; the block reports 176.
    return {"Styled view and button", block, 176};
}

// A sample picture: a warm-to-cool sky with a sun and hills.
Picture samplePicture(Size size)
{
    // Draws with cairo: a vertical sky gradient from Gradient_1 at the top to Gradient_2 at the
    // bottom, a pale sun, then dark hills over the lower part.
    return Picture::draw(size, 2, [size](cairo_t* cr) {
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, size.height);
        Color a = pal("Gradient_1"), b = pal("Gradient_2");
        cairo_pattern_add_color_stop_rgb(sky, 0, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(sky, 1, b.r, b.g, b.b);
        cairo_set_source(cr, sky);
        cairo_paint(cr);
        // cairo_set_source takes its own reference, so the pattern can be released right after
        // being set as the source.
        cairo_pattern_destroy(sky);
        cairo_set_source_rgb(cr, 1, 0.92, 0.6);
        // Sun centred 70% across and 35% down, with a radius of 16% of the height.
        cairo_arc(cr, size.width * 0.7, size.height * 0.35, size.height * 0.16, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.08, 0.08, 0.12);
        // The hill outline starts at the bottom-left corner, curves to the right edge at 60% of
        // the height, drops to the bottom-right corner and is closed before filling.
        cairo_move_to(cr, 0, size.height);
        cairo_curve_to(cr, size.width * 0.3, size.height * 0.5, size.width * 0.6, size.height * 1.0, size.width,
                       size.height * 0.6);
        cairo_line_to(cr, size.width, size.height);
        cairo_close_path(cr);
        cairo_fill(cr);
    });
}

// The blurring picture (each tap blurs and trims again) and a blur pane whose opacity
// steps through percents.
GallerySection blurSection(double width)
{
    auto block = std::make_shared<View>();
    double half = (width - 12) / 2;
    auto picture = std::make_shared<UIImageViewBlur>(Rect{0, 0, half, 120});
    picture->setContentMode(ContentMode::AspectFill);
    picture->setImage(samplePicture({half, 120}));
    picture->setClipsToBounds(true);
    picture->layer().setCornerRadius(12);
    block->addSubview(picture);

    // The two buttons split the left column with an 8-point gap: each is (half - 8) / 2 wide and
    // the second starts at (half + 8) / 2, so half = 165.5 gives widths of 78.75 with the second
    // at 86.75.
    auto blurMore = pill("Blur", {0, 130, (half - 8) / 2, 32});
    auto reset = pill("Reset", {(half + 8) / 2, 130, (half - 8) / 2, 32});
    std::weak_ptr<UIImageViewBlur> weakPicture = picture;
    blurMore->addAction(ControlEvent::TouchUpInside, [weakPicture](Control&, ControlEvent) {
        if (auto p = weakPicture.lock())
            p->setBlur(p->blur() + 3);
    });
    reset->addAction(ControlEvent::TouchUpInside, [weakPicture, half](Control&, ControlEvent) {
        if (auto p = weakPicture.lock()) {
            // Reset draws a fresh picture as well as zeroing the blur, so the view starts again
            // from an unblurred image.
            p->setImage(samplePicture({half, 120}));
            p->setBlur(0);
        }
    });
    block->addSubview(blurMore);
    block->addSubview(reset);

    // The pane over a striped backdrop, so its opacity shows.
    auto backdrop = std::make_shared<View>(Rect{half + 12, 0, half, 120});
    backdrop->setClipsToBounds(true);
    backdrop->layer().setCornerRadius(12);
    for (int i = 0; i < 6; ++i) {
        // Six stripes, each a sixth of the column wide, alternating the two gradient colours.
        auto stripe = std::make_shared<View>(Rect{double(i) * half / 6, 0, half / 6, 120});
        stripe->setBackgroundColor(i % 2 ? pal("Gradient_1") : pal("Gradient_2"));
        backdrop->addSubview(stripe);
    }
    // The pane is inset 16 on each side and 24 from the top, so its 72-point height is centred in
    // the 120-high backdrop.
    auto pane = std::make_shared<UIVisualOpacity>(BlurStyle::Regular, Rect{16, 24, half - 32, 72});
    pane->setClipsToBounds(true);
    pane->layer().setCornerRadius(10);
    auto paneText = makeLabel("100 %", 15, Color::white(), Font::Weight::Semibold);
    paneText->setTextAlignment(TextAlignment::Center);
    paneText->setFrame({0, 0, half - 32, 72});
    // The label goes into the pane's content view rather than onto the pane itself.
    pane->contentView()->addSubview(paneText);
    backdrop->addSubview(pane);
    block->addSubview(backdrop);
    auto opacity = pill("Opacity", {half + 12, 130, half, 32});
    std::weak_ptr<UIVisualOpacity> weakPane = pane;
    std::weak_ptr<Label> weakText = paneText;
    opacity->addAction(ControlEvent::TouchUpInside, [weakPane, weakText](Control&, ControlEvent) {
        auto p = weakPane.lock();
        auto t = weakText.lock();
        if (!p || !t)
            return;
        // Steps 100 to 70 to 35 and back to 100: any value of 100 or more goes to 70, 70 up to 100
        // goes to 35, and anything lower goes to 100.
        double next = p->opac() >= 100 ? 70 : p->opac() >= 70 ? 35 : 100;
        p->setOpac(next);
        // The caption shows the new value as a whole number.
        t->setText(std::to_string(int(next)) + " %");
    });
    block->addSubview(opacity);
    return {"Blur views", block, 162};
}

// Tabs that highlight the tapped item and slide a page strip beneath them.
class TabsBlock : public View {
public:
    // Builds the tab row and the page strip, then ties them together with an observer on the tab
    // row's notification.
    TabsBlock(double width)
    {
        static const char* names[] = {"Discover", "History", "Edit"};
        // Three equal items with 6-point spacing across a 44-high row.
        tabs->setFrame({0, 0, width, 44});
        tabs->setRestorationIdentifier("galleryTabs");
        tabs->setDistribution(StackView::Distribution::FillEqually);
        tabs->setSpacing(6);
        tabs->buttonClickColor = pal("Block 2");
        tabs->buttonUnClickColor = pal("Block");
        tabs->iconClickColor = pal("Label");
        tabs->iconUnClickColor = pal("Gray50");
        tabs->scaleX100 = 104;
        for (const char* name : names) {
            auto item = std::make_shared<View>(Rect{0, 0, 10, 44});
            item->layer().setCornerRadius(12);
            auto text = makeLabel(name, 14, pal("Gray50"), Font::Weight::Semibold);
            text->setTextAlignment(TextAlignment::Center);
            // Each label is one equal share of the row after two 6-point gaps: width 343 gives
            // (343 - 12) / 3 ≈ 110.3.
            text->setFrame({0, 0, (width - 12) / 3, 44});
            item->addSubview(text);
            tabs->addArrangedSubview(item);
        }
        addSubview(tabs);

        // The strip is three viewports wide and slides inside a clipping viewport.
        auto viewport = std::make_shared<View>(Rect{0, 56, width, 90});
        viewport->setClipsToBounds(true);
        viewport->layer().setCornerRadius(14);
        // Three pages of one width each; the 90-high viewport shows one page at a time.
        pages->setFrame({0, 0, width * 3, 90});
        pages->setDistribution(StackView::Distribution::FillEqually);
        const char* texts[] = {"Samples to start from", "Pictures you kept", "Upscale, fix faces, remove objects"};
        const char* colours[] = {"Gray15", "Block 2", "Gray5"};
        for (int i = 0; i < 3; ++i) {
            auto page = std::make_shared<View>(Rect{0, 0, width, 90});
            page->setBackgroundColor(pal(colours[i]));
            auto text = makeLabel(texts[i], 15, pal("Label"));
            text->setTextAlignment(TextAlignment::Center);
            text->setFrame({0, 0, width, 90});
            page->addSubview(text);
            pages->addArrangedSubview(page);
        }
        viewport->addSubview(pages);
        addSubview(viewport);

        std::weak_ptr<UIStackViewSegmentPage> weakPages = pages;
        // The tab row posts under its notification name with the chosen index as an int in the
        // notification's object.
        token_ = NotificationCenter::defaultCenter().addObserver(
            tabs->notificationName(), [weakPages](const Notification& n) {
                auto p = weakPages.lock();
                // any_cast on a pointer yields null when the object is not an int, so such
                // notifications are ignored.
                const int* index = std::any_cast<int>(&n.object);
                if (!p || !index)
                    return;
                // The page change runs inside View::animate so the strip moves rather than jumping
                // to the new index.
                View::animate(0.5, 0, 1.0, 0, {}, [&] { p->setIndex(*index); });
            });
    }

private:
    // Both stacks are created as the members initialise, before the constructor body configures
    // them.
    std::shared_ptr<UIStackViewHighlight> tabs = std::make_shared<UIStackViewHighlight>();
    std::shared_ptr<UIStackViewSegmentPage> pages = std::make_shared<UIStackViewSegmentPage>();
    // Kept as a member so the observer registration's token lives as long as the block.
    NotificationCenter::Token token_;
};

// The edit screen's backdrop type and the placeholder field.
GallerySection plainSection(double width)
{
    auto block = std::make_shared<View>();
    auto backdrop = std::make_shared<TransparentView>(Rect{0, 0, width, 56});
    backdrop->setBackgroundColor(pal("Overlay"));
    backdrop->layer().setCornerRadius(14);
    // The field is inset 12 from the sides and 8 from the top, so its 40-point height is centred
    // in the 56-high backdrop.
    auto field = std::make_shared<UITextFieldPlaceholder>(Rect{12, 8, width - 24, 40});
    field->setPlaceholder("Seed, empty for random");
    field->setPlaceholderColor(pal("Gray30"));
    field->setTextColor(pal("Label"));
    field->setFont(Font::system(16));
    // Text insets of 12 on the left and right keep typed text off the rounded edges.
    field->setTextInsets({0, 12, 0, 12});
    field->setBackgroundColor(pal("Block"));
    field->layer().setCornerRadius(10);
    backdrop->addSubview(field);
    block->addSubview(backdrop);
    return {"Backdrop and field", block, 56};
}

} // namespace

// Builds every styled section for the context's width in the order they are listed; the tabs block
// reports 146, its viewport's top of 56 plus 90.
std::vector<GallerySection> makeStyledSections(GalleryContext& context)
{
    double w = context.width;
    return {
        paletteSection(w),
        textSection(w),
        boxesSection(w),
        customSection(w),
        blurSection(w),
        {"Highlight tabs and pages", std::make_shared<TabsBlock>(w), 146},
        plainSection(w),
    };
}

} // namespace qm::demo
