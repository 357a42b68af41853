/*
 * EditingScreen plugs a TextView input, a TextViewGradient display, a Label counter and a
 * TextCollection of chips into DiscoverSearchDelegate by overriding its accessors, and counts the
 * layout passes the delegate asks for. EditingTest installs the fake services and text routing in
 * SetUp. Each open() then builds a new Catalogue, DiscoverValue and screen and sets the screen as
 * the window's root. Touches and typing go through the headless host, and settle drains the
 * virtual loop and prepares a frame after each step. TearDown ends editing before releasing the
 * screen and host, then resets the shared keyboard height and services so no state carries into
 * the next test.
 */
#pragma once
// A screen that edits the prompt with the shared editing and nothing else, in a headless
// window on the virtual clock, with fake system services and helpers that type and tap.

#include "app/Notifications.h"
#include "compose/editing/DiscoverSearchDelegate.h"
#include "compose/editing/KeyboardBar.h"
#include "platform/graphics/Artwork.h"
#include "platform/views/Label.h"
#include "platform/views/TextInputRouting.h"
#include "platform/views/TextView.h"
#include "platform/views/ViewController.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/window/SystemServices.h"
#include "tests/support/TestSupport.h"
#include "ui/styled/TextViewGradient.h"
#include "ui/tags/TextCollection.h"
#include "ui/touch/UIViewPointDetect.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// The screen serves as its own input and chip delegate through weakInterface in viewDidLoad.
class EditingScreen : public ViewController, public DiscoverSearchDelegate {
public:
    static constexpr const char* kIdentifier = "editingScreen";

    EditingScreen(Sources sources, RandomVariant variant, std::vector<std::string> chipWords)
        : DiscoverSearchDelegate(std::move(sources)), variant_(variant), chipWords_(std::move(chipWords))
    {
        // The same identifier names the screen's clear and paste notifications, which viewDidLoad
        // observes.
        setRestorationIdentifier(kIdentifier);
    }

    // Input and display share one frame; the input's text is drawn clear and the display shows the
    // text.
    std::shared_ptr<TextView> input = std::make_shared<TextView>(Rect{16, 60, 358, 120});
    std::shared_ptr<TextViewGradient> display = std::make_shared<TextViewGradient>(Rect{16, 60, 358, 120});
    std::shared_ptr<Label> counter = std::make_shared<Label>(Rect{16, 190, 100, 20});
    std::shared_ptr<TextCollection> chips = std::make_shared<TextCollection>(Rect{0, 230, 390, 40});
    // Layout passes the screen was asked for after accepted edits and after pastes.
    int edits = 0;
    int panelLayouts = 0;

    TextView* searchTextOnEdit() const override { return input.get(); }
    TextViewGradient* searchTextField() const override { return display.get(); }
    Label* wordsCount() const override { return counter.get(); }
    // Returns null until the view is loaded; const_cast is needed because view() is not const.
    View* editingView() const override { return isViewLoaded() ? const_cast<EditingScreen*>(this)->view().get() : nullptr; }
    RandomVariant randomVariant() const override { return variant_; }

protected:
    void loadView() override
    {
        auto root = std::make_shared<UIViewPointDetect>();
        // The display is added first and set non-editable, so the input above it takes the
        // touches.
        display->setEditable(false);
        root->addSubview(display);
        input->setTextColor(Color::clear());
        root->addSubview(input);
        root->addSubview(counter);
        root->addSubview(chips);
        // Touches on the input or the chips keep editing going; other touches reach the completion
        // set in viewDidLoad, which ends editing.
        root->viewToDetect = {input, chips};
        setView(root);
    }
    void viewDidLoad() override
    {
        auto* root = static_cast<UIViewPointDetect*>(view().get());
        root->completion = endEditingOutside(view());
        input->setDelegate(weakInterface<TextInputDelegate>(*this, *this));
        setupKeywordChips({{chips.get(), chipWords_}}, weakInterface<TextCollectionDelegate>(*this, *this));
        // The tokens are held as members so the observers last as long as the screen; each lambda
        // captures this.
        showKeyboard_ = notes::observeRaw(notes::keyboardWillShow, [this](const Notification& n) {
            showKeyboardBar(n, *view());
        });
        hideKeyboard_ = notes::observeRaw(notes::keyboardWillHide, [this](const Notification&) {
            hideKeyboardBar(*view());
        });
        clear_ = notes::observe(notes::clear(kIdentifier), [this] { clearPrompt(); });
        paste_ = notes::observe(notes::paste(kIdentifier), [this] { pastePrompt(); });
        // As the screens do when they load: the empty input shows the placeholder.
        searchTextDidChange();
    }
    void layoutAfterEdit() override { ++edits; }
    void promptPanelLayout() override { ++panelLayouts; }

private:
    RandomVariant variant_;
    std::vector<std::string> chipWords_;
    NotificationCenter::Token showKeyboard_, hideKeyboard_, clear_, paste_;
};

