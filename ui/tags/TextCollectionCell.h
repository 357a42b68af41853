#pragma once
// One chip of a tag collection: a rounded body holding optional icons around a text
// label, and a remove badge that hangs over its top-right corner. The label belongs to
// the collection and moves into whichever chip shows its item.

#include "platform/views/CollectionViewCell.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/LayoutValue.h"
#include "platform/views/StackView.h"

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class TapGestureRecognizer;

class TextCollectionCell : public CollectionViewCell {
public:
    // The chip spring: 0.25 s, critically damped, from rest.
    static constexpr double kChipDuration = 0.25;
    // Icons fade in or out a little after the widths start moving.
    static constexpr double kIconFadeDuration = 0.15;
    static constexpr double kIconFadeDelay = 0.1;
    static constexpr double kIconSpacing = 5;
    static constexpr double kBadgeSize = 18;
    // Text colour when the owner gives none (the dark appearance's label colour).
    static Color defaultTextColor() { return Color::white(); }

    TextCollectionCell();
    ~TextCollectionCell() override;

    // Runs `changes` in the chip spring.
    static void chipAnimation(const std::function<void()>& changes);

    const std::shared_ptr<View>& bigView() const { return bigView_; }
    const std::shared_ptr<StackView>& stackView() const { return stackView_; }
    const std::shared_ptr<ImageView>& removeButton() const { return removeButton_; }
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<ImageView>& leftIcon() const { return leftIcon_; }
    const std::shared_ptr<ImageView>& rightIcon() const { return rightIcon_; }
    const std::shared_ptr<View>& spaceLeftIcon() const { return spaceLeftIcon_; }
    const std::shared_ptr<View>& spaceRightIcon() const { return spaceRightIcon_; }
    LayoutValue* leftIconWidth() const { return leftIconWidth_.get(); }
    LayoutValue* rightIconWidth() const { return rightIconWidth_.get(); }
    LayoutValue* spaceLeftWidth() const { return spaceLeftWidth_.get(); }
    LayoutValue* spaceRightWidth() const { return spaceRightWidth_.get(); }
    bool didLoad() const { return didLoad_; }
    const std::optional<Color>& iconColor() const { return iconColor_; }

    // Shows `label` between the icons; `icon` goes on the sides that are on.
    void setContent(std::shared_ptr<Label> label, const Picture& icon, bool left, bool right);
    // Opens or closes the icon slots (animated) and fades the icons.
    void setIconsVisible(bool visible, bool left, bool right);
    // Draws the badge from the label's text colour and the chip's own tint and shows it.
    void showRemoveButton();
    // Hides the badge; it then ignores touches.
    void hideRemoveButton();
    // Fill colour and, unless `keepRadius`, the corner radius of the body.
    void setChipColor(std::optional<Color> color, double radius, bool keepRadius = false);
    // Border of the body.
    void setChipBorder(Color color, double width);
    // Text colour (none: the default) and icon tint (none: inherited).
    void setContentColor(std::optional<Color> color)
    {
        setTextColor(color);
        setIconColor(color);
    }
    void setTextColor(std::optional<Color> color);
    void setIconColor(std::optional<Color> color);

    // The chip's own tint, which the badge is drawn with (black when none).
    const std::optional<Color>& chipTint() const { return chipTint_; }
    void setChipTint(std::optional<Color> tint);

    // What the chip's one tap recogniser does once a tap is recognised.
    void setTapHandler(std::function<void(TextCollectionCell&, GestureRecognizer&)> handler)
    {
        tapHandler_ = std::move(handler);
    }
    TapGestureRecognizer& tapRecognizer() const { return *tap_; }

    // Inside when inside the chip or any of its subviews (the overhanging badge).
    bool pointInside(Point point, const Event* event) override;

    // Height of the label's text in its font; 0 without text.
    double textHeight() const;

protected:
    void layoutSubviews() override;
    void draw(const Rect& rect) override;

private:
    void buildTree();
    Size arrangedSize(const View& view) const;

    std::shared_ptr<View> bigView_;
    std::shared_ptr<StackView> stackView_;
    std::shared_ptr<ImageView> removeButton_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ImageView> leftIcon_, rightIcon_;
    std::shared_ptr<View> spaceLeftIcon_, spaceRightIcon_;
    std::unique_ptr<LayoutValue> leftIconWidth_, rightIconWidth_, spaceLeftWidth_, spaceRightWidth_;
    bool didLoad_ = false;
    bool treeBuilt_ = false;
    std::optional<Color> iconColor_;
    std::optional<Color> chipTint_;
    std::shared_ptr<TapGestureRecognizer> tap_;
    std::function<void(TextCollectionCell&, GestureRecognizer&)> tapHandler_;
};

} // namespace qm
