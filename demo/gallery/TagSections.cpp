/*
 * Builds the tag-row gallery blocks. Each block wraps one TextCollection in a TagBlock, which is
 * also that row's delegate and writes the last selection it heard into a caption under the row.
 * block() creates the TagBlock, applies the shared dark style and runs the caller's setup for
 * items and mode. Only after that does it attach the delegate and report the height. Keyword rows
 * read their lists from the shared Catalogue and use built-in fallbacks when a list is empty.
 */
#include "demo/gallery/TagSections.h"

#include "compose/catalogue/Catalogue.h"
#include "platform/graphics/FontTable.h"
#include "platform/graphics/Palette.h"
#include "ui/tags/TextCollection.h"

namespace qm::demo {

namespace {

// Each block's height is its top offset plus row and caption: 0 + 30 + 22 = 52 for most rows.
constexpr double kRowHeight = 30;
constexpr double kCaptionHeight = 22;
// Rows run edge to edge of the page, past the block's margins, as they do on the screens.
constexpr double kBleed = 16;
// Room above the row for the remove badges that hang over the chips.
constexpr double kBadgeRoom = 10;

// Returns a copy of the catalogue list for the key, or the fallback when that list is empty.
std::vector<std::string> keywords(std::string_view key, std::vector<std::string> fallback)
{
    const auto& list = Catalogue::shared().list(key);
    return list.empty() ? fallback : list;
}

// A tag row with a caption that says what its delegate last heard.
class TagBlock : public View, public TextCollectionDelegate {
public:
    // The row's frame starts 16 left of the block and is 32 wider, so it reaches 16 past each
    // side.
    TagBlock(double width, double top)
        : tags(std::make_shared<TextCollection>(Rect{-kBleed, top, width + 2 * kBleed, kRowHeight})),
          caption_(std::make_shared<Label>())
    {
        // The first chip lines up with the block's titles.
        tags->setInsetTL({kBleed, kBleed});
        // The caption sits 4 below the row, 18 high and inset 4 from the block's sides.
        caption_->setFrame({4, top + kRowHeight + 4, width - 8, kCaptionHeight - 4});
        caption_->setFont(FontTable::shared().system(11));
        caption_->setTextColor(paletteColor("Gray50"));
        caption_->setText("tap a chip");
        addSubview(tags);
        addSubview(caption_);
    }

    // The row reaches past the block's own edges; its chips still take taps there.
    bool pointInside(Point point, const Event* event) override
    {
        // Points are in block coordinates, as is the row's frame, so x = -10 falls outside the
        // block yet inside the row that starts at -16.
        return View::pointInside(point, event) || tags->frame().contains(point);
    }

    void singleSelected(int row, TextCollection& c) override { say("single: " + text(c, row)); }
    // Joins the chosen chips' texts with commas, or reports "none" when nothing is selected.
    void multipleSelected(const std::vector<int>& rows, TextCollection& c) override
    {
        std::string s;
        for (int row : rows)
            s += (s.empty() ? "" : ", ") + text(c, row);
        say("selected: " + (s.empty() ? std::string("none") : s));
    }