class EditingTest : public VirtualClockTest {
protected:
    using Variant = DiscoverSearchDelegate::RandomVariant;

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        // Fakes go in before the host, so the window and the screen see them from the start.
        fakes = SystemServices::shared().installFakes();
        host = std::make_unique<HeadlessWindowHost>(Size{390, 844}, 1);
        installTextInputRouting(*host);
    }
    void TearDown() override
    {
        // Ends editing while the view is still in the window, before the screen and host are
        // released.
        if (screen && screen->isViewLoaded())
            endEditing(*screen->view());
        screen.reset();
        host.reset();
        // The keyboard height is shared, and some tests set it, so it is put back to 0.
        Keyboard::shared().setHeight(0);
        SystemServices::shared().reset();
        VirtualClockTest::TearDown();
    }

    // Shows a fresh screen over `catalogue`; random draws come from `draws`, in order.
    void open(Variant variant = Variant::promptScreen, Catalogue::Lists lists = defaultLists())
    {
        // Sources holds a raw pointer to the catalogue, so the catalogue must outlive the screen
        // built from it.
        catalogue = std::make_unique<Catalogue>(std::move(lists));
        model = std::make_shared<DiscoverValue>(*catalogue, DiscoverValue::HistoryMap{}, nullptr, artwork);
        DiscoverSearchDelegate::Sources sources;
        sources.model = model;
        sources.catalogue = catalogue.get();
        sources.services = &SystemServices::shared();
        // Draws come from the queue in order; when the queue is empty each draw returns 0.
        sources.random = [this] {
            uint32_t word = draws.empty() ? 0 : draws.front();
            if (!draws.empty())
                draws.pop_front();
            return word;
        };
        // Chip words are the catalogue's "keywords" list.
        screen = std::make_shared<EditingScreen>(std::move(sources), variant, catalogue->list("keywords"));
        host->window().setRootViewController(screen);
        settle();
    }
    static Catalogue::Lists defaultLists()
    {
        return {{"inspires", {"a misty harbour at dawn", "two owls on a wire"}},
                {"keywords", {"neon", "oil paint", "baroque"}}};
    }

    void settle(double seconds = 0)
    {
        // Advances the virtual clock only when asked, then runs what is due and lays out a frame.
        if (seconds > 0)
            loop().advance(seconds);
        loop().drain();
        host->window().prepareFrame();
    }
    void tap(Point p)
    {
        host->pointerDown(p);
        host->pointerUp(p);
        settle();
    }
    // Taps the view's centre, converted to window coordinates.
    void tapView(const View& view) { tap(view.convert(view.bounds().center(), nullptr)); }
    // Focuses the input with a touch and types `text` as one insertion.
    void type(const std::string& text)
    {
        // Taps only when the input is not already focused, so a second touch never lands on a
        // focused field.
        if (!screen->input->isFirstResponder())
            tapView(*screen->input);
        ASSERT_TRUE(screen->input->isFirstResponder());
        host->onTextInput(text);
        settle();
    }
    std::string prompt() const { return model->value->prompt(); }
    std::string counter() const { return screen->counter->text(); }

    FakeSystemServices fakes;
    std::unique_ptr<HeadlessWindowHost> host;
    std::unique_ptr<Catalogue> catalogue;
    std::shared_ptr<DiscoverValue> model;
    std::shared_ptr<EditingScreen> screen;
    std::deque<uint32_t> draws;
    Artwork artwork{std::filesystem::temp_directory_path() / "quillmere-no-artwork"};
};

// `n` copies of `cluster`.
inline std::string repeat(const std::string& cluster, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += cluster;
    return out;
}

} // namespace qm::test
