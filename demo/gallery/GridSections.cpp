/*
 * Builds two gallery blocks: a masonry image grid fed by an in-memory list of placeholder
 * artworks, and a panel that exercises the touch-routing views. gridSection makes an ArtSource the
 * grid's delegate and keeps it, plus a delete observer, on a GridBlock; when a delete notification
 * names a row id, that row is erased and the item count reset. touchSection stacks five numbered
 * demos on a point-detecting root at running y offsets, and wires their taps to caption counters
 * through countTaps. The closures capture views weakly and do nothing once those views are gone.
 */
#include "demo/gallery/GridSections.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/Picture.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/views/Gestures.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TextField.h"
#include "ui/grid/ImageCollection.h"
#include "ui/grid/ImageCollectionCell.h"
#include "ui/touch/PassThroughView.h"
#include "ui/touch/UIScrollViewForward.h"
#include "ui/touch/UIScrollViewMultitouch.h"
#include "ui/touch/UIScrollViewPointOut.h"
#include "ui/touch/UIStackViewForwardPointSubview.h"
#include "ui/touch/UIViewBiggerPoint.h"
#include "ui/touch/UIViewPointDetect.h"
#include "ui/touch/UIViewPointOut.h"
#include "ui/touch/UIViewPointSubview.h"
#include "ui/touch/UIVisualBiggerPoint.h"
#include "ui/touch/UIVisualPointSubview.h"

#include <cairo.h>

#include <cmath>

namespace qm::demo {

namespace {

// A placeholder artwork: a diagonal two-colour gradient with a soft sun.
Picture artwork(Size size, Color a, Color b)
{
    return Picture::draw(size, 2, [&](cairo_t* cr) {
        // The linear gradient runs from the top-left corner to the bottom-right, so colour a sits
        // at the origin and colour b at the far corner.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, size.width, size.height);
        cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        // cairo_set_source holds its own reference to the pattern, so the local one can be
        // released straight after painting.
        cairo_pattern_destroy(g);
        // The sun's radius is 22% of the shorter side, and its centre sits at 68% of the width and
        // 30% of the height; for 128×192 that gives r = 28.16 at (87.04, 57.6).
        double r = std::min(size.width, size.height) * 0.22;
        cairo_pattern_t* sun = cairo_pattern_create_radial(size.width * 0.68, size.height * 0.3, 0, size.width * 0.68,
                                                           size.height * 0.3, r);
        // Alpha falls from 0.9 at the centre to 0 at the radius, and the padded last stop keeps
        // everything beyond it transparent, so the full-surface paint only tints the disc.
        cairo_pattern_add_color_stop_rgba(sun, 0, 1, 0.95, 0.85, 0.9);
        cairo_pattern_add_color_stop_rgba(sun, 1, 1, 0.95, 0.85, 0);
        cairo_set_source(cr, sun);
        cairo_paint(cr);
        cairo_pattern_destroy(sun);
    });
}

// The grid's content: kept artworks with their prompts; deleting drops a row.
class ArtSource : public ImageCollectionDelegate {
public:
    // The id names the cell and is what delete notifications are matched against; detail is the "W
    // × H" caption line; picture stays empty until first loaded.
    struct Row {
        std::string id, prompt, detail;
        Size size;
        Color a, b;
        Picture picture;
    };
    std::vector<Row> rows;

