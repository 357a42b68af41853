#pragma once
// One button of an alert: its title, its kind and what it does once the alert is gone.

#include <functional>
#include <string>

namespace qm {

class AlertAction {
public:
    enum class Style { Default, Cancel, Destructive };
    using Handler = std::function<void(AlertAction&)>;

    explicit AlertAction(std::string title, Style style = Style::Default, Handler handler = {})
        : title_(std::move(title)), style_(style), handler_(std::move(handler))
    {
    }

    const std::string& title() const { return title_; }
    Style style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    const Handler& handler() const { return handler_; }

private:
    std::string title_;
    Style style_;
    Handler handler_;
    bool enabled_ = true;
};

} // namespace qm
