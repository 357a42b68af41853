/*
 * Implements the prompt editing that screens share. Each edit path (typing, keyword chips, clear,
 * paste and a random sample) reads the screen's input through the contract accessors and checks
 * the grapheme-counted limit. It then writes the same text to the input, the gradient display, the
 * counter and the settings' prompt. displayShowsPlaceholder_ is the shared state: showInDisplay
 * sets it, and acceptedText and displayShows read it, so the display must be written through
 * showInDisplay for a rejected edit to restore the right text. Colours are applied separately
 * through applyDisplayColours, and layout is left to the caller or to layoutAfterEdit.
 */
#include "compose/editing/DiscoverSearchDelegate.h"

#include "platform/foundation/Graphemes.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Label.h"
#include "platform/views/TextView.h"
#include "platform/window/SystemServices.h"
#include "ui/styled/TapHighlight.h"
#include "ui/styled/TextViewGradient.h"
#include "ui/tags/TextCollection.h"

namespace qm {

namespace {

// Runs `changes` in an animation of `seconds` with the fixed spring arguments shown, then hands
// `done` the completion flag.
void spring(double seconds, const std::function<void()>& changes, std::function<void(bool)> done = {})
{
    View::animate(seconds, 0, 1.0, 0, AnimationOptions{}, changes, std::move(done));
}

} // namespace

// Counts grapheme clusters, so a character built from several code points counts once toward
// kPromptLimit.
size_t promptLength(std::string_view text) { return graphemeCount(text); }

std::string counterText(size_t count) { return std::to_string(count) + "/" + std::to_string(kPromptLimit); }

// Input made only of spaces gives an empty string. For "  a b ", first is 2 and last is 4, so
// substr(2, 3) gives "a b".
std::string trimmedPrompt(std::string_view text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

DiscoverSearchDelegate::DiscoverSearchDelegate(Sources sources) : sources_(std::move(sources)) {}

DiscoverSearchDelegate::~DiscoverSearchDelegate() = default;

std::pair<Color, Color> DiscoverSearchDelegate::cellColorToggle() const
{
    return {paletteColor("Gray15"), Color::clear()};
}

// Does nothing on a screen whose wordsCount is null.
void DiscoverSearchDelegate::updateCounter(size_t count)
{
    if (Label* counter = wordsCount())
        counter->setText(counterText(count));
}

// While the placeholder shows, the display's text is the placeholder, so empty is answered
// instead. applyTextChange writes this back into the input when an edit passes the limit.
std::string DiscoverSearchDelegate::acceptedText() const
{
    TextViewGradient* display = searchTextField();
    if (!display || displayShowsPlaceholder_)
        return {};
    return display->text();
}

void DiscoverSearchDelegate::showInDisplay(const std::string& text)
{
    TextViewGradient* display = searchTextField();
    if (!display)
        return;
    // The flag is set together with the text, so a prompt equal to the placeholder text is still
    // told apart from the placeholder.
    displayShowsPlaceholder_ = text.empty();
    display->setText(text.empty() ? std::string(kPromptPlaceholder) : text);
    display->refreshGradient();
}

bool DiscoverSearchDelegate::displayShows(const std::string& text) const
{
    TextViewGradient* display = searchTextField();
    // Matches only when the flag, the text and the colour all agree: a prompt needs white text and
    // the placeholder needs non-white text. After showInDisplay("cat") but before
    // applyDisplayColours(true), the text matches and the colour does not, so followPrompt shows
    // it again.
    if (!display || displayShowsPlaceholder_ != text.empty())
        return false;
    const bool coloured = display->textColor() == Color::white();
    return (text.empty() ? display->text() == kPromptPlaceholder && !coloured : display->text() == text && coloured);
}

void DiscoverSearchDelegate::applyDisplayColours(bool hasPrompt)
{
    TextViewGradient* display = searchTextField();
    if (!display)
        return;
    // The placeholder branch makes both gradient colours white and the text Gray30, which
    // displayShows reads back through textColor.
    if (hasPrompt) {
        display->setFirstColor(paletteColor("Gradient_1"));
        display->setSecondColor(paletteColor("Gradient_2"));
        display->setTextColor(Color::white());
    } else {
        display->setFirstColor(Color::white());
        display->setSecondColor(Color::white());
        display->setTextColor(paletteColor("Gray30"));
    }
    display->refreshGradient();
}

void DiscoverSearchDelegate::animateLayout()
{
    View* view = editingView();
    if (!view)
        return;
    // Held weakly, so an animation that outlives the screen does nothing.
    std::weak_ptr<View> weak = view->weak_from_this();
    spring(kLayoutDuration, [weak] {
        if (auto v = weak.lock()) {
            v->setNeedsLayout();
            v->layoutIfNeeded();
        }
    });
}

bool DiscoverSearchDelegate::followPrompt()
{
    const std::string p = settings().prompt();
    bool changed = false;
    // A keystroke has shown its text already; laying 500 characters out again costs a frame.
    if (!displayShows(p)) {
        showInDisplay(p);
        if (changesDisplayColours())
            applyDisplayColours(!p.empty());
        changed = true;
    }
    if (TextView* input = searchTextOnEdit(); input && input->text() != p) {
        input->setText(p);
        changed = true;
    }
    updateCounter(promptLength(p));
    return changed;
}

bool DiscoverSearchDelegate::applyTextChange()
{
    TextView* input = searchTextOnEdit();
    if (!input)
        return false;
    const std::string text = input->text();
    const size_t length = promptLength(text);
    // Over the limit, the input is reset to the last accepted text, so the prompt, counter and
    // display keep their old value. A paste taking 499 characters to 501 puts the 499 back.
    if (length > kPromptLimit) {
        input->setText(acceptedText());
        return false;
    }
    settings().setPrompt(text);
    updateCounter(length);
    showInDisplay(text);
    if (changesDisplayColours())
        applyDisplayColours(!text.empty());
    return true;
}

void DiscoverSearchDelegate::searchTextDidChange()
{
    // Layout follows only accepted edits, because a rejected edit has already been rolled back.
    if (applyTextChange())
        layoutAfterEdit();
}

void DiscoverSearchDelegate::textInputDidChange(TextInputView& input)
{
    // Edits from any other input routed to this delegate are ignored.
    if (&input == searchTextOnEdit())
        searchTextDidChange();
}

void DiscoverSearchDelegate::appendKeyword(const std::string& keyword)
{
    TextView* input = searchTextOnEdit();
    if (!input)
        return;
    const std::string current = trimmedPrompt(input->text());
    // The separator is ", " unless the prompt is empty or ends in a comma: "cat" plus "dog" gives
    // "cat, dog", "cat," gives "cat, dog", and "" gives "dog" after the trim.
    const std::string separator = (current.empty() || current.back() == ',') ? " " : ", ";
    const std::string candidate = trimmedPrompt(current + separator + keyword);
    const size_t length = promptLength(candidate);
    // An append that would pass the limit is dropped and nothing changes.
    if (length > kPromptLimit)
        return;
    updateCounter(length);
    showInDisplay(candidate.empty() ? candidate : candidate + " ");
    // The input and display get a trailing space so typing can continue; the settings get the
    // trimmed text.
    input->setText(candidate + " ");
    settings().setPrompt(candidate);
    // Only an append to an empty prompt runs the text change and its layout.
    if (current.empty())
        searchTextDidChange();
}

void DiscoverSearchDelegate::clearPrompt()
{
    TextView* input = searchTextOnEdit();
    if (!input)
        return;
    // The placeholder colours are applied here without checking changesDisplayColours. The text
    // change then runs on the emptied input, and the counter and prompt are also set to empty
    // directly.
    showInDisplay({});
    input->setText({});
    applyDisplayColours(false);
    searchTextDidChange();
    updateCounter(0);
    settings().setPrompt({});
    animateLayout();
}

void DiscoverSearchDelegate::pastePrompt()
{
    TextView* input = searchTextOnEdit();
    // The pasteboard needs system services. A missing or empty paste changes nothing.
    if (!input || !sources_.services)
        return;
    std::optional<std::string> pasted = services().pasteboard()->string();
    if (!pasted || pasted->empty())
        return;
    const std::string current = trimmedPrompt(input->text());
    const std::string joined = current.empty() ? *pasted : current + ", " + *pasted;
    showInDisplay(joined);
    input->setText(joined);
    settings().setPrompt(joined);
    const size_t length = promptLength(joined);
    // Within the limit the join stays. Beyond it, the input, display and prompt go back to the
    // trimmed text from before the paste: 490 characters plus a 20-character paste make 512 with
    // the separator, so the paste is undone.
    if (length <= kPromptLimit) {
        updateCounter(length);
        promptPanelLayout();
        if (current.empty())
            searchTextDidChange();
        return;
    }
    showInDisplay(current);
    input->setText(current);
    settings().setPrompt(current);
}

void DiscoverSearchDelegate::randomPrompt(View* tapped)
{
    if (tapped)
        tapHighlight(*tapped);
    TextView* input = searchTextOnEdit();
    if (!input)
        return;
    const std::string current = trimmedPrompt(input->text());
    // The list starts as one empty string and is replaced by the catalogue's inspires list when
    // that is present. An empty catalogue list stops here.
    std::vector<std::string> samples{std::string()};
    if (sources_.catalogue && catalogue().contains(catalogue_key::inspires))
        samples = catalogue().list(catalogue_key::inspires);
    if (samples.empty())
        return;
    const std::string sample = samples[uniformBelow(uint32_t(samples.size()), sources_.random)];
    showInDisplay(sample);
    input->setText(sample + " ");
    // The variants differ in order. The text change stores the input's text, trailing space
    // included, so whichever of it and setPrompt(sample) runs last sets the prompt. promptScreen
    // focuses only an empty input; advanced always focuses.
    if (randomVariant() == RandomVariant::promptScreen) {
        settings().setPrompt(sample);
        searchTextDidChange();
        if (current.empty())
            input->becomeFirstResponder();
    } else {
        if (current.empty())
            searchTextDidChange();
        input->becomeFirstResponder();
        settings().setPrompt(sample);
    }
    animateLayout();
}

void DiscoverSearchDelegate::setupKeywordChips(
    const std::vector<std::pair<TextCollection*, std::vector<std::string>>>& rows,
    std::weak_ptr<TextCollectionDelegate> self)
{
    // Null rows are skipped. Every index is pre-selected in multiple mode and selection is
    // disabled, so cells keep the stroke look and taps still reach singleSelected.
    for (const auto& [chips, texts] : rows) {
        if (!chips)
            continue;
        chips->setItems(texts, {}, {});
        std::vector<IndexPath> all;
        for (int row = 0; row < int(texts.size()); ++row)
            all.push_back({0, row});
        chips->configure(CollectionMode::multiple, CollectionPickStyle::stroke, {0, 0}, std::move(all));
        // Every chip stays "picked": a tap only reports its row.
        chips->setCanSelect(false);
        chips->setCellHugSpace(16);
        chips->setFont(Font::system(13, Font::Weight::Medium));
        chips->setDelegate(self);
    }
}

void DiscoverSearchDelegate::singleSelected(int row, TextCollection& collection)
{
    const auto [pressed, rest] = cellColorToggle();
    // The flash runs as two springs, the pressed colour and then the resting one. The completion
    // holds the cell weakly, so a cell freed meanwhile is skipped.
    auto chip = std::dynamic_pointer_cast<TextCollectionCell>(collection.collectionView().cellForItem({0, row}));
    if (chip) {
        std::weak_ptr<TextCollectionCell> weak = chip;
        spring(kChipFlashDuration, [&] { chip->setChipColor(pressed, 0, true); }, [weak, rest](bool) {
            if (auto c = weak.lock())
                spring(kChipFlashDuration, [&] { c->setChipColor(rest, 0, true); });
        });
    }
    // A row outside the items appends nothing, but focus still moves to the input.
    if (row >= 0 && size_t(row) < collection.items().size())
        appendKeyword(collection.items()[size_t(row)]);
    if (TextView* input = searchTextOnEdit())
        input->becomeFirstResponder();
}

} // namespace qm
