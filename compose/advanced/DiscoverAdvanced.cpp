/*
 * Controller for the advanced generation form. loadView builds the layout, and viewDidLoad wires
 * each button to an action through weak-self wrappers. viewDidLoad also subscribes to
 * notifications and fills the controls from settings(). Edits to the controls write straight back
 * into settings(): the sliders, the sampler list, the seed switch and field, the keyword chips and
 * the prompt. The keyboard notifications scroll the form while the seed field has focus. Continue
 * fills the shared open-image value. When the screen was pushed, Continue opens the result route;
 * when it was presented, it dismisses the screen and posts applyGenerate. The view accessors
 * return null until the layout exists.
 */
#include "compose/advanced/DiscoverAdvanced.h"

#include "app/Notifications.h"
#include "compose/advanced/DiscoverAdvancedLayout.h"
#include "compose/editing/InputPicture.h"
#include "compose/editing/KeyboardBar.h"
#include "library/store/Model.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"
#include "platform/views/KeyChord.h"
#include "platform/views/NavigationController.h"
#include "platform/window/SystemServices.h"
#include "results/info/Shortcuts.h"
#include "ui/menus/AlertView.h"
#include "ui/menus/DiscoverDrop.h"
#include "ui/sliders/DiscoverSlider.h"
#include "ui/styled/TapHighlight.h"
#include "ui/tags/UICollectionViewSpecial.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qm {

namespace {

// The one duration used by spring() and by the chip-row sync animation.
constexpr double kSpringDuration = 0.25;

// Runs `changes` as a kSpringDuration animation. Touches are only let through while it runs when
// allowUserInteraction is true.
void spring(const std::function<void()>& changes, bool allowUserInteraction = false)
{
    AnimationOptions options;
    options.allowUserInteraction = allowUserInteraction;
    View::animate(kSpringDuration, 0, 1.0, 0, options, changes);
}

// Placeholder shown in the upload row when settings hold no input picture.
Picture noImage() { return Icons::shared().named("NoImage", {40, 40}, 2); }

// Whether `text` is wholly an optional sign and decimal digits that fit a seed.
std::optional<int64_t> wholeDecimal(const std::string& text)
{
    // from_chars accepts a leading '-' but not '+', so one '+' is skipped here. For example, "+42"
    // gives 42. "+", "" and "12a" give nullopt, because nothing is left or because end stops short
    // of last. Leading spaces and values outside int64 also give nullopt.
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

} // namespace

// strtod skips leading whitespace and accepts forms such as "12.9", "-3.7" and "1e3". The result
// is truncated toward zero, so those give 12, -3 and 1000. Empty text, text with no number, junk
// after the number, infinity and NaN all give 0.
int64_t DiscoverAdvanced::numberFromText(const std::string& text)
{
    if (text.empty())
        return 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Trailing spaces and tabs still count as a whole number, so "15  " gives 15.
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == text.c_str() || !end || *end != '\0' || !std::isfinite(value))
        return 0;
    // Clamping below INT64_MAX (about 9.22e18) keeps the cast from a huge double defined. For
    // example, "1e30" gives 9200000000000000000.
    constexpr double limit = 9.2e18; // inside the 64-bit range
    return int64_t(std::trunc(std::clamp(value, -limit, limit)));
}

// The base search delegate gets the discover model, catalogue, services and random source. This
// object keeps the model, route and resizer for continue, back and picture pasting.
DiscoverAdvanced::DiscoverAdvanced(Shared shared)
    : DiscoverSearchDelegate(Sources{shared.model.discover, &shared.catalogue, &shared.services, shared.random}),
      shared_(shared.model), route_(std::move(shared.route)), resizer_(shared.resizer)
{
    setRestorationIdentifier(kIdentifier);
}

DiscoverAdvanced::~DiscoverAdvanced() = default;

// --- views ---

