#pragma once
// The rating and feedback entry points: the review ask, the feedback mail and sharing the
// app's store page. One shared instance, created on first use.

namespace qm {

class View;
class ViewController;

class UX {
public:
    static UX& shared();

    // Presents the rating pop-up from `presenter` while "didRate" is false.
    void askForReview(ViewController& presenter);
    // The feedback mail (or, without a mail program, its fallback) from `presenter`.
    void writeFeedback(ViewController& presenter);
    // The share sheet with the store page's address, anchored on `anchor` (or the presenter's
    // view when none).
    void shareApp(ViewController& presenter, View* anchor);

    UX(const UX&) = delete;
    UX& operator=(const UX&) = delete;

private:
    UX() = default;
};

} // namespace qm
