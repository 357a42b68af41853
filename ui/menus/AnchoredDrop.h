#pragma once
// The behaviour the two anchored drop-down lists share: placement above their source
// control inside a host view, rows in a scrolling stack, the arrow under the body, the
// opening and closing springs, row taps and closing on touches outside the body.

#include "platform/views/ImageView.h"
#include "platform/views/ScrollView.h"
#include "platform/views/StackView.h"

#include <functional>
#include <string>
#include <vector>

namespace qm {

class GestureRecognizer;

class AnchoredDrop : public View {
public:
    static constexpr double kEdgeMargin = 20;     // from the host's leading and trailing edges
    static constexpr double kSafeTopClearance = 100;
    static constexpr double kArrowWidth = 37, kArrowHeight = 10;
    static constexpr double kCornerRadius = 12;
    static constexpr double kSpringDuration = 0.25;

    bool didLoad = false;
    // The chosen row, or -1 when closed without a choice.
    std::function<void(int)> completion;
    std::weak_ptr<View> view; // the source control
    std::shared_ptr<View> block;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<StackView> stack;
    std::shared_ptr<ImageView> arrow;
    std::vector<std::shared_ptr<View>> buttons;
    std::vector<std::string> strings;

    // A row's recogniser fired: report its index and close. Rows no longer listed are ignored.
    void tap(GestureRecognizer& recognizer);
    // The closing look: shrunk towards the bottom-left corner and transparent.
    void collapse();
    // Whether a closing animation has started (the result is already reported).
    bool isClosing() const { return closing_; }

    bool pointInside(Point point, const Event* event) override;
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    // Escape closes it without a choice, as a touch outside does.
    bool performKeyCommand(const KeyChord& chord) override;
    void touchesBegan(const TouchSet&, const Event&) override {}
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesEnded(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}

    // Adds the list to `host`, places it against the source, builds it and opens it.
    void open(View& host);

protected:
    AnchoredDrop();
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

    // The body size the rows (and title) want at the given width limit.
    virtual Size naturalSize(double maxWidth) = 0;
    // Where the body's bottom sits relative to the source's top (negative: above).
    virtual double bottomFromSourceTop() const = 0;
    // Builds the list's own parts and one row per entry into `buttons` (before layout).
    virtual void build() = 0;
    // Places the parts inside the body of the current size.
    virtual void layoutBody() = 0;
    // Press feedback on a tapped row before the list closes; none by default.
    virtual void pressFeedback(View& row) { (void)row; }
    // Rows' height and the stack's spacing.
    double rowsHeight(double rowHeight) const;
    // Gives a row its only recogniser: a tap that calls `tap`.
    void attachTap(View& row);
    double arrowScale() const;

private:
    void load();
    void close(int index);
    double arrowCenterX_ = 0; // in the list's coordinates
    bool closing_ = false;
};

} // namespace qm