TextViewGradient* DiscoverAdvanced::searchTextField() const { return layout() ? layout()->promptBox->display.get() : nullptr; }
// Like every view accessor here, this returns null before the layout is loaded, so callers outside
// viewDidLoad check for null.
TextView* DiscoverAdvanced::searchTextOnEdit() const { return layout() ? layout()->promptBox->input.get() : nullptr; }
Label* DiscoverAdvanced::wordsCount() const { return layout() ? layout()->wordsCount.get() : nullptr; }
StackView* DiscoverAdvanced::options() const { return layout() ? layout()->options.get() : nullptr; }
ScrollView* DiscoverAdvanced::scrollV() const { return layout() ? layout()->scrollV.get() : nullptr; }
TextGradient* DiscoverAdvanced::promptStrength() const { return layout() ? layout()->promptStrengthRow->valueLabel.get() : nullptr; }
TextGradient* DiscoverAdvanced::numberOfSteps() const { return layout() ? layout()->stepsRow->valueLabel.get() : nullptr; }
TextGradient* DiscoverAdvanced::imageSize() const { return layout() ? layout()->sizeRow->valueLabel.get() : nullptr; }
TextGradient* DiscoverAdvanced::samplingName() const { return layout() ? layout()->samplerRow->valueLabel.get() : nullptr; }
TextField* DiscoverAdvanced::seedNumber() const { return layout() ? layout()->seedNumber.get() : nullptr; }
ImageView* DiscoverAdvanced::imageInput() const { return layout() ? layout()->uploadRow->picture.get() : nullptr; }
SwitchGradient* DiscoverAdvanced::seedSwicth() const { return layout() ? layout()->seedSwitch.get() : nullptr; }
ImageView* DiscoverAdvanced::close_back() const { return layout() ? layout()->backB->imageView().get() : nullptr; }
Label* DiscoverAdvanced::continue_apply() const { return layout() ? layout()->continueB->titleLabel.get() : nullptr; }
View* DiscoverAdvanced::editingView() const { return layout(); }

// Rows are numbered 1 to 3, matching keywords_1 to keywords_3. Any other row gives null.
TextCollection* DiscoverAdvanced::keywords(int row) const
{
    auto* l = layout();
    if (!l)
        return nullptr;
    switch (row) {
    case 1: return l->keywords_1.get();
    case 2: return l->keywords_2.get();
    case 3: return l->keywords_3.get();
    default: return nullptr;
    }
}

// --- loading ---

void DiscoverAdvanced::loadView()
{
    // viewDidLoad dereferences layout() without a check, so this must have run first.
    auto root = std::make_shared<DiscoverAdvancedLayout>();
    layout_ = root;
    setView(root);
}

