/*
 * Builds the rows of one picture grid and answers the grid's per-card calls from them. reload
 * fills rows_ either from the catalogue's two parallel lists, sample prompts and artwork names, or
 * from the model's history, filtered by the parsed search text and then sorted newest first. Each
 * delegate method looks its row up through rowAt, which returns null for an index the grid still
 * holds after the rows changed. loadImage hands pictures to the shared CardPictures at the card's
 * pixel width, and itemSelected fills the model's open-image value before opening the result
 * screen or the sample viewer.
 */
#include "library/browse/DiscoverDiscover_HistoryHandle.h"

#include "app/Screens.h"
#include "compose/catalogue/Catalogue.h"
#include "library/store/HistorySearch.h"
#include "library/store/Model.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Artwork.h"
#include "platform/graphics/Palette.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "ui/grid/ImageCollection.h"
#include "ui/grid/ImageCollectionCell.h"

#include <algorithm>
#include <cstdio>

namespace qm {

namespace {

// Rounds to a whole number with no decimals: 512.0 gives "512" and 383.6 gives "384".
std::string sizeText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

} // namespace

DiscoverDiscover_HistoryHandle::DiscoverDiscover_HistoryHandle(HandleType type, Model& model,
                                                               const Catalogue& catalogue, Artwork& artwork,
                                                               std::shared_ptr<CardPictures> pictures,
                                                               ResultRoute route)
    : type_(type), model_(model), catalogue_(catalogue), artwork_(artwork), pictures_(std::move(pictures)),
      route_(std::move(route))
{
    // Rows exist from construction on, so the grid can ask for cards before any other reload.
    reload();
}

std::vector<std::string> DiscoverDiscover_HistoryHandle::historyLabels(const std::string& prompt, Size outputSize,
                                                                       int64_t seed)
{
    // For example, prompt "cat", a 512 by 384 picture and seed 42 give {"cat", "Size: 512x384",
    // "Seed: 42"}.
    return {prompt, "Size: " + sizeText(outputSize.width) + "x" + sizeText(outputSize.height),
            "Seed: " + std::to_string(seed)};
}

void DiscoverDiscover_HistoryHandle::reload()
{
    rows_.clear();
    // One sample row per prompt, with an empty id; a prompt with no name at its index gets an
    // empty picture, and names beyond the prompt count are ignored.
    if (type_ == HandleType::discover) {
        const auto& prompts = catalogue_.list(catalogue_key::discoverKeywords);
        const auto& names = catalogue_.list(catalogue_key::discoverImages);
        for (size_t i = 0; i < prompts.size(); ++i) {
            Picture picture = i < names.size() ? artwork_.named(names[i]) : Picture();
            rows_.push_back({std::string(), {prompts[i]}, std::move(picture)});
        }
        return;
    }
    const HistoryQuery query = HistoryQuery::parse(search_);
    std::vector<std::string> found;
    // An empty query runs no search, and the loop below then keeps every record.
    if (!query.isEmpty())
        found = HistorySearch::of(model_.discover->historyInfo.map()).matching(query);
    auto next = found.begin(); // both in id order
    for (const auto& [id, item] : model_.discover->historyInfo) {
        if (!query.isEmpty()) {
            // A record is kept only when it is the next found id, so a single forward pass over
            // both lists is enough.
            if (next == found.end() || *next != id)
                continue;
            ++next;
        }
        const auto& settings = *item.value;
        rows_.push_back({id, historyLabels(settings.prompt(), item.image.size(), settings.seedNumber), item.image});
    }
    // Ids are start times in decimal text: the newest first.
    std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.id > b.id; });
}

// The returned pointer points into rows_ and is good only until the next reload.
const DiscoverDiscover_HistoryHandle::Row* DiscoverDiscover_HistoryHandle::rowAt(int row) const
{
    if (row < 0 || size_t(row) >= rows_.size())
        return nullptr;
    return &rows_[size_t(row)];
}

