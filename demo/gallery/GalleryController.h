#pragma once
// The demo's component gallery: every interface component on one scrollable page, each
// live, so it can be tried by hand and listed by one automation `tree`.

#include "demo/gallery/GallerySection.h"
#include "platform/views/ViewController.h"

namespace qm {
class ScrollView;
}

namespace qm::demo {

class GalleryController : public ViewController {
public:
    // The families shown, in page order.
    static std::vector<GallerySectionFactory> factories();

    ScrollView* page() const { return page_.get(); }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void layoutPage();

    std::shared_ptr<ScrollView> page_;
    std::vector<GallerySection> sections_;
    std::vector<std::shared_ptr<View>> titles_;
};

} // namespace qm::demo