void DiscoverAdvanced::viewDidLoad()
{
    DiscoverAdvancedLayout& l = *layout();
    // The wrappers built by `on` hold only a weak pointer. Controls owned by the layout then never
    // keep the controller alive, and a tap arriving after it is gone does nothing.
    std::weak_ptr<DiscoverAdvanced> weak = std::static_pointer_cast<DiscoverAdvanced>(shared_from_this());
    auto on = [weak](std::function<void(DiscoverAdvanced&, Control&)> handler) {
        return [weak, handler = std::move(handler)](Control& sender, ControlEvent) {
            if (auto self = weak.lock())
                handler(*self, sender);
        };
    };
    const auto tapped = ControlEvent::TouchUpInside;
    l.backB->addAction(tapped, on([](DiscoverAdvanced& s, Control& c) { s.back(&c); }));
    l.continueB->addAction(tapped, on([](DiscoverAdvanced& s, Control&) { s.continueAction(); }));
    l.promptStrengthRow->addAction(tapped, on([](DiscoverAdvanced& s, Control&) { s.prompt(*s.layout()->promptStrengthRow); }));
    l.stepsRow->addAction(tapped, on([](DiscoverAdvanced& s, Control&) { s.step(*s.layout()->stepsRow); }));
    l.samplerRow->addAction(tapped, on([](DiscoverAdvanced& s, Control&) { s.sampling(*s.layout()->samplerRow); }));
    l.sizeRow->addAction(tapped, on([](DiscoverAdvanced& s, Control&) { s.imageSizeAction(); }));
    l.uploadRow->addAction(tapped, on([](DiscoverAdvanced& s, Control&) { s.upload(); }));
    l.guidesB->addAction(tapped, on([](DiscoverAdvanced& s, Control&) { s.promptGuides(); }));
    l.styleB->addAction(tapped, on([](DiscoverAdvanced& s, Control& c) { s.showStyle(&c); }));
    l.colorsB->addAction(tapped, on([](DiscoverAdvanced& s, Control& c) { s.showColor(&c); }));
    l.ideasB->addAction(tapped, on([](DiscoverAdvanced& s, Control& c) { s.randomInspires(&c); }));
    l.clearWordsB->addAction(tapped, on([](DiscoverAdvanced& s, Control& c) { s.clearWords(&c); }));

    // A catalogue without the key yields a single empty-string chip rather than an empty list.
    auto chipsFor = [this](std::string_view key) {
        return catalogue().contains(key) ? catalogue().list(key) : std::vector<std::string>{std::string()};
    };
    setupKeywordChips({{l.keywords_1.get(), chipsFor(catalogue_key::keywords1)},
                       {l.keywords_2.get(), chipsFor(catalogue_key::keywords2)},
                       {l.keywords_3.get(), chipsFor(catalogue_key::keywords3)}},
                      weakInterface<TextCollectionDelegate>(*this, *this));

    TextView& input = *l.promptBox->input;
    // The prompt input is filled from settings before the counter is computed, so the counter
    // shows the stored prompt's length.
    input.setDelegate(weakInterface<TextInputDelegate>(*this, *this));
    input.setText(settings().prompt());
    searchTextDidChange();
    updateCounter(promptLength(settings().prompt()));

    l.viewToDetect = {l.promptBox->input, l.keywords_1, l.keywords_2, l.keywords_3, l.options, l.seedNumber};
    l.completion = endEditingOutside(view());

    // Each token keeps its observer registered. A style selection appends the chosen styles' names
    // to the prompt.
    styleToken_ = notes::observe<notes::StyleList>(notes::discoverStyle, [this](const notes::StyleList& list) {
        if (list)
            updateSearchKeyword(*list);
    });
    inputToken_ = notes::observe(notes::discoverInputImage, [this] { updateImageInput(); });
    sizeToken_ = notes::observe(notes::discoverImageSize, [this] { updateImageSize(); });
    clearToken_ = notes::observe(notes::clear(kIdentifier), [this] { clear(); });
    pasteToken_ = notes::observe(notes::paste(kIdentifier), [this] { paste(); });
    // A prompt set from outside the input (a dropped text, a picture's settings) shows here.
    promptToken_ = notes::observe(notes::promptChange, [this] {
        TextView* input = searchTextOnEdit();
        // Trimming both sides means a difference only in surrounding whitespace causes no
        // relayout. The layout is animated only when followPrompt reports that it took the new
        // prompt.
        if (input && trimmedPrompt(input->text()) != trimmedPrompt(settings().prompt()) && followPrompt())
            layoutAfterEdit();
    });
    // These two observers drive the seed field's scroll shift in seedStartEdit and seedEndEdit.
    keyboardShowToken_ = notes::observeRaw(notes::keyboardWillShow, [this](const Notification& n) { seedStartEdit(n); });
    keyboardHideToken_ = notes::observeRaw(notes::keyboardWillHide, [this](const Notification& n) { seedEndEdit(n); });

    // refreshControls runs before the switch gets its delegate. The switch's value is set inside
    // spring, so its starting position animates.
    refreshControls();
    l.seedSwitch->delegate = weakInterface<SwitchGradientDelegate>(*this, *this);
    const bool automatic = settings().isSeedAuto;
    spring([&] { l.seedSwitch->setValue(automatic); });
    l.seedNumber->setDelegate(weakInterface<TextInputDelegate>(*this, *this));
    showPresentedLook();
}

void DiscoverAdvanced::viewWillAppear(bool animated)
{
    (void)animated;
    // The screen can be pushed or presented each time it appears, so the back and continue look is
    // recomputed here as well as at load.
    showPresentedLook();
}

void DiscoverAdvanced::showPresentedLook()
{
    // On its own (over a result) the screen closes rather than goes back, and applies.
    const bool onItsOwn = !navigationController();
    DiscoverAdvancedLayout& l = *layout();
    l.backB->setImage(Icons::shared().named(onItsOwn ? "Close" : "Back", {24, 24}, 2));
    l.continueB->titleLabel->setText(onItsOwn ? "Apply" : "Continue");
}

