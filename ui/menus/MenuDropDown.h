#pragma once
// A frosted drop-down of buttons (with optional icons and a title bar) opened under or
// over a source view; reports the tapped button's index, or -1, and closes itself.

#include "platform/views/BlurView.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class MenuDropDown : public View {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kTopBarHeight = 36;
    static constexpr double kGap = 8; // between the source and the menu
    static constexpr double kSpringDuration = 0.25;

    struct Item {
        std::string text;
        Picture icon; // empty: no icon
    };

    std::shared_ptr<View> back; // shadowed card under the blur; the body
    std::shared_ptr<BlurView> blur;
    std::vector<std::shared_ptr<Button>> buttons;
    std::vector<std::shared_ptr<ImageView>> icons;
    std::shared_ptr<ScrollView> scrollV;
    std::shared_ptr<Label> topBar;
    std::function<void(int)> completion;
    Rect safeArea; // where the menu may go, in the host's coordinates
    std::weak_ptr<View> sourceV;
    std::optional<std::string> title;
    double width = 200;
    double margin = 16;
    bool isDown = true;

    // Covers `host`, lists `items` under `source` (over it when there is more room above)
    // and opens.
    void show(View& host, View& source, std::vector<Item> items);
    // A button was tapped: its index (-1 when not one of ours) goes to `completion`.
    void tap(const View& sender);
    // The closing look: both panes shrunk towards the source and transparent.
    void collapse();
    bool isClosing() const { return closing_; }

    bool pointInside(Point point, const Event* event) override;
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    // Escape closes it without a choice, as a touch outside does.
    bool performKeyCommand(const KeyChord& chord) override;
    void touchesBegan(const TouchSet&, const Event&) override {}
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesEnded(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}

private:
    void close(int index);
    bool closing_ = false;
};

} // namespace qm