    ArtSource()
    {
        const char* prompts[] = {"A lighthouse at dusk, oil painting", "Neon koi in a rainy alley",
                                 "Desert caravan under two moons", "Glass greenhouse full of ferns",
                                 "Retro robot reading a newspaper", "Aurora over a frozen lake",
                                 "Tiny dragon asleep in a teacup", "Floating islands, studio light",
                                 "Paper boats on a midnight river", "Autumn forest in watercolour"};
        const Size sizes[] = {{512, 768}, {512, 512}, {768, 512}, {512, 896}, {640, 512},
                              {512, 640}, {512, 512}, {512, 768}, {768, 512}, {512, 704}};
        // t runs from 0 to 0.9, shifting both gradient ends; at i = 5, t = 0.5 gives a = (0.6,
        // 0.25, 0.65) and b = (0.05, 0.45, 0.55).
        for (int i = 0; i < 10; ++i) {
            double t = i / 10.0;
            Color a = Color::rgb(0.35 + 0.5 * t, 0.25, 0.9 - 0.5 * t);
            Color b = Color::rgb(0.05, 0.15 + 0.6 * (1 - t), 0.35 + 0.4 * t);
            // The detail reads, for example, "512 × 768"; the picture starts empty so that
            // loadImage renders it lazily.
            rows.push_back({"art-" + std::to_string(i), prompts[i],
                            std::to_string(int(sizes[i].width)) + " × " + std::to_string(int(sizes[i].height)), sizes[i],
                            a, b, {}});
        }
    }
    // Every callback indexes rows directly, so the grid's item count must always match
    // rows.size(); the delete observer resets it after each erase.
    Size itemImageSize(ImageCollection&, int row) override { return rows[size_t(row)].size; }
    std::vector<std::string> itemLabels(ImageCollection&, int row) override
    {
        return {rows[size_t(row)].prompt, rows[size_t(row)].detail};
    }
    // Selection is cleared at once, so tapping a card leaves nothing highlighted.
    void itemSelected(ImageCollection& grid, const IndexPath& ip) override { grid.deselectItem(ip); }
    void loadImage(ImageCollection&, int row, ImageView& view) override
    {
        Row& r = rows[size_t(row)];
        // Rendered once at a quarter of the nominal size and then cached in the row; 512×768
        // becomes 128×192.
        if (r.picture.isEmpty())
            r.picture = artwork({r.size.width / 4, r.size.height / 4}, r.a, r.b);
        view.setImage(r.picture);
    }
    void configureCell(ImageCollection&, int row, ImageCollectionCell& cell) override
    {
        // The delete observer in gridSection finds rows by this same id string.
        cell.setRestorationIdentifier(rows[size_t(row)].id);
        cell.setBackColor(paletteColor("Block 2"));
        cell.setEnableDelete(true);
    }
};

// Owns the grid's content source and its delete observer for as long as it is shown.
class GridBlock : public View {
public:
    // Holding the source and the observer token here ties both to the block's lifetime.
    explicit GridBlock(Rect frame) : View(frame) {}
    std::shared_ptr<ArtSource> source;
    NotificationCenter::Token onDelete;
};

GallerySection gridSection(GalleryContext& context)
{
    const double height = 560;
    auto block = std::make_shared<GridBlock>(Rect{0, 0, context.width, height});
    block->setBackgroundColor(paletteColor("Block"));
    block->layer().setCornerRadius(16);
    block->setClipsToBounds(true);

    auto grid = std::make_shared<ImageCollection>(Rect{0, 0, context.width, height});
    // The cast assumes the grid's layout really is an ImageCollectionLayout; any other layout type
    // would make the access undefined.
    auto* masonry = static_cast<ImageCollectionLayout*>(&grid->layout());
    // Margins that make the card width w + 48, so pictures keep their shape.
    masonry->contentPadding = {12, 16};
    masonry->cellsPadding = {8, 8};
    grid->setTopInset(12);
    // The inset only shows once the list starts scrolled back by it.
    grid->setContentOffset({0, -grid->topInset()});
    // Two label lines with 2 points of spacing have to fit into the 52-point label area under each
    // picture.
    grid->numberOfLabelLines = 2;
    grid->labelHeight = 52;
    grid->labelLineSpacing = 2;
    grid->fontCell = Font::named("Gelion-Medium", 12);
    block->source = std::make_shared<ArtSource>();
    grid->colDelegate = block->source;
    // The count is set from the source before reloadData, so the first load asks only for rows
    // that exist.
    grid->setNumberOfItems(int(block->source->rows.size()));
    grid->reloadData();
    block->addSubview(grid);

    // Weak captures mean the observer neither keeps the grid or source alive nor touches them once
    // they are gone.
    std::weak_ptr<ImageCollection> weakGrid = grid;
    std::weak_ptr<ArtSource> weakSource = block->source;
    block->onDelete = NotificationCenter::defaultCenter().addObserver(kImageCollectionDelete, [weakGrid, weakSource](const Notification& n) {
        auto grid = weakGrid.lock();
        auto source = weakSource.lock();
        // The payload must be a pair<int, string>; any_cast to a pointer yields null for any other
        // type, so foreign payloads are ignored. Only the string, the row id, is used.
        const auto* object = std::any_cast<std::pair<int, std::string>>(&n.object);
        if (!grid || !source || !object)
            return;
        auto& rows = source->rows;
        // An unknown id, including a repeat notification for a row already erased, finds nothing
        // and changes nothing; only the first match is removed.
        auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == object->second; });
        if (it == rows.end())
            return;
        rows.erase(it);
        grid->setNumberOfItems(int(rows.size()));
    });
    // The title also serves as the block's restoration identifier.
    return {"Masonry grid · long press a card to delete", block, height};
}

