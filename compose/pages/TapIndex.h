#pragma once
// The tap on a question row of the FAQ and guide pages; it carries what the toggle needs:
// the row's number, its height, its icon and its expanded height.

#include "platform/views/Gestures.h"
#include "platform/views/ImageView.h"
#include "platform/views/LayoutValue.h"

#include <memory>

namespace qm {

class TapIndex : public TapGestureRecognizer {
public:
    using TapGestureRecognizer::TapGestureRecognizer;

    int index = 0;
    // The row's height (owned by the page's layout); weak.
    LayoutValue* constraint = nullptr;
    std::weak_ptr<ImageView> icon;
    // The row's expanded height.
    double height = 0;
};

} // namespace qm
