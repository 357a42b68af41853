#pragma once
// A modal alert: a title, a message, optional text fields and a row or column of
// action buttons on a dark rounded panel over a dimmed backdrop. It is presented over
// the current screen; tapping an action takes the alert away first and then runs the
// action's handler.

#include "platform/views/AlertAction.h"
#include "platform/views/TextField.h"
#include "platform/views/ViewController.h"

#include "platform/graphics/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class TextLayer;

// A view that shows one run of text; what the automation tree reports as its text.
class AlertTextView : public View {
public:
    AlertTextView();
    const std::string& text() const;
    void setText(std::string text);
    void setStyle(const Font& font, Color color, int maxLines = 0);
    // Height of the text wrapped at `width`.
    double heightFor(double width) const;
    std::string automationText() const override { return text(); }

protected:
    TextLayer& textLayer() const;
    TextAttributes attrs_;
};

class AlertController : public ViewController {
public:
    static constexpr double kPanelWidth = 270;
    static constexpr double kButtonHeight = 44;

    AlertController(std::string title, std::string message);
    ~AlertController() override;
    static std::shared_ptr<AlertController> make(std::string title, std::string message = {})
    {
        return std::make_shared<AlertController>(std::move(title), std::move(message));
    }

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }

    // Adds a button, in order; a second cancel action is refused (logged).
    void addAction(std::shared_ptr<AlertAction> action);
    std::shared_ptr<AlertAction> addAction(std::string title, AlertAction::Style style = AlertAction::Style::Default,
                                           AlertAction::Handler handler = {});
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }

    // Adds a text field; `configure` sets its placeholder, text or secure entry. The
    // first field takes the keyboard when the alert appears.
    void addTextField(const std::function<void(TextField&)>& configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }

    // What a tap on the action's button does: once only, the alert goes away and then
    // the handler runs. Disabled actions and taps after the first are ignored.
    void performAction(const AlertAction& action);

    // Escape chooses the cancel action, or the only action there is; with a choice to make
    // the alert keeps it, so it does not reach the screen below.
    bool performKeyCommand(const KeyChord& chord) override;

    // The panel (for layout checks and hit tests).
    View* panel() const { return panel_.get(); }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    friend class AlertRootView;
    void layoutPanel();
    // Buttons in display order: with two actions side by side, cancel first; otherwise
    // stacked, cancel last.
    std::vector<std::shared_ptr<AlertAction>> displayOrder() const;
    bool sideBySide() const;

    std::string title_, message_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<AlertTextView> titleView_, messageView_;
    std::vector<std::shared_ptr<View>> buttons_, separators_;
    bool acted_ = false;
};

} // namespace qm