// --- touch routing ---

std::shared_ptr<Label> caption(View& parent, Rect frame, const std::string& text, double size = 11)
{
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont(Font::named("Gelion-Medium", size));
    label->setTextColor(paletteColor("Gray70"));
    // On a narrow window a caption shrinks a little rather than lose its end.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.8);
    // The caption takes no touches, so taps go to whatever lies beneath it.
    label->setUserInteractionEnabled(false);
    parent.addSubview(label);
    return label;
}

std::shared_ptr<View> chip(Rect frame, const std::string& text, Color color)
{
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(color);
    // Half the height as the radius makes a pill; a 28-point chip gets a 14-point radius.
    v->layer().setCornerRadius(frame.height() / 2);
    auto label = std::make_shared<Label>(Rect{0, 0, frame.width(), frame.height()});
    label->setText(text);
    label->setFont(Font::named("Gelion-Medium", 11));
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setUserInteractionEnabled(false);
    v->addSubview(label);
    return v;
}

// Counts taps on `target` into `label` as "<prefix> n".
void countTaps(View& target, std::shared_ptr<Label> label, std::string prefix)
{
    // Each call gets its own counter, shared only with its recogniser's closure; the third tap
    // shows, for example, "taps 3".
    auto count = std::make_shared<int>(0);
    std::weak_ptr<Label> weak = label;
    label->setText(prefix + " 0");
    // The label is held weakly, so once it is gone, taps still arrive but update nothing.
    target.addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, count, prefix](GestureRecognizer&) {
        if (auto l = weak.lock())
            l->setText(prefix + " " + std::to_string(++*count));
    }));
}

// Strokes under one finger, handed over by the multi-touch scroll view.
class Doodle : public UIViewPointOut {
public:
    // All strokes build up in one path that is never cleared; each touchesBegan opens a new
    // subpath with moveTo.
    explicit Doodle(Rect frame) : UIViewPointOut(frame), shape_(std::make_shared<ShapeLayer>())
    {
        setUserInteractionEnabled(false); // touches arrive through the scroll view
        shape_->setFrame(bounds());
        shape_->setStrokeColor(Color::rgb(1.0, 0.271, 0.227));
        shape_->setFillColor(std::nullopt);
        shape_->setLineWidth(6);
        shape_->setLineCap(LineCap::round);
        shape_->setLineJoin(LineJoin::round);
        layer().addSublayer(shape_);
    }
    void touchesBegan(const TouchSet& t, const Event&) override
    {
        // Only the first touch of the set is drawn, and its location is taken in this view's
        // coordinates.
        path_.moveTo(t.front()->location(this));
        update();
    }
    void touchesMoved(const TouchSet& t, const Event&) override
    {
        path_.lineTo(t.front()->location(this));
        update();
    }
    void touchesEnded(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}

private:
    // The shape layer gets a fresh copy of the path on each change, so later edits to path_ do not
    // reach the copy it already holds.
    void update() { shape_->setPath(std::make_shared<const BezierPath>(path_)); }
    std::shared_ptr<ShapeLayer> shape_;
    BezierPath path_;
};