void DiscoverAdvanced::refreshControls()
{
    // Copies every stored value into its control. A seed of 0 shows as an empty field. The seed
    // text is grey here whatever the switch says, and switchChanged sets the colour when the
    // switch moves.
    DiscoverAdvancedLayout& l = *layout();
    const DiscoverValue::Value& value = settings();
    l.promptStrengthRow->setValue(std::to_string(value.promptStrength));
    l.stepsRow->setValue(std::to_string(value.step));
    l.samplerRow->setValue(value.sampling);
    l.seedNumber->setText(value.seedNumber == 0 ? std::string() : std::to_string(value.seedNumber));
    imageInput()->setImage(value.imageInput ? *value.imageInput : noImage());
    l.seedNumber->setTextColor(paletteColor("Gray30"));
    updateImageSize();
    updateImageInput();
}

// --- editing ---

void DiscoverAdvanced::layoutAfterEdit() { animateLayout(); }

// The seed is re-parsed on every selection change, so settings always hold the field's current
// number. Text that is not a number stores 0.
void DiscoverAdvanced::textInputDidChangeSelection(TextInputView& input)
{
    DiscoverAdvancedLayout* l = layout();
    if (!l)
        return;
    if (&input == l->seedNumber.get())
        settings().seedNumber = numberFromText(l->seedNumber->text());
    else if (&input == l->promptBox->input.get())
        l->promptBox->keepCaretVisible();
}

bool DiscoverAdvanced::seedIsEditing() const
{
    TextField* seed = seedNumber();
    return seed && seed->isFirstResponder();
}

void DiscoverAdvanced::updateSearchKeyword(const Datas<DiscoverValue::StyleItem>& list)
{
    // Selected indices outside trueDatas are skipped. The valid ones are appended in selection
    // order.
    for (int row : list.multiIndexSelect)
        if (row >= 0 && size_t(row) < list.trueDatas.size())
            appendKeyword(list.trueDatas[size_t(row)].name);
}

// With the seed field focused, clearing only empties the seed and stores 0. Otherwise the prompt
// is cleared.
void DiscoverAdvanced::clear()
{
    if (seedIsEditing()) {
        seedNumber()->setText({});
        settings().seedNumber = 0;
        return;
    }
    clearPrompt();
}

void DiscoverAdvanced::paste()
{
    if (seedIsEditing()) {
        pasteIntoSeed();
        return;
    }
    pastePrompt();
}

// Pasted text must be a whole integer, and it is appended to the field rather than replacing it.
// For example, with "12" in the field, pasting "+34" shows "1234" and stores 1234. Pasting "3a"
// changes nothing.
void DiscoverAdvanced::pasteIntoSeed()
{
    TextField* seed = seedNumber();
    if (!seed)
        return;
    std::optional<std::string> text = services().pasteboard()->string();
    if (!text || text->empty())
        return;
    std::optional<int64_t> number = wholeDecimal(*text);
    if (!number)
        return;
    seed->setText(seed->text() + std::to_string(*number));
    settings().seedNumber = numberFromText(seed->text());
}

// --- keyboard ---

void DiscoverAdvanced::seedStartEdit(const Notification& keyboard)
{
    DiscoverAdvancedLayout* l = layout();
    if (!l)
        return;
    // The keyboard bar is shown for any field. The scroll shift below applies only to the seed
    // field.
    showKeyboardBar(keyboard, *l);
    std::optional<KeyboardInfo> info = Keyboard::info(keyboard);
    if (!info)
        return;
    const double h = info->endFrame.height();
    const double bottom = l->scrollV->frame().maxY();
    // Example: bounds 800 high, form bottom at 700 and a resting rise of 20 give a gap of 80, so a
    // 300-high keyboard shifts the form by 220. A keyboard lower than the gap shifts nothing.
    const double gap = l->bounds().height() - bottom - KeyboardBar::kRestingRise;
    ScrollView& scroll = *l->scrollV;
    // isKeyboardToggle_ makes the shift happen once per seed editing session, even if the
    // will-show notification repeats. When another field takes focus after the seed, the else
    // branch scrolls the form back by the saved shift.
    if (seedIsEditing() && !isKeyboardToggle_) {
        isKeyboardToggle_ = true;
        // Only as far as the keyboard and its bar reach over the form.
        keyboardShift_ = std::max(0.0, h - gap);
        scroll.setContentOffset({scroll.contentOffset().x, scroll.contentOffset().y + keyboardShift_});
    } else if (!seedIsEditing() && isKeyboardToggle_) {
        isKeyboardToggle_ = false;
        const double shift = keyboardShift_;
        keyboardShift_ = 0;
        spring([&] { scroll.setContentOffset({scroll.contentOffset().x, scroll.contentOffset().y - shift}); }, true);
    }
}

