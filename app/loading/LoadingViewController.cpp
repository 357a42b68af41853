/*
 * Shows the loading layout and spins its mark. viewDidLoad hides the mark and subscribes to app
 * activation; both appearing and each activation start an endless rotation and a fade-in. The
 * layout is held weakly, so once the view is gone loading() gives none and spin does nothing.
 */
#include "app/loading/LoadingViewController.h"

#include "app/Notifications.h"
#include "app/loading/LoadingLayout.h"
#include "platform/animation/Animation.h"

#include <numbers>

namespace qm {

ImageView* LoadingViewController::loading() const
{
    auto layout = layout_.lock();
    return layout ? layout->loading.get() : nullptr;
}

void LoadingViewController::loadView()
{
    auto layout = std::make_shared<LoadingLayout>();
    layout_ = layout;
    setView(layout);
}

void LoadingViewController::viewDidLoad()
{
    if (auto* mark = loading())
        mark->setAlpha(0);
    becameActive_ = notes::observe(notes::appDidBecomeActive, [this] { spin(); });
}

void LoadingViewController::viewDidAppear(bool animated)
{
    (void)animated;
    spin();
}

void LoadingViewController::spin()
{
    ImageView* mark = loading();
    if (!mark)
        return;
    auto rotation = std::make_shared<BasicAnimation>(kSpinKey);
    rotation->fromValue = 0.0;
    // One full turn, from 0 to 2π radians, every kSpinDuration (0.8 s), repeated without end.
    rotation->toValue = 2 * std::numbers::pi;
    rotation->duration = kSpinDuration;
    rotation->repeatCount = Animation::kEndless;
    mark->layer().addAnimation(rotation, kSpinKey);
    View::animate(kFadeInDuration, [mark] { mark->setAlpha(1); });
}

} // namespace qm
