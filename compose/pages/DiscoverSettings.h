#pragma once
// The settings page: share the app's store page, send feedback, follow the product's
// social page, and open the questions page or the shortcuts page over this one.

#include "compose/pages/DiscoverPopPage.h"
#include "compose/pages/DiscoverSettingsLayout.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qm {

class SystemServices;
class UX;

class DiscoverSettings : public DiscoverPopPage {
public:
    static constexpr const char* kNoSocialPage = "No social page is set up";
    static constexpr const char* kOpenFailed = "The page could not be opened";

    // `socialUrl` is the configured social page; `makeFaqs` makes the questions page.
    DiscoverSettings(UX& ux, SystemServices& services, std::optional<std::string> socialUrl,
                     std::function<std::shared_ptr<ViewController>()> makeFaqs);
    ~DiscoverSettings() override;

    // The share sheet with the store page, anchored on `sender` (the page's view for none).
    void share(View* sender);
    // The feedback mail, or its in-app stand-in.
    void feedBack();
    // Opens the social page.
    void follow();
    // Presents the questions page over this one, without animation.
    void faqs();
    // Presents the shortcuts page over this one, without animation.
    void shortcuts();

protected:
    std::shared_ptr<DiscoverPopPageLayout> makeLayout() override;
    void viewDidLoad() override;

private:
    void say(const std::string& message);

    UX& ux_;
    SystemServices& services_;
    std::optional<std::string> socialUrl_;
    std::function<std::shared_ptr<ViewController>()> makeFaqs_;
    std::weak_ptr<DiscoverSettingsLayout> layout_;
};

} // namespace qm
