#pragma once
// A row of tabs: tapping an item makes it the chosen one (colours, icon tint, scale) and
// posts "stackview.hightlight.<restoration identifier>" with the item's position.

#include "platform/views/GestureRecognizer.h"
#include "platform/views/StackView.h"

namespace qm {

class UIStackViewHighlight : public StackView {
public:
    static constexpr const char* kNotificationPrefix = "stackview.hightlight.";

    UIStackViewHighlight();
    explicit UIStackViewHighlight(const Rect& frame);

    Color buttonClickColor = Color::white();
    Color buttonUnClickColor = Color::black();
    Color iconClickColor = Color::white();
    Color iconUnClickColor = Color::white();
    // Scale of the chosen item, in percent.
    double scaleX100 = 100;

    bool didLoad() const { return didLoad_; }
    // Position of the chosen item.
    int index() const { return index_; }

    // The tap handler of every item; a recogniser without a view does nothing.
    void switchType(GestureRecognizer& recognizer);

    std::string notificationName() const { return kNotificationPrefix + restorationIdentifier(); }

protected:
    void draw(const Rect& rect) override;

private:
    void paint(View& item, bool chosen);

    bool didLoad_ = false;
    int index_ = 0;
};

} // namespace qm
