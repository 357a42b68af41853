/*
 * Builds a grid cell's views in load, which the constructor, draw and configure each call; load
 * does its work only once. configure looks up the cell's row in the weak option list and shows
 * that option's picture and name. For a missing list or an out-of-range row it shows an empty cell
 * with the placeholder. Selection looks go through applySelection, which is animated only when the
 * state really changes and animations are enabled.
 */
#include "compose/pages/DiscoverPopPageCell.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"

namespace qm {

DiscoverPopPageCell::DiscoverPopPageCell() { load(); }

void DiscoverPopPageCell::load()
{
    if (didLoad_)
        return;
    didLoad_ = true;
    // Fill together with clipping crops any picture to the square.
    imageV->setContentMode(ContentMode::AspectFill);
    imageV->setBackgroundColor(paletteColor("Block 2"));
    imageV->layer().setCornerRadius(8);
    imageV->layer().setContinuousCorners(true);
    // The border colour is set now, but its width stays 0 until the cell is selected, so the white
    // frame appears only on selection.
    imageV->layer().setBorderColor(paletteColor("White"));
    imageV->setClipsToBounds(true);
    imageV->setUserInteractionEnabled(false);
    addSubview(imageV);

    placeholder->setImage(iconNamed("NoImage"));
    placeholder->setRenderingMode(RenderingMode::Template);
    placeholder->setTintColor(paletteColor("Gray50"));
    placeholder->setContentMode(ContentMode::Center);
    placeholder->setUserInteractionEnabled(false);
    imageV->addSubview(placeholder);

    labelBox->setBackgroundColor(paletteColor("Gray5"));
    // Half the height rounds the box into a pill: a radius of 13 for a height of 26.
    labelBox->layer().setCornerRadius(kLabelHeight / 2);
    labelBox->layer().setContinuousCorners(true);
    labelBox->setUserInteractionEnabled(false);
    addSubview(labelBox);

    label->setFont(FontTable::shared().font("Gelion-Medium", 12));
    label->setTextColor(paletteColor("White"));
    label->setTextAlignment(TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    // Long names shrink down to 60% of 12, that is 7.2 points, before they are cut.
    label->setMinimumScaleFactor(0.6);
    labelBox->addSubview(label);
}

void DiscoverPopPageCell::draw(const Rect& rect)
{
    CollectionViewCell::draw(rect);
    load();
}

void DiscoverPopPageCell::layoutSubviews()
{
    const Rect b = bounds();
    // The picture is square at the cell's width, and the name box starts 8 below it, so an item is
    // its width plus 34 tall.
    const double side = b.size.width;
    imageV->setFrame({0, 0, side, side});
    placeholder->setFrame(imageV->bounds());
    labelBox->setFrame({0, side + kLabelGap, side, kLabelHeight});
    label->setFrame(labelBox->bounds().insetBy(8, 0));
}

void DiscoverPopPageCell::configure(int row)
{
    load();
    auto list = model.lock();
    // Negative rows are rejected before the cast to size_t, which would otherwise turn them into
    // huge indices.
    if (!list || row < 0 || static_cast<size_t>(row) >= list->trueDatas.size()) {
        imageV->setImage(Picture());
        label->setText("");
        placeholder->setHidden(false);
        return;
    }
    const auto& item = list->trueDatas[static_cast<size_t>(row)];
    // An option without an image gets an empty picture, so hasPicture is false and the placeholder
    // stays visible.
    imageV->setImage(item.image.value_or(Picture()));
    placeholder->setHidden(hasPicture());
    label->setText(item.name);
}

void DiscoverPopPageCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    // Only the picture is cleared here; configure and setSelected set the name and the selection
    // look again.
    imageV->setImage(Picture());
}

void DiscoverPopPageCell::setSelected(bool selected)
{
    // Compared before the base call, since isSelected already returns the new value after it.
    const bool changed = selected != isSelected();
    CollectionViewCell::setSelected(selected);
    // A cell being placed or recycled takes its look at once.
    auto* context = AnimationContext::current();
    // An unchanged state, or a change made with animations turned off, is applied at once.
    if (!changed || (context && !context->enabled())) {
        applySelection(selected);
        return;
    }
    AnimationOptions options;
    options.allowUserInteraction = true; // a quick second tap unpicks
    View::animate(kSelectionDuration, 0, 1.0, 0, options, [&] { applySelection(selected); });
}

void DiscoverPopPageCell::applySelection(bool selected)
{
    imageV->layer().setBorderWidth(selected ? kSelectedBorder : 0);
    labelBox->setBackgroundColor(paletteColor(selected ? "White" : "Gray5"));
    label->setTextColor(paletteColor(selected ? "Black" : "White"));
}

} // namespace qm