class ZoomTarget : public ScrollViewDelegate {
public:
    std::weak_ptr<View> content;
    // Once the zoom content is gone, this returns null.
    View* viewForZooming(ScrollView&) override { return content.lock().get(); }
};

// Holds the block's screen-like root and the canvas's zoom delegate.
class TouchBlock : public View {
public:
    using View::View;
    // The block owns the zoom delegate that the canvas is given in touchSection.
    std::shared_ptr<ZoomTarget> zoom = std::make_shared<ZoomTarget>();
};

GallerySection touchSection(GalleryContext& context)
{
    // With height 640 the demos start at y = 96, 164, 350 and 452, which leaves the canvas a
    // 154-point-high area at y = 474.
    const double W = context.width, height = 640;
    auto holder = std::make_shared<TouchBlock>(Rect{0, 0, W, height});
    auto root = std::make_shared<UIViewPointDetect>(Rect{0, 0, W, height});
    root->setBackgroundColor(paletteColor("Block"));
    root->layer().setCornerRadius(16);
    holder->addSubview(root);
    const Color accent = paletteColor("Gradient_1"), accent2 = paletteColor("Gradient_2"), dim = paletteColor("Gray30");

    // 1. The touch detector: touching anywhere but the field or the tool bar ends editing.
    caption(*root, {12, 8, W - 24, 16}, "UIViewPointDetect: touch outside to end editing");
    auto field = std::make_shared<TextField>(Rect{12, 28, W - 24 - 92, 36});
    field->setPlaceholder("Type here");
    field->setTextInsets({0, 12, 0, 12});
    field->setBackgroundColor(paletteColor("Gray15"));
    field->layer().setCornerRadius(10);
    root->addSubview(field);
    auto toolBar = chip({W - 12 - 84, 28, 84, 36}, "toolBar", dim);
    // The tool bar is recognised through this identifier, while viewToDetect lists only the field.
    toolBar->setRestorationIdentifier(UIViewPointDetect::kToolBarIdentifier);
    root->addSubview(toolBar);
    auto detected = caption(*root, {12, 66, W - 24, 16}, "last touch: —");
    root->viewToDetect = {field};
    std::weak_ptr<Label> weakDetected = detected;
    auto closeKeyboard = endEditingOutside(std::weak_ptr<View>(root));
    // The completion first updates the "last touch" caption and then hands the same hit flag to
    // the end-editing closure.
    root->completion = [weakDetected, closeKeyboard](bool hit) {
        if (auto l = weakDetected.lock())
            l->setText(hit ? "last touch: on the field or the tool bar" : "last touch: elsewhere (keyboard closes)");
        closeKeyboard(hit);
    };

    // 2. Enlarged hit areas: a 20-point dot that takes taps 10 points around it.
    double y = 96;
    caption(*root, {12, y, W - 24, 16}, "Bigger point views: taps near the dots count");
    y += 26;
    for (int i = 0; i < 2; ++i) {
        // Dots sit at x = 22 and at 22 + W/2; the 40-point ring, offset by 10, outlines the
        // 10-point enlarged hit area around each 20-point dot.
        double x = 22 + i * (W / 2);
        auto ring = std::make_shared<View>(Rect{x - 10, y - 10, 40, 40});
        ring->layer().setCornerRadius(12);
        ring->layer().setBorderWidth(1);
        ring->layer().setBorderColor(Color::white(1, 0.18));
        ring->setUserInteractionEnabled(false);
        root->addSubview(ring);
        std::shared_ptr<View> dot;
        if (i == 0) {
            dot = std::make_shared<UIViewBiggerPoint>(Rect{x, y, 20, 20});
            dot->setBackgroundColor(paletteColor("Sub_Red"));
        } else {
            dot = std::make_shared<UIVisualBiggerPoint>(BlurStyle::Prominent, Rect{x, y, 20, 20});
        }
        dot->layer().setCornerRadius(10);
        dot->setClipsToBounds(true);
        root->addSubview(dot);
        countTaps(*dot, caption(*root, {x + 40, y + 2, W / 2 - 70, 16}, ""), "taps");
    }

    // 3. Overlays that let touches through except on their chips.
    y += 42;
    caption(*root, {12, y, W - 24, 16}, "Pass-through views: only their chips take taps");
    y += 22;
    // The panel and the pass-through overlay share one frame; the overlay is added later and sits
    // on top, so taps reach the panel only where the overlay lets them through.
    auto below = std::make_shared<View>(Rect{12, y, W - 24, 150});
    below->setBackgroundColor(paletteColor("Gray15"));
    below->layer().setCornerRadius(12);
    root->addSubview(below);
    countTaps(*below, caption(*below, {12, 128, W - 48, 16}, ""), "taps that reached the panel below:");

    auto pass = std::make_shared<PassThroughView>(Rect{12, y, W - 24, 150});
    root->addSubview(pass);
    auto passChip = chip({10, 10, 130, 28}, "PassThroughView", accent);
    pass->addSubview(passChip);
    countTaps(*passChip, caption(*pass, {150, 16, W - 190, 16}, ""), "chip");

    // This strip sits 44 points into the 150-point panel and holds a visible chip next to an
    // alpha-0 chip.
    auto pointSub = std::make_shared<UIViewPointSubview>(Rect{12, y + 44, W - 24, 36});
    root->addSubview(pointSub);
    auto subChip = chip({10, 4, 150, 28}, "UIViewPointSubview", accent2);
    pointSub->addSubview(subChip);
    auto ghost = chip({170, 4, 120, 28}, "hidden chip", dim);
    ghost->setAlpha(0); // invisible: touches go through it
    pointSub->addSubview(ghost);
    countTaps(*subChip, caption(*pointSub, {W - 24 - 60, 10, 56, 16}, ""), "chip");

    // The stack spans 55% of the width from x = 22; the blur view begins 12 points after it and
    // ends at W − 22 (W·0.55 + 34 + W·0.45 − 56).
    auto stack = std::make_shared<UIStackViewForwardPointSubview>(Rect{22, y + 86, W * 0.55, 28});
    stack->setDistribution(StackView::Distribution::EqualSpacing);
    for (const char* word : {"stack", "of", "chips"})
        stack->addArrangedSubview(chip({0, 0, 52, 28}, word, accent));
    root->addSubview(stack);

    auto visual = std::make_shared<UIVisualPointSubview>(BlurStyle::Regular, Rect{W * 0.55 + 34, y + 86, W * 0.45 - 56, 28});
    visual->contentView()->addSubview(chip({0, 0, 90, 28}, "blur chip", accent2));
    root->addSubview(visual);

    // 4. Views that take touches outside their frames.
    y += 164;
    caption(*root, {12, y, W - 24, 16}, "Point-out views: taps past their edges");
    y += 22;
    // These take every point offered to them, so each sits in a well of its own that
    // bounds what reaches it.
    auto well = [&](Rect frame) {
        auto v = std::make_shared<View>(frame);
        root->addSubview(v);
        return v;
    };
    auto outWell = well({12, y, 104, 28});
    // A 10×10 view carries a 100-point chip far outside its own frame; its 104×28 well bounds
    // where those taps can come from.
    auto out = std::make_shared<UIViewPointOut>(Rect{0, 0, 10, 10});
    auto hanging = chip({0, 0, 100, 28}, "outside parent", accent);
    out->addSubview(hanging);
    outWell->addSubview(out);
    countTaps(*hanging, caption(*root, {12, y + 32, 100, 16}, ""), "taps");

    auto scrollWell = well({124, y, 104, 28});
    // Content size equals the frame, so there is no scroll range; with clipping off, the 100-point
    // chip still shows 40 points past the 60-point frame.
    auto scrollOut = std::make_shared<UIScrollViewPointOut>(Rect{0, 0, 60, 28});
    scrollOut->setClipsToBounds(false);
    scrollOut->setContentSize({60, 28});
    auto scrolled = chip({0, 0, 100, 28}, "scroll content", accent2);
    scrollOut->addSubview(scrolled);
    scrollWell->addSubview(scrollOut);
    countTaps(*scrolled, caption(*root, {124, y + 32, 100, 16}, ""), "taps");

    // A scroll view over a chip: its touches go to the chip beneath it.
    auto target = chip({W - 12 - 100, y, 100, 28}, "under forward", dim);
    root->addSubview(target);
    countTaps(*target, caption(*root, {W - 12 - 100, y + 32, 100, 16}, ""), "taps");
    // The forwarder has the same frame as the target chip and is added after it, so it covers the
    // chip and hands touches to passView.
    auto forward = std::make_shared<UIScrollViewForward>(Rect{W - 12 - 100, y, 100, 28});
    forward->layer().setBorderWidth(1);
    forward->layer().setBorderColor(Color::white(1, 0.35));
    forward->layer().setCornerRadius(14);
    forward->passView = target;
    root->addSubview(forward);

    // 5. One finger draws on the picture; two fingers (or Ctrl + wheel) zoom and pan.
    y += 80;
    caption(*root, {12, y, W - 24, 16}, "Multitouch scroll: one finger draws, two zoom");
    y += 22;
    Rect area{12, y, W - 24, height - y - 12};
    auto canvasWell = well(area);
    canvasWell->layer().setCornerRadius(12);
    canvasWell->setClipsToBounds(true);
    auto canvas = std::make_shared<UIScrollViewMultitouch>(Rect{0, 0, area.width(), area.height()});
    canvas->layer().setCornerRadius(12);
    canvas->setMaximumZoomScale(5);
    canvas->showsHorizontalScrollIndicator = canvas->showsVerticalScrollIndicator = false;
    auto content = std::make_shared<View>(Rect{0, 0, area.width(), area.height()});
    auto picture = std::make_shared<ImageView>(artwork(area.size, accent, Color::rgb(0.05, 0.1, 0.25)));
    // Picture and doodle both live inside content, the view returned for zooming, so a stroke
    // scales and pans with the picture.
    picture->setFrame(content->bounds());
    content->addSubview(picture);
    auto doodle = std::make_shared<Doodle>(content->bounds());
    content->addSubview(doodle);
    canvas->addSubview(content);
    canvas->setContentSize(area.size);
    holder->zoom->content = content;
    canvas->setDelegate(holder->zoom);
    // Single-finger touches on the canvas go to the doodle, which takes no touches directly.
    canvas->passView = doodle;
    canvasWell->addSubview(canvas);
    // The gallery page scrolls too: a one-finger stroke on the canvas claims the drag
    // for itself (without taking the touches from the canvas) so the page stays put.
    auto claim = std::make_shared<PanGestureRecognizer>();
    claim->cancelsTouchesInView = false;
    std::weak_ptr<View> weakCanvas = canvas;
    claim->shouldBegin = [weakCanvas](GestureRecognizer& g) {
        auto c = weakCanvas.lock();
        // The claim only starts for exactly one touch inside the canvas bounds; two-finger
        // gestures are left to the canvas zoom.
        return c && g.numberOfTouches() == 1 && c->bounds().contains(g.location(c.get()));
    };
    holder->addGestureRecognizer(claim);

    return {"Touch routing", holder, height};
}

} // namespace

std::vector<GallerySection> makeGridSections(GalleryContext& context)
{
    // Both blocks are built from the same context and appear in this order.
    return {gridSection(context), touchSection(context)};
}

} // namespace qm::demo
