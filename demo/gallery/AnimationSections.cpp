/*
 * Builds the gallery's animation blocks: HijackAnimation and DotsTheAnimation, each filling a
 * styled card, and a loader card. makeAnimationSections returns them in that order with heights
 * 220, 240 and 120. The loader card runs its own small Loader, and its button shows the app-wide
 * Loader::shared() over the host controller's root view for kOverlaySeconds before fading it out
 * and removing it.
 */
#include "demo/gallery/AnimationSections.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ViewController.h"
#include "ui/anims/DotsTheAnimation.h"
#include "ui/anims/HijackAnimation.h"
#include "ui/anims/Loader.h"

namespace qm::demo {

namespace {

constexpr double kOverlaySeconds = 3;

// A dark rounded card that keeps what moves inside it.
void styleCard(View& card)
{
    card.setBackgroundColor(paletteColor("Block"));
    card.layer().setCornerRadius(14);
    card.layer().setContinuousCorners(true);
    card.layer().setBorderWidth(1);
    card.layer().setBorderColor(paletteColor("Stroke"));
    // Clipping keeps animated content inside the rounded corners and border.
    card.setClipsToBounds(true);
}

// A card whose single child fills it.
class FillCard : public View {
public:
    explicit FillCard(std::shared_ptr<View> child) : child_(std::move(child))
    {
        styleCard(*this);
        addSubview(child_);
    }

protected:
    // The child is resized on every layout pass, so it follows whatever width the gallery gives
    // the card.
    void layoutSubviews() override { child_->setFrame(bounds()); }

private:
    std::shared_ptr<View> child_;
};

// A small live loader beside a button that raises the app's shared loader over the
// whole page for a few seconds, as the edit screen does while a picture is processed.
class LoaderCard : public View {
public:
    explicit LoaderCard(ViewController* host) : host_(host)
    {
        styleCard(*this);

        preview_->layer().setCornerRadius(12);
        preview_->setClipsToBounds(true);
        addSubview(preview_);

        caption_->setText("Spins while a picture is processed");
        caption_->setFont("Gelion Regular", 14);
        caption_->setTextColor(paletteColor("Gray70"));
        caption_->setNumberOfLines(2);
        caption_->setUserInteractionEnabled(false);
        addSubview(caption_);

        button_->setTitle("Show over the page");
        button_->setFont(Font::named("Inter", 15, Font::Weight::Semibold));
        button_->setTitleColor(paletteColor("White"));
        button_->setBackgroundColor(paletteColor("Gradient_1"));
        button_->layer().setCornerRadius(20);
        button_->setRestorationIdentifier("showLoader");
        button_->addAction(ControlEvent::TouchUpInside, [this](Control&, ControlEvent) { showOverlay(); });
        addSubview(button_);
    }

protected:
    void layoutSubviews() override
    {
        const Rect b = bounds();
        // The preview is a square inset 12 points on each side. At the 120-point card height, side
        // = 96, so the caption and button start at x = 96 + 28 = 124.
        const double side = b.height() - 24;
        preview_->setFrame({12, 12, side, side});
        // Setting size, starting the loader and setting its alpha happen only on the first layout,
        // not again on every later pass.
        if (!started_) {
            started_ = true;
            preview_->size = 20;
            preview_->start();
            preview_->setAlpha(1);
        }
        const double x = side + 28;
        caption_->setFrame({x, 18, b.width() - x - 16, 40});
        // The button is at most 200 wide and sits 56 above the bottom edge: y = 64 on a 120-point
        // card.
        button_->setFrame({x, b.height() - 56, std::min(200.0, b.width() - x - 16), 40});
    }

private:
    void showOverlay()
    {
        // Without a host or a loaded root view the tap does nothing.
        View* root = host_ ? host_->view().get() : nullptr;
        if (!root)
            return;
        const auto& loader = Loader::shared();
        // The shared loader takes the root's bounds as they are at tap time and is added on top of
        // the whole page, fading in over 0.25 s.
        loader->setFrame(root->bounds());
        loader->size = 20;
        loader->start();
        root->addSubview(loader);
        View::animate(0.25, 0, 1.0, 0, {}, [&] { loader->setAlpha(1); });
        // After kOverlaySeconds the main run loop fades the shared loader out and removes it from
        // its superview once the fade completes. The block fetches Loader::shared() again and does
        // not capture this.
        RunLoop::main().asyncAfter(kOverlaySeconds, [] {
            const auto& shown = Loader::shared();
            View::animate(0.25, 0, 1.0, 0, {}, [&] { shown->setAlpha(0); },
                          [](bool) { Loader::shared()->removeFromSuperview(); });
        });
    }

    ViewController* host_; // weak: the gallery outlives its sections
    std::shared_ptr<Loader> preview_ = std::make_shared<Loader>();
    std::shared_ptr<Label> caption_ = std::make_shared<Label>();
    std::shared_ptr<Button> button_ = std::make_shared<Button>();
    bool started_ = false;
};

} // namespace

std::vector<GallerySection> makeAnimationSections(GalleryContext& context)
{
    std::vector<GallerySection> sections;

    auto hijack = std::make_shared<HijackAnimation>();
    hijack->setFirstColor(paletteColor("Gradient_1"));
    hijack->setSecondColor(paletteColor("Gradient_2"));
    sections.push_back({"HijackAnimation", std::make_shared<FillCard>(hijack), 220});

    auto dots = std::make_shared<DotsTheAnimation>();
    dots->setFirstColor(paletteColor("Gradient_1"));
    dots->setSecondColor(paletteColor("Gradient_2"));
    sections.push_back({"DotsTheAnimation", std::make_shared<FillCard>(dots), 240});

    sections.push_back({"Loader", std::make_shared<LoaderCard>(context.host), 120});
    return sections;
}

} // namespace qm::demo
