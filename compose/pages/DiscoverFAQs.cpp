/*
 * Builds one row per pair from list() on a DiscoverFAQsLayout. Each row's header gets a tap
 * recogniser that carries the row's index, its height value and its icon. A tap toggles that row
 * between 42 points and its measured open height with an animation. Subclasses change only list(),
 * the identifier and the title.
 */
#include "compose/pages/DiscoverFAQs.h"

#include "library/store/Model.h"
#include "platform/graphics/Icons.h"

namespace qm {

DiscoverFAQs::DiscoverFAQs(const Model& shared) : DiscoverFAQs(shared, "faqs", "FAQ") {}

DiscoverFAQs::DiscoverFAQs(const Model& shared, std::string identifier, std::string title)
    : model(shared), identifier_(std::move(identifier)), title_(std::move(title))
{
}

DiscoverFAQs::~DiscoverFAQs() = default;

const std::vector<QuestionAnswer>& DiscoverFAQs::list() const { return model.faqs; }

std::shared_ptr<DiscoverPopPageLayout> DiscoverFAQs::makeLayout()
{
    auto layout = std::make_shared<DiscoverFAQsLayout>(identifier_, title_);
    layout_ = layout;
    return layout;
}

void DiscoverFAQs::viewDidLoad()
{
    DiscoverPopPage::viewDidLoad();
    auto layout = layout_.lock();
    if (!layout)
        return;
    std::weak_ptr<DiscoverFAQs> weak = std::static_pointer_cast<DiscoverFAQs>(shared_from_this());
    const auto& pairs = list();
    for (size_t i = 0; i < pairs.size(); ++i) {
        FaqRowView& row = layout->addRow(pairs[i].question, pairs[i].answer);
        // The closure captures the page weakly; taps_ holds the recognisers for as long as the
        // page lives.
        auto tap = std::make_shared<TapIndex>([weak](GestureRecognizer& g) {
            auto page = weak.lock();
            if (auto* t = dynamic_cast<TapIndex*>(&g); page && t)
                page->reviewWithG(*t);
        });
        tap->index = static_cast<int>(i);
        // The recogniser points at the row's height value, which lives in a row held by the
        // layout's rows_.
        tap->constraint = &row.height;
        tap->icon = row.icon;
        row.header->addGestureRecognizer(tap);
        taps_.push_back(tap);
    }
}

void DiscoverFAQs::reviewWithG(TapIndex& tap)
{
    auto layout = layout_.lock();
    if (!layout || !tap.constraint)
        return;
    // Measured now, at the width the rows have: the text wraps differently in a resized
    // window.
    layout->layoutIfNeeded();
    tap.height = layout->expandedHeight(static_cast<size_t>(tap.index));
    LayoutValue& rowHeight = *tap.constraint;
    AnimationOptions options;
    options.allowUserInteraction = true;
    // A row below 60 opens to its measured height, and a row at 60 or above closes to 42. A row
    // whose open height is under 60 (42 + 8 with no answer) therefore reads as closed after every
    // tap.
    View::animate(kToggleDuration, 0, 1.0, 0, options, [&] {
        rowHeight = rowHeight.target() < kOpenHeight ? tap.height : kCollapsedHeight;
        if (auto icon = tap.icon.lock())
            icon->setImage(iconNamed(rowHeight.target() < kOpenHeight ? "Show" : "Hide"));
        layout->layoutIfNeeded();
    });
}

} // namespace qm
