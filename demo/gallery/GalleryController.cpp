/*
 * Assembles the gallery page. loadView creates the root and a vertically bouncing scroll page.
 * viewDidLoad calls each registered factory in order with the controller and the content width,
 * collects their sections, and adds a title label and the block view for each one. layoutPage then
 * stacks the titles and blocks down the page. titles_ and sections_ are matched by index, so they
 * must grow together.
 */
#include "demo/gallery/GalleryController.h"

#include "demo/gallery/AnimationSections.h"
#include "demo/gallery/AssetSections.h"
#include "demo/gallery/GridSections.h"
#include "demo/gallery/MenuSections.h"
#include "demo/gallery/SliderSections.h"
#include "demo/gallery/StyledSections.h"
#include "demo/gallery/TagSections.h"
#include "demo/gallery/ViewSections.h"

#include "platform/graphics/Palette.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"

namespace qm::demo {

namespace {

constexpr double kMargin = 16;
constexpr double kTitleHeight = 34;
constexpr double kGap = 20;

// The families in page order; each adds its blocks from its own file.
const std::vector<GallerySectionFactory>& registered()
{
    static const std::vector<GallerySectionFactory> list = {
        makeStyledSections,
        makeTagSections,
        makeSliderSections,
        makeMenuSections,
        makeGridSections,
        makeAnimationSections,
        makeAssetSections,
        makeViewSections,
    };
    return list;
}

} // namespace

// Returns a copy of the static list, so callers cannot change the registered order.
std::vector<GallerySectionFactory> GalleryController::factories() { return registered(); }

void GalleryController::loadView()
{
    auto root = std::make_shared<View>();
    root->setRestorationIdentifier("gallery");
    root->setBackgroundColor(Color::rgb(0.05, 0.05, 0.07));
    setView(root);
    page_ = std::make_shared<ScrollView>();
    page_->setRestorationIdentifier("galleryPage");
    page_->alwaysBounceVertical = true;
    root->addSubview(page_);
}

void GalleryController::viewDidLoad()
{
    auto& root = *view();
    // Before the view has a size, the blocks are built for a 390-point width, giving 358 after the
    // margins.
    double width = root.bounds().size.width > 0 ? root.bounds().size.width : 390;
    GalleryContext context{this, width - 2 * kMargin};
    for (auto factory : factories())
        for (auto& section : factory(context))
            sections_.push_back(std::move(section));
    for (auto& section : sections_) {
        auto title = std::make_shared<Label>();
        title->setText(section.title);
        title->setFont(Font::system(13, Font::Weight::Semibold));
        title->setTextColor(Color::white(1, 0.55));
        title->setUserInteractionEnabled(false);
        page_->addSubview(title);
        titles_.push_back(title);
        // Any identifier the factory gave the block's view is replaced by its title, which is how
        // the driver finds it.
        section.view->setRestorationIdentifier(section.title);
        page_->addSubview(section.view);
    }
    layoutPage();
}

void GalleryController::layoutPage()
{
    Rect bounds = view()->bounds();
    if (bounds.size.width <= 0)
        bounds.size = {390, 844};
    page_->setFrame(bounds);
    // The first title sits at y = 56 and its block at 90. Each block is followed by a 20-point gap
    // before the next title.
    double y = 56;
    for (size_t i = 0; i < sections_.size(); ++i) {
        titles_[i]->setFrame({kMargin, y, bounds.size.width - 2 * kMargin, kTitleHeight});
        y += kTitleHeight;
        sections_[i].view->setFrame({kMargin, y, bounds.size.width - 2 * kMargin, sections_[i].height});
        y += sections_[i].height + kGap;
    }
    // The 40 extra points leave room below the last block when the page is scrolled to the end.
    page_->setContentSize({bounds.size.width, y + 40});
}

} // namespace qm::demo
