/*
 * Runs the settings sheet. viewDidLoad binds each row of the layout to one action, and every
 * action does nothing once the page is closing. Sharing and feedback are handed to UX. follow
 * opens the configured social page through the system URL opener and shows a toast when the page
 * cannot be opened. faqs and shortcuts present another page over this one.
 */
#include "compose/pages/DiscoverSettings.h"

#include "compose/pages/DiscoverShortcuts.h"

#include "platform/window/SystemServices.h"
#include "results/rating/UX.h"
#include "ui/menus/AlertView.h"
#include "ui/styled/TapHighlight.h"

namespace qm {

DiscoverSettings::DiscoverSettings(UX& ux, SystemServices& services, std::optional<std::string> socialUrl,
                                   std::function<std::shared_ptr<ViewController>()> makeFaqs)
    : ux_(ux), services_(services), socialUrl_(std::move(socialUrl)), makeFaqs_(std::move(makeFaqs))
{
}

DiscoverSettings::~DiscoverSettings() = default;

std::shared_ptr<DiscoverPopPageLayout> DiscoverSettings::makeLayout()
{
    // A typed weak pointer is kept besides the base's, so the rows can be reached later.
    auto layout = std::make_shared<DiscoverSettingsLayout>();
    layout_ = layout;
    return layout;
}

void DiscoverSettings::viewDidLoad()
{
    // The base runs first so Done and the outside-tap and swipe handling are wired.
    DiscoverPopPage::viewDidLoad();
    auto layout = layout_.lock();
    if (!layout)
        return;
    std::weak_ptr<DiscoverSettings> weak = std::static_pointer_cast<DiscoverSettings>(shared_from_this());
    // Each row shows its tap highlight and then runs its action, but only while the page is still
    // alive.
    auto bind = [&](SettingsRow& row, std::function<void(DiscoverSettings&, View&)> action) {
        row.addAction(ControlEvent::TouchUpInside, [weak, action = std::move(action)](Control& sender, ControlEvent) {
            tapHighlight(sender);
            if (auto page = weak.lock())
                action(*page, sender);
        });
    };
    // The tapped row becomes the share sheet's anchor.
    bind(*layout->shareB, [](DiscoverSettings& page, View& sender) { page.share(&sender); });
    bind(*layout->feedbackB, [](DiscoverSettings& page, View&) { page.feedBack(); });
    bind(*layout->followB, [](DiscoverSettings& page, View&) { page.follow(); });
    bind(*layout->faqsB, [](DiscoverSettings& page, View&) { page.faqs(); });
    bind(*layout->shortcutsB, [](DiscoverSettings& page, View&) { page.shortcuts(); });
}

void DiscoverSettings::share(View* sender)
{
    if (isClosing())
        return;
    ux_.shareApp(*this, sender ? sender : view().get());
}

void DiscoverSettings::feedBack()
{
    if (isClosing())
        return;
    ux_.writeFeedback(*this);
}

void DiscoverSettings::follow()
{
    if (isClosing())
        return;
    // A missing or empty address shows a toast and tries nothing.
    if (!socialUrl_ || socialUrl_->empty()) {
        say(kNoSocialPage);
        return;
    }
    std::weak_ptr<DiscoverSettings> weak = std::static_pointer_cast<DiscoverSettings>(shared_from_this());
    // There are two ways to fail, and both show kOpenFailed: the request itself is refused, or the
    // completion reports that the page did not open. The completion holds the page weakly because
    // the page may close first.
    Status asked = services_.urlOpener()->openURL(*socialUrl_, [weak](Status opened) {
        if (auto page = weak.lock(); page && !opened)
            page->say(kOpenFailed);
    });
    if (!asked)
        say(kOpenFailed);
}

void DiscoverSettings::faqs()
{
    if (isClosing() || !makeFaqs_)
        return;
    // A factory that returns no page is ignored.
    if (auto page = makeFaqs_())
        present(std::move(page), false);
}

void DiscoverSettings::shortcuts()
{
    if (isClosing())
        return;
    // The list needs nothing from the app's shared objects.
    present(std::make_shared<DiscoverShortcuts>(), false);
}

void DiscoverSettings::say(const std::string& message)
{
    // Without a loaded view there is nothing to show the toast on, so the message is dropped.
    if (isViewLoaded())
        showToast(message, *view());
}

} // namespace qm
