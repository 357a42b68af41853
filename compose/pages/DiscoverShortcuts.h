#pragma once
// The shortcuts page, opened from the settings page: every keyboard shortcut and desktop
// drop the app takes, and what each does.

#include "compose/pages/DiscoverPopPage.h"
#include "compose/pages/DiscoverShortcutsLayout.h"

#include <memory>

namespace qm {

class DiscoverShortcuts : public DiscoverPopPage {
public:
    static constexpr const char* kIdentifier = "shortcuts";

    DiscoverShortcutsLayout* layout() const { return layout_.lock().get(); }

protected:
    std::shared_ptr<DiscoverPopPageLayout> makeLayout() override;

private:
    std::weak_ptr<DiscoverShortcutsLayout> layout_;
};

} // namespace qm