// The shift is undone only if seedStartEdit applied it. The state is reset before the keyboard
// info check, so an unreadable notification still ends the session without scrolling.
void DiscoverAdvanced::seedEndEdit(const Notification& keyboard)
{
    DiscoverAdvancedLayout* l = layout();
    if (!l)
        return;
    hideKeyboardBar(*l);
    // The field has already let go of the keyboard here: the toggle says it was the seed.
    if (!isKeyboardToggle_)
        return;
    isKeyboardToggle_ = false;
    const double shift = keyboardShift_;
    keyboardShift_ = 0;
    if (!Keyboard::info(keyboard))
        return;
    ScrollView& scroll = *l->scrollV;
    scroll.setContentOffset({scroll.contentOffset().x, scroll.contentOffset().y - shift});
}

// --- sliders, sampler, switch, chips ---

void DiscoverAdvanced::openSlider(OptionRow& row, std::string_view help, int stops, int minimum, int64_t current)
{
    // Rows whose first subview is not a BoxGradient get no slider.
    if (row.subviews().empty() || !dynamic_cast<BoxGradient*>(row.subviews().front().get()))
        return;
    row.setOpen(true);
    std::weak_ptr<OptionRow> weakRow = std::static_pointer_cast<OptionRow>(row.shared_from_this());
    // The popover holds the row weakly and marks it closed when it goes away.
    auto slider = showSliderPopover(row.shared_from_this(), std::string(help), [weakRow] {
        if (auto r = weakRow.lock())
            r->setOpen(false);
    }, *view());
    slider->valueSnapCount = stops;
    slider->labelMin = minimum;
    slider->labelUnit = 1;
    slider->label = row.valueLabel;
    slider->delegate = weakInterface<SliderGradientDelegate>(*this, *this);
    // Maps the current value onto a 0 to 10 scale across the stops. With minimum 1, 13 stops and
    // current 7, the result is 10×6/12 = 5. The minimum gives 0 and the last stop gives 10.
    slider->baseValuex10 = 10.0 * double(current - minimum) / double(stops - 1);
}

void DiscoverAdvanced::prompt(OptionRow& row)
{
    openSlider(row, kPromptStrengthHelp, kPromptStrengthStops, kPromptStrengthMin, settings().promptStrength);
}

void DiscoverAdvanced::step(OptionRow& row) { openSlider(row, kStepsHelp, kStepsStops, kStepsMin, settings().step); }

// Which setting changes is decided by the label's identity. Labels inside an OptionRow go through
// the row's setValue so the row shows them.
void DiscoverAdvanced::sliderChanged(SliderGradient& slider)
{
    auto label = slider.label.lock();
    if (!label)
        return;
    const long value = slider.labelNumber();
    if (auto* row = dynamic_cast<OptionRow*>(label->superview()))
        row->setValue(std::to_string(value));
    else
        label->setText(std::to_string(value));
    if (label.get() == promptStrength())
        settings().promptStrength = value;
    else if (label.get() == numberOfSteps())
        settings().step = value;
}

// After the drag, both settings are re-read from the text the rows show, so the stored values
// match what is on screen. Unreadable text stores 0.
void DiscoverAdvanced::sliderEnded(SliderGradient&)
{
    if (TextGradient* strength = promptStrength())
        settings().promptStrength = numberFromText(strength->text());
    if (TextGradient* steps = numberOfSteps())
        settings().step = numberFromText(steps->text());
}

