/*
 * Sets up the style page with the colour identifier, title and search placeholder.
 */
#include "compose/pages/DiscoverColors.h"

namespace qm {

DiscoverColors::DiscoverColors(std::shared_ptr<OptionList> model)
    : DiscoverStyle(std::move(model), "colors", "Colors", "Search colors")
{
}

} // namespace qm