    std::shared_ptr<TextCollection> tags;

private:
    // Falls back to the bare number for an out-of-range row, so row 9 on a four-item list shows
    // "9".
    static std::string text(const TextCollection& c, int row)
    {
        return row >= 0 && size_t(row) < c.items().size() ? c.items()[size_t(row)] : std::to_string(row);
    }
    void say(std::string s) { caption_->setText(std::move(s)); }
    std::shared_ptr<Label> caption_;
};

// The dark look shared by every row: quiet chips, light text, the accent when on.
void styleRow(TextCollection& t)
{
    t.setItemColorNegative(paletteColor("Block 2"));
    t.setItemColorPositive(paletteColor("Gradient_1"));
    t.setStrokeColorNegative(paletteColor("Stroke"));
    t.setStrokeColorPositive(paletteColor("Gradient_1"));
    t.setTintColorNegative(paletteColor("Gray70"));
    t.setTintColorPositive(paletteColor("White"));
    t.setHeight(kRowHeight);
    t.setFont(FontTable::shared().system(13, Font::Weight::Medium));
    t.setCellHugSpace(16);
}

// The delegate is attached only after setUp has set the items and configuration;
// static_pointer_cast shares ownership of the same block under its delegate base.
GallerySection block(const std::string& title, double width, double top, const std::function<void(TagBlock&)>& setUp)
{
    auto b = std::make_shared<TagBlock>(width, top);
    styleRow(*b->tags);
    setUp(*b);
    b->tags->setDelegate(std::static_pointer_cast<TextCollectionDelegate>(b));
    // The removable row passes a top of 10, giving 10 + 30 + 22 = 62.
    return {title, b, top + kRowHeight + kCaptionHeight};
}

} // namespace

// Returns the seven tag rows in the order they are pushed.
std::vector<GallerySection> makeTagSections(GalleryContext& context)
{
    const double w = context.width;
    std::vector<GallerySection> out;

    out.push_back(block("Tags: keyword row (multiple, stroke)", w, 0, [](TagBlock& b) {
        b.tags->setItems(keywords(catalogue_key::keywords1, {"sunrise", "blue hour", "candlelight", "rim light"}), {}, {});
        b.tags->configure(CollectionMode::multiple, CollectionPickStyle::stroke, {0, 0}, {{0, 1}});
    }));
    out.push_back(block("Tags: multiple, filled, icons when on", w, 0, [](TagBlock& b) {
        b.tags->setHasLeftIcon(true);
        b.tags->setHasIconPositiveOnly(true);
        b.tags->setItems(keywords(catalogue_key::keywords2, {"ink wash", "charcoal", "gouache", "mosaic"}), {}, {});
        b.tags->configure(CollectionMode::multiple, CollectionPickStyle::split, {0, 0}, {{0, 0}, {0, 2}});
    }));
    out.push_back(block("Tags: multiple, highlight", w, 0, [](TagBlock& b) {
        b.tags->setItems(keywords(catalogue_key::keywords3, {"close-up", "portrait", "panorama", "aerial view"}), {}, {});
        b.tags->configure(CollectionMode::multiple, CollectionPickStyle::highlight, {0, 0}, {{0, 1}});
    }));
    out.push_back(block("Tags: single, sliding highlight", w, 0, [](TagBlock& b) {
        b.tags->setItems({"Euler a", "Euler", "LMS", "Heun", "DPM2", "DPM++ 2M", "DDIM", "PLMS"}, {}, {});
        b.tags->configure(CollectionMode::single, CollectionPickStyle::highlight, {0, 1}, {});
    }));
    out.push_back(block("Tags: single, filled", w, 0, [](TagBlock& b) {
        b.tags->setItems({"512 × 512", "512 × 768", "768 × 512", "768 × 768"}, {}, {});
        b.tags->configure(CollectionMode::single, CollectionPickStyle::split, {0, 0}, {});
    }));
    out.push_back(block("Tags: single, stroke, right icons", w, 0, [](TagBlock& b) {
        b.tags->setHasRightIcon(true);
        b.tags->setItems({"Fast", "Balanced", "Detailed", "Ultra"}, {}, {});
        b.tags->configure(CollectionMode::single, CollectionPickStyle::stroke, {0, 1}, {});
    }));
    // A top of kBadgeRoom moves the row and its caption down 10 to leave room above the chips.
    out.push_back(block("Tags: removable (sort)", w, kBadgeRoom, [](TagBlock& b) {
        b.tags->setItemColorPositive(paletteColor("Gray15"));
        b.tags->setDeleteBColor(paletteColor("Sub_Red"));
        b.tags->setCellHugSpace(20);
        b.tags->setItems(keywords(catalogue_key::keywords, {"cinematic lighting", "golden hour", "highly detailed"}), {},
                         {});
        b.tags->configure(CollectionMode::sort, CollectionPickStyle::split, {0, 0}, {});
    }));
    return out;
}

} // namespace qm::demo