void DiscoverAdvanced::sampling(OptionRow& row)
{
    // Same BoxGradient requirement as openSlider.
    if (row.subviews().empty() || !dynamic_cast<BoxGradient*>(row.subviews().front().get()))
        return;
    row.setOpen(true);
    auto samplers = model()->samplings;
    // The form is scrolled first so the list opening above the row has room.
    revealRoomAbove(row);
    std::weak_ptr<DiscoverAdvanced> weak = std::static_pointer_cast<DiscoverAdvanced>(shared_from_this());
    std::weak_ptr<OptionRow> weakRow = std::static_pointer_cast<OptionRow>(row.shared_from_this());
    // A result's settings can name a sampler without moving the list's selection; the
    // check mark goes on the sampler the row shows.
    int marked = samplers->indexSelect;
    const auto& names = samplers->trueDatas;
    if (auto shown = std::find(names.begin(), names.end(), settings().sampling); shown != names.end())
        marked = int(shown - names.begin());
    showDiscoverDrop(*row.box, std::string(kSamplerHelp), samplers->trueDatas, marked,
                     [weak, weakRow, samplers](int chosen) {
                         // The row closes for any outcome. An out-of-range choice or a destroyed
                         // controller leaves the selection and settings unchanged.
                         if (auto r = weakRow.lock())
                             r->setOpen(false);
                         auto self = weak.lock();
                         if (!self || chosen < 0 || size_t(chosen) >= samplers->trueDatas.size())
                             return;
                         samplers->indexSelect = chosen;
                         self->settings().sampling = samplers->trueDatas[size_t(chosen)];
                         if (auto* l = self->layout())
                             l->samplerRow->setValue(self->settings().sampling);
                     },
                     *view());
}

void DiscoverAdvanced::revealRoomAbove(const OptionRow& row)
{
    // The list opens above the row: in a short window the row goes as low as the form
    // allows, so the list has room for its entries instead of a sliver of them.
    DiscoverAdvancedLayout* l = layout();
    if (!l)
        return;
    ScrollView& form = *l->scrollV;
    // Example: a visible bottom of 600 and a row bottom of 450 lower the offset by 150, which
    // brings the row down to 600. A row bottom of 650 raises it by 50. clampedOffset stops the
    // form at its scroll limits, so the row may not reach the line.
    const double visibleBottom = form.bounds().maxY() - kRowRevealMargin;
    const double rowBottom = row.convert(row.bounds(), &form).maxY();
    if (rowBottom == visibleBottom)
        return;
    const Point offset = form.contentOffset();
    form.setContentOffset(form.clampedOffset({offset.x, offset.y - (visibleBottom - rowBottom)}));
    view()->layoutIfNeeded();
}

void DiscoverAdvanced::switchChanged()
{
    SwitchGradient* toggle = seedSwicth();
    TextField* seed = seedNumber();
    if (!toggle || !seed)
        return;
    // Automatic seeds lock the field and grey it. Manual seeds make it editable and white.
    const bool automatic = toggle->value();
    seed->setEditable(!automatic);
    seed->setTextColor(automatic ? paletteColor("Gray30") : Color::white());
    settings().isSeedAuto = automatic;
}

// Scrolling one chip row moves all three to the same offset.
void DiscoverAdvanced::collectionScrolled(UICollectionViewSpecial& list)
{
    // Moving the other rows reports their scrolling too.
    if (syncingChips_)
        return;
    // Setting the other rows' offsets reports their scrolling back here. The flag makes those
    // nested calls return at once.
    syncingChips_ = true;
    const Point offset = list.contentOffset();
    std::vector<TextCollection*> rows = {keywords(1), keywords(2), keywords(3)};
    for (TextCollection* row : rows)
        if (row)
            row->setContentOffset(offset);
    AnimationOptions options;
    options.allowUserInteraction = true;
    View::animate(kSpringDuration, 0, 1.0, 0, options, [&] {
        for (TextCollection* row : rows)
            // The row being moved by the finger is already there; setting it would stop it.
            if (row && row->collectionView().contentOffset() != offset)
                row->applyContentOffset();
    });
    syncingChips_ = false;
}

// --- refreshing from the settings ---

void DiscoverAdvanced::updateImageSize()
{
    DiscoverAdvancedLayout* l = layout();
    if (!l)
        return;
    const DiscoverValue::Value& value = settings();
    // Shows width and height joined by "x", for example "512x768".
    l->sizeRow->setValue(std::to_string(value.selectedWidth()) + "x" + std::to_string(value.selectedHeight()));
}

void DiscoverAdvanced::updateImageInput()
{
    if (ImageView* picture = imageInput())
        picture->setImage(settings().imageInput ? *settings().imageInput : noImage());
}

// --- actions ---