Size DiscoverDiscover_HistoryHandle::itemImageSize(ImageCollection&, int row)
{
    const Row* r = rowAt(row);
    // A missing picture gets a square card rather than a height of no number.
    if (!r || r->picture.size().width <= 0 || r->picture.size().height <= 0)
        return {1, 1};
    return r->picture.size();
}

std::vector<std::string> DiscoverDiscover_HistoryHandle::itemLabels(ImageCollection&, int row)
{
    const Row* r = rowAt(row);
    if (r)
        return r->labels;
    // The grid keeps one label count per card: a row that is gone shows empty lines.
    return std::vector<std::string>(type_ == HandleType::history ? 3 : 1);
}

void DiscoverDiscover_HistoryHandle::loadImage(ImageCollection& grid, int row, ImageView& imageView)
{
    const Row* r = rowAt(row);
    // A row that is gone empties the view, so a reused card shows no earlier picture.
    if (!r) {
        imageView.setImage(Picture());
        return;
    }
    // A width of 0 makes CardPictures show the picture unscaled; it stays 0 when the layout is not
    // ImageCollectionLayout or the card is 16 points wide or less.
    int pixelWidth = 0;
    if (auto* masonry = dynamic_cast<ImageCollectionLayout*>(&grid.layout()); masonry && masonry->width > 16) {
        // Without a window a scale of 2 is assumed: a card 200 points wide then gives ceil(184 ×
        // 2) = 368 pixels.
        const double scale = grid.window() ? grid.window()->scale() : 2.0;
        // The card's picture is 16 points narrower than the card.
        pixelWidth = int(std::ceil((masonry->width - 16) * scale));
    }
    // Without CardPictures the view gets the full picture directly.
    if (pictures_)
        pictures_->show(r->picture, pixelWidth, imageView);
    else
        imageView.setImage(r->picture);
}

void DiscoverDiscover_HistoryHandle::configureCell(ImageCollection&, int row, ImageCollectionCell& cell)
{
    const Row* r = rowAt(row);
    // A row that is gone gets an empty identifier, which itemSelected later copies into open.id.
    cell.setRestorationIdentifier(r ? r->id : std::string());
    cell.setBackColor(paletteColor("Block"));
    cell.setEnableDelete(type_ == HandleType::history);
}

void DiscoverDiscover_HistoryHandle::itemSelected(ImageCollection& grid, const IndexPath& indexPath)
{
    ViewController* owner = owningViewController(&grid);
    if (!owner)
        return;
    auto card = std::dynamic_pointer_cast<ImageCollectionCell>(grid.cellForItem(indexPath));
    if (!card)
        return;
    OpenImageValue& open = *model_.openImageValue;
    open.id = card->restorationIdentifier();
    // The card image's bounds, converted into the owner's view coordinates.
    open.frame = card->imgV->convert(card->imgV->bounds(), owner->view().get());
    // The card shows a copy scaled to its size; the viewer gets the picture itself.
    const Row* r = rowAt(indexPath.row());
    Picture shown = card->imgV->image();
    // Without CardPictures the card already shows the full picture, so its own image is used.
    if (r && pictures_ && !r->picture.isEmpty())
        shown = r->picture;
    open.images = {shown};
    // The first label is the prompt for both kinds of row.
    open.keywords = card->labels.empty() ? std::string() : card->labels.front()->text();
    open.isAnimate = true;
    open.isGen = false;
    model_.discover->value->isQuick = false;

    if (type_ == HandleType::history) {
        // An unset route opens nothing.
        if (route_.openResult)
            route_.openResult(*owner, true, ResultAnimation::none, false, false);
        return;
    }
    // If no sample viewer is registered, a warning is logged and nothing opens.
    auto sample = screens::instantiate(screens::sampleNavi);
    if (!sample) {
        logWarning("the sample viewer is not registered");
        return;
    }
    owner->present(std::move(sample), false);
}

} // namespace qm
