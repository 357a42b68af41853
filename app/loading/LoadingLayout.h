#pragma once
// The loading screen's root view: a black page with the app's mark in the middle.

#include "platform/views/ImageView.h"
#include "platform/views/View.h"

#include <memory>

namespace qm {

class LoadingLayout : public View {
public:
    static constexpr double kMarkSide = 48;

    LoadingLayout();

    const std::shared_ptr<ImageView> loading;

protected:
    void layoutSubviews() override;
};

} // namespace qm