void DiscoverAdvanced::continueAction()
{
    DiscoverValue::Value& value = settings();
    // An empty prompt shows a toast and changes nothing else.
    if (value.prompt().empty()) {
        if (view())
            showToast(std::string(kEmptyPromptMessage), *view());
        return;
    }
    OpenImageValue& open = *shared_.openImageValue;
    open.frame = {};
    open.images.clear();
    open.keywords = value.prompt();
    // The target size is the input picture's size when there is one; otherwise it is the selected
    // width and height.
    open.imageSize = value.imageInput ? value.imageInput->size()
                                      : Size{double(value.selectedWidth()), double(value.selectedHeight())};
    open.isAnimate = false;
    open.isGen = true;
    value.isQuick = false;
    TextField* seed = seedNumber();
    SwitchGradient* toggle = seedSwicth();
    // A new seed is drawn when the field is empty or the switch is on automatic, and it is written
    // into the field so the seed used is visible.
    if ((seed && seed->text().empty()) || (toggle && toggle->value())) {
        value.seedNumber = drawSeed(random());
        if (seed)
            seed->setText(std::to_string(value.seedNumber));
    }
    // A pushed screen opens the result through the route and returns. A presented screen dismisses
    // itself and then posts applyGenerate.
    if (navigationController()) {
        if (route_.openResult)
            route_.openResult(*this, false, ResultAnimation::unlessFlyIn, false, false);
        return;
    }
    dismiss(true, [] { notes::post(notes::applyGenerate); });
}

void DiscoverAdvanced::back(View* sender)
{
    // Leaving resets the advanced-from-result flag and the pending generation request before the
    // screen goes away.
    if (route_.setAdvancedFromResult)
        route_.setAdvancedFromResult(false);
    shared_.openImageValue->isGen = false;
    if (sender)
        tapHighlight(*sender);
    NavigationController* navigation = navigationController();
    // The screen dismisses when it is presented or is the navigation root; otherwise it pops back.
    if (!navigation || (!navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this)) {
        dismiss(true);
        return;
    }
    navigation->popViewController(true);
}

bool DiscoverAdvanced::performKeyCommand(const KeyChord& chord)
{
    // Chords are ignored unless this screen is in front. Returning false leaves the chord to
    // others, such as a text paste.
    if (!isFrontScreen(*this))
        return false;
    if (chord == keyChord("Ctrl+Enter")) {
        continueAction();
        return true;
    }
    if (chord == keyChord("Ctrl+V"))
        return pastePicture();
    return false;
}

bool DiscoverAdvanced::pastePicture()
{
    // Without an image on the pasteboard or without a resizer, Ctrl+V is not consumed.
    std::optional<std::vector<std::uint8_t>> png = services().pasteboard()->image();
    if (!png || !resizer_)
        return false;
    auto taken = takeInputPicture(settings(), *png, *resizer_);
    // A picture that cannot be taken still consumes the chord, and its error is shown as a toast.
    if (!taken) {
        if (view())
            showToast(taken.error().message, *view());
        return true;
    }
    // When the picture carries generation settings, the user is offered to apply them. The
    // controls are refreshed afterwards only if the screen and its layout still exist.
    if (taken->carried) {
        std::weak_ptr<DiscoverAdvanced> weak = std::static_pointer_cast<DiscoverAdvanced>(shared_from_this());
        offerCarriedSettings(*this, model(), *taken->carried, [weak] {
            if (auto self = weak.lock(); self && self->layout())
                self->refreshControls();
        });
    }
    return true;
}

void DiscoverAdvanced::imageSizeAction() { presentPage(screens::imageSize); }
void DiscoverAdvanced::upload() { presentPage(screens::upload); }
void DiscoverAdvanced::promptGuides() { presentPage(screens::guides); }

void DiscoverAdvanced::showStyle(View* sender)
{
    if (sender)
        tapHighlight(*sender);
    presentPage(screens::style);
}

void DiscoverAdvanced::showColor(View* sender)
{
    if (sender)
        tapHighlight(*sender);
    presentPage(screens::colors);
}

void DiscoverAdvanced::randomInspires(View* sender) { randomPrompt(sender); }

void DiscoverAdvanced::clearWords(View* sender)
{
    if (sender)
        tapHighlight(*sender);
    clearPrompt();
}

void DiscoverAdvanced::presentPage(screens::ScreenId id)
{
    // An id with no registered page logs a warning and presents nothing.
    auto page = screens::instantiate(id);
    if (!page) {
        logWarning("no page is registered as " + std::string(id.identifier));
        return;
    }
    present(std::move(page), false);
}

} // namespace qm
