#pragma once
// The prompt editing that every screen with a prompt box shares: a screen provides its
// input, its gradient display and its counter (the contract below) and gets the text
// change rule with its 500-character limit, keyword chips, clear, paste and a random
// sample prompt, all written into the shared settings' prompt.

#include "compose/catalogue/Catalogue.h"
#include "platform/foundation/Random.h"
#include "platform/graphics/Color.h"
#include "platform/views/TextInputView.h"
#include "service/DiscoverValue.h"
#include "ui/tags/TextCollectionDelegate.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class Label;
class SystemServices;
class TextCollection;
class TextView;
class TextViewGradient;
class View;

// Longest prompt a user may type, in user-perceived characters.
inline constexpr size_t kPromptLimit = 500;
inline constexpr std::string_view kPromptPlaceholder = "Imagine anything...";

// `part`, an interface that `owner` (held by a shared pointer) implements, as a weak
// handle for components that hold their delegates weakly; it lives as long as `owner`.
template <class Interface, class Owner>
std::weak_ptr<Interface> weakInterface(Owner& owner, Interface& part)
{
    return std::shared_ptr<Interface>(owner.shared_from_this(), &part);
}

// The prompt's length as the counter and the limit count it.
size_t promptLength(std::string_view text);
// "12/500".
std::string counterText(size_t count);
// Without leading and trailing U+0020 (other white space stays).
std::string trimmedPrompt(std::string_view text);

class DiscoverSearchDelegate : public TextCollectionDelegate, public TextInputDelegate {
public:
    // Layout and chip-flash springs.
    static constexpr double kLayoutDuration = 0.25;
    static constexpr double kChipFlashDuration = 0.2;

    // How a random sample lands: the prompt screen writes the prompt first and then runs
    // its text change; the advanced settings (and the onboarding) focus the input first.
    enum class RandomVariant { promptScreen, advanced };

    // What the editing reads and writes besides the screen's own views.
    struct Sources {
        std::shared_ptr<DiscoverValue> model;
        const Catalogue* catalogue = nullptr;
        SystemServices* services = nullptr;
        RandomSource random = systemRandom32;
    };

    explicit DiscoverSearchDelegate(Sources sources);
    ~DiscoverSearchDelegate() override;

    // --- the contract: the screen's views (weak; none before its view loads) ---
    virtual TextView* searchTextOnEdit() const = 0;
    virtual TextViewGradient* searchTextField() const = 0;
    // None for a screen without a counter.
    virtual Label* wordsCount() const { return nullptr; }
    // The view that lays itself out after an edit (the screen's root view).
    virtual View* editingView() const = 0;
    virtual RandomVariant randomVariant() const = 0;

    // Chip press colours: "Gray15", then transparent.
    std::pair<Color, Color> cellColorToggle() const;

    // The screen's reaction to an edit of the input. The default applies the limit, the
    // prompt, the counter and the display, then lays the screen out (layoutAfterEdit).
    virtual void searchTextDidChange();
    // The counter shows `count`/500.
    virtual void updateCounter(size_t count);

    // --- the shared algorithms ---
    // Takes the input's text as the prompt when it is within the limit (true), or puts the
    // last accepted text back (false). Layout is left to the caller.
    bool applyTextChange();
    void appendKeyword(const std::string& keyword);
    void clearPrompt();
    void pastePrompt();
    // `tapped` is the button that asked (it flashes); may be null.
    void randomPrompt(View* tapped);
    // Fills each chip row with its texts; this screen (`self`) becomes each row's delegate.
    void setupKeywordChips(const std::vector<std::pair<TextCollection*, std::vector<std::string>>>& rows,
                           std::weak_ptr<TextCollectionDelegate> self);

    // The display shows `text`, or the placeholder when it is empty, and refreshes its
    // gradient; colours are left alone.
    void showInDisplay(const std::string& text);
    // Whether the display shows `text` as the prompt (or the placeholder for an empty one),
    // in the colours that go with it.
    bool displayShows(const std::string& text) const;
    // Prompt colours (gradient text) or the placeholder's grey.
    void applyDisplayColours(bool hasPrompt);
    // The prompt was set from outside the input: the display, its colours, the input and
    // the counter follow it. Answers whether the display or the input changed; layout is
    // left to the caller.
    bool followPrompt();
    // The editing view lays itself out in the 0.25 s spring.
    void animateLayout();

    // A chip was tapped: it flashes, its word is appended and the input takes focus.
    void singleSelected(int row, TextCollection& collection) override;
    // The input reports an edit.
    void textInputDidChange(TextInputView& input) override;

protected:
    // Step 4 of a text change: how the screen lays itself out after an accepted edit.
    virtual void layoutAfterEdit() = 0;
    // The prompt screen's panel layout after a paste; nothing elsewhere.
    virtual void promptPanelLayout() {}
    // The onboarding keeps its display colours fixed.
    virtual bool changesDisplayColours() const { return true; }

    DiscoverValue::Value& settings() const { return *sources_.model->value; }
    const std::shared_ptr<DiscoverValue>& model() const { return sources_.model; }
    const Catalogue& catalogue() const { return *sources_.catalogue; }
    SystemServices& services() const { return *sources_.services; }
    const RandomSource& random() const { return sources_.random; }

private:
    // The last text the display took as a prompt: empty while it shows the placeholder.
    std::string acceptedText() const;

    Sources sources_;
    bool displayShowsPlaceholder_ = true;
};

} // namespace qm
