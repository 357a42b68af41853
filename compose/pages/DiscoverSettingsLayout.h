#pragma once
// The settings page's sheet: rows of icon, label and chevron (share the app, send
// feedback, follow us, questions, shortcuts), and the version under them.

#include "compose/pages/DiscoverPopPageLayout.h"
#include "platform/views/Control.h"
#include "platform/views/ImageView.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One settings row: a control 56 points high.
class SettingsRow : public Control {
public:
    static constexpr double kHeight = 56;
    SettingsRow(std::string identifier, std::string_view icon, std::string title);

    const std::shared_ptr<ImageView> icon = std::make_shared<ImageView>();
    const std::shared_ptr<Label> label = std::make_shared<Label>();
    const std::shared_ptr<ImageView> chevron = std::make_shared<ImageView>();

    std::string automationText() const override { return label->text(); }

protected:
    void layoutSubviews() override;
};

class DiscoverSettingsLayout : public DiscoverPopPageLayout {
public:
    // The version the build was made from (the footer reads "Quillmere <version>").
    static const char* version();

    DiscoverSettingsLayout();

    const std::shared_ptr<SettingsRow> shareB;
    const std::shared_ptr<SettingsRow> feedbackB;
    const std::shared_ptr<SettingsRow> followB;
    const std::shared_ptr<SettingsRow> faqsB;
    const std::shared_ptr<SettingsRow> shortcutsB;
    // Every row, top to bottom.
    std::vector<std::shared_ptr<SettingsRow>> rows;
    const std::shared_ptr<Label> footer;

protected:
    double preferredContentHeight(double width) const override;
    void layoutContent(const Rect& bounds) override;

private:
    std::vector<std::shared_ptr<View>> dividers_;
};

} // namespace qm
