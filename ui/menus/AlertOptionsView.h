#pragma once
// A centred card of choices over a dimmed backdrop: a title (and optional description)
// above a column of options. A tapped option reports its index and the card shrinks away;
// a touch outside the card closes it without a report and goes on to the views below.

#include "platform/graphics/Color.h"
#include "platform/views/Gestures.h"
#include "platform/views/Label.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// A text with its own colour; either may be left to the default.
struct StringStyle {
    std::optional<std::string> string;
    std::optional<Color> color;
};

// The tap recogniser of one option; `i` is the option's index.
class AlertGesture : public TapGestureRecognizer {
public:
    using TapGestureRecognizer::TapGestureRecognizer;
    int i = 0;
};

class AlertOptionsView : public View {
public:
    static constexpr double kSpringDuration = 0.3;

    std::shared_ptr<View> alert;
    std::shared_ptr<View> topbar;
    std::shared_ptr<Label> titView;
    std::shared_ptr<Label> descriptView;
    std::vector<std::shared_ptr<View>> buttons;
    std::vector<std::shared_ptr<Label>> labels;
    std::shared_ptr<View> mainSpacer;
    std::vector<std::shared_ptr<View>> spacer;
    std::function<void(int)> action;
    std::vector<StringStyle> options;
    StringStyle title;
    std::optional<StringStyle> descript;
    double titheight = 80;
    double itemheight = 80;
    double width = 240;

    // Covers `host`, builds the card from the fields above and opens it.
    void show(View& host);
    // An option's recogniser fired: report its `i`, then close.
    void optionTapped(AlertGesture& gesture);
    // The closed look: the card shrunk on its top edge and transparent, the backdrop clear.
    void collapse();
    bool isClosing() const { return closing_; }

    // Escape closes it without a choice, as a touch outside does.
    bool performKeyCommand(const KeyChord& chord) override;
    bool pointInside(Point point, const Event* event) override;
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;

private:
    void build();
    void close();
    bool closing_ = false;
};

} // namespace qm
