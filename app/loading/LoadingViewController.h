#pragma once
// The screen the window shows while the app starts: the app's mark spinning on black.

#include "platform/foundation/NotificationCenter.h"
#include "platform/views/ViewController.h"

#include <memory>

namespace qm {

class ImageView;
class LoadingLayout;

class LoadingViewController : public ViewController {
public:
    static constexpr const char* kSpinKey = "transform.rotation.z";
    static constexpr double kSpinDuration = 0.8;
    static constexpr double kFadeInDuration = 0.3;

    // The status bar is hidden while this screen shows (the desktop window has none).
    bool prefersStatusBarHidden() const { return true; }

    // The image view that spins; weak.
    ImageView* loading() const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void spin();

    std::weak_ptr<LoadingLayout> layout_;
    NotificationCenter::Token becameActive_;
};

} // namespace qm
