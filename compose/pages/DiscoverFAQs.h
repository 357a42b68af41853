#pragma once
// The questions page: the FAQ pairs as rows that open to show their answer and close
// again on a tap; any number may be open at once.

#include "compose/catalogue/FaqList.h"
#include "compose/pages/DiscoverFAQsLayout.h"
#include "compose/pages/DiscoverPopPage.h"
#include "compose/pages/TapIndex.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class Model;

class DiscoverFAQs : public DiscoverPopPage {
public:
    static constexpr double kCollapsedHeight = FaqRowView::kHeaderHeight;
    // A row at least this tall counts as open.
    static constexpr double kOpenHeight = 60;
    static constexpr double kToggleDuration = 0.35;

    explicit DiscoverFAQs(const Model& model);
    ~DiscoverFAQs() override;

    // The pairs this page lists.
    virtual const std::vector<QuestionAnswer>& list() const;

    // The rows' recognisers, in order (none before the view loads).
    const std::vector<std::shared_ptr<TapIndex>>& taps() const { return taps_; }
    // Opens a closed row, closes an open one.
    void reviewWithG(TapIndex& tap);

protected:
    DiscoverFAQs(const Model& model, std::string identifier, std::string title);
    const Model& model;

    std::shared_ptr<DiscoverPopPageLayout> makeLayout() override;
    void viewDidLoad() override;

private:
    std::string identifier_;
    std::string title_;
    std::weak_ptr<DiscoverFAQsLayout> layout_;
    std::vector<std::shared_ptr<TapIndex>> taps_;
};

} // namespace qm
