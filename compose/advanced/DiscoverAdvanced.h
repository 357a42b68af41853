#pragma once
// The advanced settings: prompt strength, steps, sampler, size, input picture and seed,
// with the shared prompt editing and three rows of keyword chips. Pushed from the prompt
// screen, Continue starts a generation; presented over a result (no navigation stack), its
// buttons read Close and Apply, and Apply asks the result screen to run again.

#include "app/Screens.h"
#include "compose/editing/DiscoverSearchDelegate.h"
#include "library/browse/ResultRoute.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/views/ViewController.h"
#include "ui/sliders/SliderGradient.h"
#include "ui/sliders/SwitchGradient.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class DiscoverAdvancedLayout;
class ImageView;
class Model;
class OptionRow;
class PartialConvolution;
class ScrollView;
class StackView;
class TextField;
class TextGradient;
class UICollectionViewSpecial;

class DiscoverAdvanced : public ViewController,
                         public DiscoverSearchDelegate,
                         public SliderGradientDelegate,
                         public SwitchGradientDelegate {
public:
    static constexpr const char* kIdentifier = "advanced";
    static constexpr std::string_view kEmptyPromptMessage = "Please enter a prompt to create";
    static constexpr std::string_view kPromptStrengthHelp =
        "Adjusts how much the image will be like your prompt. Higher values keep your image closer to your prompt.";
    static constexpr std::string_view kStepsHelp = "How many steps to spend generating (diffusing) your image.";
    static constexpr std::string_view kSamplerHelp = "The diffusion sampling method.";
    // Stops of the two sliders and the values at their left ends.
    static constexpr int kPromptStrengthStops = 21, kPromptStrengthMin = 0;
    static constexpr int kStepsStops = 31, kStepsMin = 20;
    // Room kept under a row scrolled down for the list that opens above it.
    static constexpr double kRowRevealMargin = 8;

    struct Shared {
        Model& model;
        const Catalogue& catalogue;
        SystemServices& services;
        ResultRoute route;
        RandomSource random = systemRandom32;
        // Redraws a pasted picture at the input size; without one a paste is not taken.
        const PartialConvolution* resizer = nullptr;
    };

    explicit DiscoverAdvanced(Shared shared);
    ~DiscoverAdvanced() override;

    // --- views (weak; none before the view loads) ---
    TextViewGradient* searchTextField() const override;
    TextView* searchTextOnEdit() const override;
    Label* wordsCount() const override;
    TextCollection* keywords(int row) const; // 1, 2 or 3
    StackView* options() const;
    ScrollView* scrollV() const;
    TextGradient* promptStrength() const;
    TextGradient* numberOfSteps() const;
    TextGradient* imageSize() const;
    TextGradient* samplingName() const;
    TextField* seedNumber() const;
    ImageView* imageInput() const;
    SwitchGradient* seedSwicth() const;
    ImageView* close_back() const;
    Label* continue_apply() const;
    DiscoverAdvancedLayout* layout() const { return layout_.lock().get(); }
    bool isKeyboardToggle() const { return isKeyboardToggle_; }

    View* editingView() const override;
    RandomVariant randomVariant() const override { return RandomVariant::advanced; }

    // --- actions ---
    void back(View* sender);
    void continueAction();
    void prompt(OptionRow& row);
    void step(OptionRow& row);
    void sampling(OptionRow& row);
    void imageSizeAction();
    void upload();
    void promptGuides();
    void showStyle(View* sender);
    void showColor(View* sender);
    void randomInspires(View* sender);
    void clearWords(View* sender);

    // --- notification handlers ---
    void updateSearchKeyword(const Datas<DiscoverValue::StyleItem>& list);
    void updateImageInput();
    void updateImageSize();
    void clear();
    void paste();
    void seedStartEdit(const Notification& keyboard);
    void seedEndEdit(const Notification& keyboard);

    // The seed field's paste: the pasteboard's text, when it reads wholly as a decimal
    // integer, is appended to the field in plain decimal.
    void pasteIntoSeed();
    // A field's or label's text read as a number, truncated; 0 when it is not one.
    static int64_t numberFromText(const std::string& text);

    // --- delegates ---
    void sliderChanged(SliderGradient& slider) override;
    void sliderEnded(SliderGradient& slider) override;
    void switchChanged() override;
    void collectionScrolled(UICollectionViewSpecial& list) override;
    void textInputDidChangeSelection(TextInputView& input) override;
    // While this screen is in front: Ctrl+Enter does what Continue (or Apply) does;
    // Ctrl+V with a picture on the clipboard makes it the input picture.
    bool performKeyCommand(const KeyChord& chord) override;
    // The clipboard's picture becomes the input picture, as a picked one does (a damaged
    // one is refused with a toast). Answers false when the clipboard holds no picture.
    bool pastePicture();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutAfterEdit() override;

private:
    void refreshControls();
    void showPresentedLook();
    void openSlider(OptionRow& row, std::string_view help, int stops, int minimum, int64_t current);
    void presentPage(screens::ScreenId id);
    bool seedIsEditing() const;
    // Scrolls the form so `row` sits at its visible bottom, leaving the most room above.
    void revealRoomAbove(const OptionRow& row);

    Model& shared_;
    ResultRoute route_;
    const PartialConvolution* resizer_;
    std::weak_ptr<DiscoverAdvancedLayout> layout_;
    bool isKeyboardToggle_ = false;
    // How far the form was scrolled for the seed field's keyboard, to scroll back by.
    double keyboardShift_ = 0;
    bool syncingChips_ = false;
    NotificationCenter::Token styleToken_, inputToken_, sizeToken_, clearToken_, pasteToken_;
    NotificationCenter::Token keyboardShowToken_, keyboardHideToken_, promptToken_;
};

} // namespace qm
