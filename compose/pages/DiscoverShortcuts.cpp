/*
 * Builds the shortcuts sheet and keeps only a weak reference, read back through layout().
 */
#include "compose/pages/DiscoverShortcuts.h"

namespace qm {

std::shared_ptr<DiscoverPopPageLayout> DiscoverShortcuts::makeLayout()
{
    auto layout = std::make_shared<DiscoverShortcutsLayout>();
    layout_ = layout;
    return layout;
}

} // namespace qm
