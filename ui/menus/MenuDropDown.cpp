/*
 * Shows a frosted drop-down that covers the whole host and lays out a shadowed card with a blur on
 * top. The blur holds an optional title bar and a scroll view of full-width buttons, with optional
 * icons and dividers between rows. show places the card below or above the source and snaps it to
 * the collapsed look without animation, then springs it open. A button tap, a touch on the source
 * or outside, and Escape all lead to close. close sets `closing_`, animates back to the collapsed
 * look, removes the view afterwards and hands the index to `completion`.
 */
#include "ui/menus/MenuDropDown.h"

#include "platform/graphics/Palette.h"
#include "ui/menus/OverlayTouch.h"

#include <algorithm>

namespace qm {

void MenuDropDown::show(View& host, View& source, std::vector<Item> items)
{
    // Held weakly, so the menu never keeps its source alive; collapse and hitTest lock it when
    // needed.
    sourceV = source.weak_from_this();
    setFrame(host.bounds());
    // Covering the host, together with pointInside always answering true, lets hitTest see every
    // touch in the host while the menu is open.
    host.addSubview(shared_from_this());
    // Example: a 390-wide host with no insets and a margin of 16 lets the card span x 16 to 374.
    safeArea = host.bounds().inset(host.safeAreaInsets()).insetBy(margin, margin);

    back = std::make_shared<View>();
    back->setBackgroundColor(paletteColor("Block 2"));
    back->layer().setCornerRadius(14);
    back->layer().setContinuousCorners(true);
    back->layer().setShadowColor(paletteColor("Black"));
    back->layer().setShadowOpacity(0.4);
    back->layer().setShadowRadius(16);
    // The shadow sits on a separate card under the blur, because the blur clips to its bounds and
    // its own shadow would be clipped away.
    addSubview(back);
    blur = std::make_shared<BlurView>(BlurStyle::Regular);
    blur->layer().setCornerRadius(14);
    blur->layer().setContinuousCorners(true);
    blur->setClipsToBounds(true);
    addSubview(blur);

    double top = 0;
    if (title) {
        topBar = std::make_shared<Label>();
        topBar->setText(*title);
        topBar->setFont(Font::system(11, Font::Weight::Medium));
        topBar->setTextColor(paletteColor("Gray50"));
        topBar->setTextAlignment(TextAlignment::Center);
        topBar->setFrame({0, 0, width, kTopBarHeight});
        blur->contentView()->addSubview(topBar);
        // `top` pushes the scroll view below the title bar and counts toward the wanted height.
        top = kTopBarHeight;
    }
    scrollV = std::make_shared<ScrollView>();
    scrollV->showsVerticalScrollIndicator = false;
    scrollV->showsHorizontalScrollIndicator = false;
    scrollV->setClipsToBounds(true);
    blur->contentView()->addSubview(scrollV);
    // Each button's action captures a weak reference, because the menu owns the buttons and a
    // strong capture would keep it alive.
    std::weak_ptr<View> weak = weak_from_this();
    for (size_t i = 0; i < items.size(); ++i) {
        auto button = std::make_shared<Button>(Rect{0, i * kRowHeight, width, kRowHeight});
        button->setTitle(items[i].text);
        button->setTitleColor(paletteColor("Label"));
        button->setFont(Font::system(14, Font::Weight::Medium));
        button->addAction(ControlEvent::TouchUpInside, [weak](Control& sender, ControlEvent) {
            if (auto self = std::static_pointer_cast<MenuDropDown>(weak.lock()))
                self->tap(sender);
        });
        scrollV->addSubview(button);
        buttons.push_back(button);
        if (!items[i].icon.isEmpty()) {
            auto icon = std::make_shared<ImageView>(items[i].icon);
            icon->setRenderingMode(RenderingMode::Template);
            icon->setTintColor(paletteColor("Label"));
            icon->setContentMode(ContentMode::AspectFit);
            icon->setUserInteractionEnabled(false);
            // The icon is 20 by 20, with 16 points to the trailing edge, and centred in the row:
            // 12 + 20 + 12 = 44.
            icon->setFrame({width - 16 - 20, i * kRowHeight + 12, 20, 20});
            scrollV->addSubview(icon);
            icons.push_back(icon);
        }
        // Dividers go only between rows, so 3 items get lines at y 44 and 88.
        if (i + 1 < items.size()) {
            auto line = std::make_shared<View>(Rect{16, (i + 1) * kRowHeight, width - 32, 0.5});
            line->setBackgroundColor(paletteColor("Divider"));
            line->setUserInteractionEnabled(false);
            scrollV->addSubview(line);
        }
    }
    double rows = items.size() * kRowHeight;
    scrollV->setContentSize({width, rows});

    // Under the source when it fits, else wherever there is more room.
    Rect src = source.convert(source.bounds(), &host);
    double wanted = top + rows;
    double below = safeArea.maxY() - (src.maxY() + kGap);
    double above = (src.minY() - kGap) - safeArea.minY();
    // Example: safe area y 16 to 800, source y 100 to 140, title and 3 items: wanted = 36 + 132 =
    // 168 and below = 800 − 148 = 652, so the menu opens downward. When neither side fits, the
    // larger side wins, the height is clipped to it, and the rows scroll.
    isDown = below >= wanted || below >= above;
    double height = std::max(0.0, std::min(wanted, isDown ? below : above));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A safe area narrower than the menu therefore pins it to the left edge.
    double x = std::clamp(src.midX() - width / 2, safeArea.minX(), std::max(safeArea.minX(), safeArea.maxX() - width));
    double y = isDown ? src.maxY() + kGap : src.minY() - kGap - height;
    // The card is computed in host coordinates and converted into the menu's own.
    Rect card = convertFrom(Rect{x, y, width, height}, &host);
    back->setFrame(card);
    blur->setFrame(card);
    scrollV->setFrame({0, top, width, std::max(0.0, height - top)});

    // The collapsed start state is set without animation, so only the spring back to identity and
    // full opacity is animated.
    View::performWithoutAnimation([&] { collapse(); });
    animateOverlaySpring(kSpringDuration, [&] {
        for (auto* v : {back.get(), static_cast<View*>(blur.get())}) {
            v->setTransform({});
            v->setAlpha(1);
        }
    });
}

void MenuDropDown::collapse()
{
    // Before show has run, there are no panes to transform.
    if (!back || !blur)
        return;
    // Towards the side the source is on, and towards the source vertically.
    double s = -1;
    if (auto source = sourceV.lock())
        s = source->convert(source->bounds(), this).midX() < blur->center().x ? -1 : 1;
    // Example: a 200-wide, 168-high card opening downward gives a horizontal shift of ±20 (flipped
    // when down) and a vertical shift of −16.8; opening upward gives +16.8.
    double dx = 0.1 * blur->bounds().width() * s;
    if (isDown)
        dx = -dx;
    double dy = isDown ? -0.1 * blur->bounds().height() : 0.1 * blur->bounds().height();
    for (auto* v : {back.get(), static_cast<View*>(blur.get())}) {
        v->setTransform(shrunkTransform(dx, dy));
        v->setAlpha(0);
    }
}

void MenuDropDown::close(int index)
{
    // Set first so that taps, touches and Escape during the closing animation are ignored.
    closing_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    animateOverlaySpring(kSpringDuration, [this] { collapse(); }, [weak](bool) {
        if (auto self = weak.lock())
            self->removeFromSuperview();
    });
    if (completion)
        completion(index);
}

void MenuDropDown::tap(const View& sender)
{
    if (closing_)
        return;
    auto it = std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return b.get() == &sender; });
    // The sender is matched by identity; a sender that is not one of the buttons reports −1.
    close(it == buttons.end() ? -1 : int(it - buttons.begin()));
}

bool MenuDropDown::pointInside(Point, const Event*)
{
    return true; // answers for the whole host while open
}

std::shared_ptr<View> MenuDropDown::hitTest(Point point, const Event* event)
{
    if (!back || isHidden() || !isUserInteractionEnabled())
        return nullptr;
    auto source = sourceV.lock();
    switch (classifyOverlayTouch(*this, back.get(), source.get(), point, event)) {
    case OverlayTouch::Body:
        // Children are tested directly, so the running transform and this view's own answer do not
        // block the buttons.
        return hitTestSubviews(*this, point, event);
    case OverlayTouch::Source:
        if (!closing_)
            close(-1);
        // The menu swallows the touch, so the source control does not receive it and open the menu
        // again.
        return shared_from_this();
    case OverlayTouch::Outside:
        if (event && !closing_)
            close(-1);
        // Returning null lets the touch reach the views underneath while the menu closes; probes
        // without an event close nothing.
        return nullptr;
    }
    return nullptr;
}

bool MenuDropDown::performKeyCommand(const KeyChord& chord)
{
    return closeOnEscape(chord, closing_, [this] { close(-1); });
}

} // namespace qm
