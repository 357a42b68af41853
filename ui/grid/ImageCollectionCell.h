#pragma once
// A card of the image grid: a rounded picture with text lines under it, and a small
// red delete button that shows while the grid is in delete mode.

#include "platform/graphics/Color.h"
#include "platform/views/CollectionViewCell.h"

#include <functional>
#include <memory>
#include <vector>

namespace qm {

class GestureRecognizer;
class ImageCollection;
class ImageView;
class Label;
class StackView;
class UIViewBiggerPoint;

class ImageCollectionCell : public CollectionViewCell {
public:
    static constexpr double kDeleteButtonSize = 20;

    ImageCollectionCell();
    ~ImageCollectionCell() override;

    std::shared_ptr<View> container;
    std::shared_ptr<ImageView> imgV;
    // Created on the first configuration, kept for the card's life.
    std::vector<std::shared_ptr<Label>> labels;
    std::shared_ptr<StackView> stack;
    std::shared_ptr<UIViewBiggerPoint> deleteB;
    // Space below the picture for the labels.
    double labelHeight = 28;
    // The grid that configured the card last; weak.
    std::weak_ptr<ImageCollection> col;
    bool didLoad = false;

    Color backColor() const { return backColor_; }
    void setBackColor(Color color);
    bool enableDelete() const { return enableDelete_; }
    // On: a long press puts the grid into delete mode. Off: removes the long presses
    // and hides the delete button.
    void setEnableDelete(bool on);

    // Long-press handler: on its start, the grid enters delete mode.
    void longPress(GestureRecognizer& recognizer);
    // Leaves delete mode on the grid.
    void hideDelete();
    // Asks for confirmation, then deletes the card's item from the grid.
    void deleteAlert();
    void showDeleteB();
    void hideDeleteB();

    // The grid's standard card animation: a 0.25 s critically damped spring that keeps
    // touches flowing.
    static void animateCard(const std::function<void()>& changes);

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    void deleteConfirmed();
    Color backColor_ = Color::clear();
    bool enableDelete_ = false;
    bool treeBuilt_ = false;
};

} // namespace qm
