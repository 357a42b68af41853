/*
 * Builds the loading page: a black background with the Loading icon, aspect-fit, centred at a
 * fixed square size.
 */
#include "app/loading/LoadingLayout.h"

#include "platform/graphics/Icons.h"

namespace qm {

LoadingLayout::LoadingLayout() : loading(std::make_shared<ImageView>(iconNamed("Loading")))
{
    setRestorationIdentifier("loading");
    setBackgroundColor(Color::black());
    loading->setContentMode(ContentMode::AspectFit);
    addSubview(loading);
}

void LoadingLayout::layoutSubviews()
{
    const Rect b = bounds();
    // Centred on the midpoint of the bounds: in a 390 by 844 view, the 48-point mark's origin is
    // at 171, 398.
    loading->setFrame({b.midX() - kMarkSide / 2, b.midY() - kMarkSide / 2, kMarkSide, kMarkSide});
}

} // namespace qm
