#pragma once
// The content source of the prompt screen's two picture grids: the discover samples of the
// catalogue, or the kept history (newest first). Builds one row per card and opens the
// tapped item: the sample viewer for a sample, the result screen for a kept picture.

#include "library/browse/CardPictures.h"
#include "library/browse/ResultRoute.h"
#include "platform/graphics/Picture.h"
#include "ui/grid/ImageCollectionDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class Artwork;
class Catalogue;
class Model;

enum class HandleType { discover, history };

class DiscoverDiscover_HistoryHandle : public ImageCollectionDelegate {
public:
    struct Row {
        std::string id;                  // record id; empty for a sample
        std::vector<std::string> labels; // one per text line of the card
        Picture picture;
    };

    // Builds the rows at once. `model`, `catalogue` and `artwork` outlive the handle (the
    // screen that owns it receives them from the registry); `route` opens kept pictures.
    DiscoverDiscover_HistoryHandle(HandleType type, Model& model, const Catalogue& catalogue, Artwork& artwork,
                                   std::shared_ptr<CardPictures> pictures, ResultRoute route);

    HandleType type() const { return type_; }
    const std::vector<Row>& model() const { return rows_; }
    // Rebuilds the rows from the catalogue or the history.
    void reload();
    // The history rows keep only the records `query` finds (the search field's text);
    // takes effect at the next reload.
    void setSearch(std::string query) { search_ = std::move(query); }
    const std::string& search() const { return search_; }

    // The three lines of a history card: prompt, "Size: 512x384", "Seed: 42".
    static std::vector<std::string> historyLabels(const std::string& prompt, Size outputSize, int64_t seed);

    // --- ImageCollectionDelegate ---
    Size itemImageSize(ImageCollection& grid, int row) override;
    std::vector<std::string> itemLabels(ImageCollection& grid, int row) override;
    void itemSelected(ImageCollection& grid, const IndexPath& indexPath) override;
    void loadImage(ImageCollection& grid, int row, ImageView& imageView) override;
    void configureCell(ImageCollection& grid, int row, ImageCollectionCell& cell) override;

private:
    const Row* rowAt(int row) const;

    HandleType type_;
    Model& model_;
    const Catalogue& catalogue_;
    Artwork& artwork_;
    std::shared_ptr<CardPictures> pictures_;
    ResultRoute route_;
    std::vector<Row> rows_;
    std::string search_;
};

} // namespace qm
