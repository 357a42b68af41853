#pragma once
// A frosted list as wide as its source view, hanging just under it with the trailing
// edges lined up; reports the tapped row's index and closes itself. Touches outside close
// it without a report.

#include "platform/views/BlurView.h"
#include "platform/views/Label.h"
#include "platform/views/StackView.h"

#include <functional>
#include <string>
#include <vector>

namespace qm {

class GestureRecognizer;

class MenuDropDown_2 : public View {
public:
    static constexpr double kRowHeight = 40;
    static constexpr double kGap = 6; // under the source
    static constexpr double kSpringDuration = 0.25;
    static constexpr double kRemoveDelay = 0.25;

    bool didLoad = false;
    std::weak_ptr<View> srcV;
    std::shared_ptr<BlurView> blur;
    std::shared_ptr<StackView> stack;
    std::vector<std::shared_ptr<View>> buttons;
    std::function<void(int)> completion;

    // Adds the menu to `host` under `source` with one row per entry; it builds and opens
    // when first drawn.
    void show(View& host, View& source, std::vector<std::string> entries);
    void tap(GestureRecognizer& recognizer);
    // The closing (and opening) look: transparent, shrunk and 10 points up.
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

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    Rect placement() const; // in the superview's coordinates
    void close();
    std::vector<std::string> entries_;
    bool closing_ = false;
};

} // namespace qm
