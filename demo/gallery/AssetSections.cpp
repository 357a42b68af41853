/*
 * Builds two gallery blocks from files on disk. The first is a five-column grid of every .svg in
 * the resource folder's icons directory, each with its name; a tap toggles the icon's tint. The
 * second is a sideways scrolling strip of the artwork listed in the artwork folder's
 * manifest.json, each picture with its name beneath. Tiles and thumbnails get restoration
 * identifiers "icon.<name>" and "artwork.<name>". A missing directory or an unreadable manifest
 * gives an empty block and does not throw.
 */
#include "demo/gallery/AssetSections.h"

#include "platform/foundation/Paths.h"
#include "platform/graphics/Artwork.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Gestures.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace qm::demo {

namespace {

constexpr int kColumns = 5;
constexpr double kTileGap = 8;
constexpr double kTileHeight = 70;
constexpr double kStripHeight = 150;
constexpr double kThumbHeight = 116;

std::vector<std::string> iconNames()
{
    std::vector<std::string> names;
    // The error_code overload means a missing or unreadable directory ends the loop with no names
    // and does not throw.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Paths().resourceDir() / "icons", ec))
        if (entry.path().extension() == ".svg")
            names.push_back(entry.path().stem().string());
    // Sorting makes the tile order independent of the order in which the directory lists its
    // files.
    std::sort(names.begin(), names.end());
    return names;
}

// The painted pictures in recipe order, as the build's manifest lists them.
std::vector<std::string> artworkNames()
{
    std::vector<std::string> names;
    std::ifstream in(Artwork::shared().folder() / "manifest.json");
    // Parsing has exceptions turned off. Malformed JSON gives a value that is not an array, so the
    // list comes back empty; entries without a string "name" are skipped.
    auto manifest = nlohmann::json::parse(in, nullptr, false);
    if (!manifest.is_array())
        return names;
    for (const auto& entry : manifest)
        if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
            names.push_back(entry["name"].get<std::string>());
    return names;
}

std::shared_ptr<Label> caption(const std::string& text, const Rect& frame)
{
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont("Gelion-Medium", 10);
    label->setTextColor(paletteColor("Gray50"));
    label->setTextAlignment(TextAlignment::Center);
    // Middle truncation keeps both the start and the end of long names visible in the narrow
    // tiles.
    label->setLineBreakMode(LineBreakMode::TruncateMiddle);
    label->setUserInteractionEnabled(false);
    return label;
}

// Tiles of every icon; a tap paints one in the accent colour, a second tap in white.
GallerySection iconGrid(double width)
{
    auto names = iconNames();
    // Rounds the row count up: 12 icons give (12 + 4) / 5 = 3 rows.
    int rows = int((names.size() + kColumns - 1) / kColumns);
    // Five tiles and four gaps fill the width. For 358 points, (358 − 32) / 5 = 65.2 per tile.
    double tileWidth = (width - kTileGap * (kColumns - 1)) / kColumns;
    auto grid = std::make_shared<View>();
    for (size_t i = 0; i < names.size(); ++i) {
        double x = double(i % kColumns) * (tileWidth + kTileGap);
        double y = double(i / kColumns) * (kTileHeight + kTileGap);
        auto tile = std::make_shared<View>(Rect{x, y, tileWidth, kTileHeight});
        tile->setBackgroundColor(paletteColor("Block"));
        tile->layer().setCornerRadius(12);
        tile->setRestorationIdentifier("icon." + names[i]);

        auto icon = std::make_shared<ImageView>(iconNamed(names[i]));
        Size size = icon->intrinsicSize();
        // Shrinks the icon to fit a 40×32 box but never enlarges it. The max(…, 1) guards against
        // a zero size. For example, 64×64 gives min(1, 0.625, 0.5) = 0.5, so the icon becomes
        // 32×32.
        double fit = std::min({1.0, 40 / std::max(size.width, 1.0), 32 / std::max(size.height, 1.0)});
        size = {size.width * fit, size.height * fit};
        // Centred across the tile and within the 32-point band that starts at y = 10, above the
        // caption at y = 48.
        icon->setFrame({(tileWidth - size.width) / 2, 10 + (32 - size.height) / 2, size.width, size.height});
        icon->setContentMode(ContentMode::AspectFit);
        // Template rendering lets the tint colour paint the icon, which is what the tap toggles.
        icon->setRenderingMode(RenderingMode::Template);
        icon->setTintColor(paletteColor("White"));
        icon->setUserInteractionEnabled(false);
        tile->addSubview(icon);
        tile->addSubview(caption(names[i], {2, 48, tileWidth - 4, 16}));

        std::weak_ptr<ImageView> weakIcon = icon;
        tile->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weakIcon](GestureRecognizer& g) {
            auto shown = weakIcon.lock();
            if (!shown || g.state() != GestureRecognizer::State::Ended)
                return;
            // If the tint already equals the accent it goes back to white; any other tint becomes
            // the accent.
            bool accent = shown->tintColor() == paletteColor("Gradient_1");
            shown->setTintColor(paletteColor(accent ? "White" : "Gradient_1"));
        }));
        grid->addSubview(tile);
    }
    // Height is the rows of tiles plus the gaps between them, so 3 rows give 3 × 70 + 2 × 8 = 226,
    // and no icons give 0.
    double height = rows > 0 ? rows * kTileHeight + (rows - 1) * kTileGap : 0;
    return {"Icons", grid, height};
}

// A sideways strip of every painted picture at thumbnail height, names beneath.
GallerySection artworkStrip(double width)
{
    auto strip = std::make_shared<ScrollView>(Rect{0, 0, width, kStripHeight});
    strip->alwaysBounceHorizontal = true;
    strip->showsVerticalScrollIndicator = false;
    double x = 0;
    for (const auto& name : artworkNames()) {
        Picture picture = Artwork::shared().named(name);
        // Names with no loadable picture are skipped without leaving a gap in the strip.
        if (picture.isEmpty())
            continue;
        Size size = picture.size();
        // Keeps the aspect ratio at the 116-point height, clamped to 48–160. A 400×300 picture
        // gives about 154.7; a 1000×300 picture gives 160.
        double thumbWidth = std::clamp(kThumbHeight * size.width / std::max(size.height, 1.0), 48.0, 160.0);
        auto thumb = std::make_shared<ImageView>(picture);
        thumb->setFrame({x, 0, thumbWidth, kThumbHeight});
        thumb->setContentMode(ContentMode::AspectFill);
        thumb->setClipsToBounds(true);
        thumb->layer().setCornerRadius(10);
        thumb->setRestorationIdentifier("artwork." + name);
        strip->addSubview(thumb);
        strip->addSubview(caption(name, {x, kThumbHeight + 8, thumbWidth, 16}));
        x += thumbWidth + 10;
    }
    // Drops the trailing 10-point gap, and never makes the content narrower than the strip itself.
    strip->setContentSize({std::max(x - 10, width), kStripHeight});
    return {"Artwork", strip, kStripHeight};
}

} // namespace

std::vector<GallerySection> makeAssetSections(GalleryContext& context)
{
    std::vector<GallerySection> sections;
    sections.push_back(iconGrid(context.width));
    sections.push_back(artworkStrip(context.width));
    return sections;
}

} // namespace qm::demo
