#pragma once
// The prompt screen: the prompt with the shared editing, keyword chips, the options
// (advanced settings, styles, settings, random prompt, clear, create) and the two picture
// pages, samples and history. It presents the onboarding at its first appearance until
// that has been completed.

#include "app/Screens.h"
#include "compose/editing/DiscoverSearchDelegate.h"
#include "library/browse/DiscoverDiscover_HistoryHandle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/views/ScrollView.h"
#include "platform/views/ViewController.h"

#include <memory>
#include <optional>
#include <string_view>

namespace qm {

class Artwork;
class DiscoverLayout;
class ImageCollection;
class LayoutValue;
class Model;
class StackView;
class UIStackViewSegmentPage;
class UserDefaults;

class Discover : public ViewController, public DiscoverSearchDelegate, public ScrollViewDelegate {
public:
    static constexpr const char* kIdentifier = "discover";
    static constexpr std::string_view kEmptyPromptMessage = "Please enter a prompt to create";
    static constexpr double kPageDuration = 0.5;

    // The shared objects the screen works with.
    struct Shared {
        Model& model;
        const Catalogue& catalogue;
        SystemServices& services;
        UserDefaults& defaults;
        Artwork& artwork;
        ResultRoute route;
        RandomSource random = systemRandom32;
    };

    explicit Discover(Shared shared);
    ~Discover() override;

    // --- views and constraints of the layout (weak; none before the view loads) ---
    LayoutValue* indicatorLineMargin() const;
    TextViewGradient* searchTextField() const override;
    TextView* searchTextOnEdit() const override;
    TextCollection* keywordsCol() const;
    StackView* options() const;
    UIStackViewSegmentPage* viewPages() const;
    Label* wordsCount() const override;
    ImageCollection* discoverCol() const;
    ImageCollection* historyCol() const;
    LayoutValue* constraintBottom() const;
    View* promptView() const;
    DiscoverLayout* layout() const { return layout_.lock().get(); }

    const std::shared_ptr<DiscoverDiscover_HistoryHandle> discoverHandle;
    const std::shared_ptr<DiscoverDiscover_HistoryHandle> historyHandle;
    // Gap between the prompt panel and the first row of pictures.
    double collectionSpacing = 30;
    bool didLoad() const { return didLoad_; }
    DiscoverValue& model() const { return *DiscoverSearchDelegate::model(); }

    View* editingView() const override;
    RandomVariant randomVariant() const override { return RandomVariant::promptScreen; }

    // --- actions ---
    void switchToAdvanced(View* sender);
    void quickGenerate();
    void clearWords(View* sender);
    void ideasRender(View* sender);
    void showStyle(View* sender);
    void openSettings();

    // --- notification handlers ---
    void promptChange();
    // The chosen page's index, when the notification carried one.
    void indicatorPush(std::optional<double> page);
    void updateSearchKeyword(const Datas<DiscoverValue::StyleItem>& list);
    void historyUpdate();
    void deleteHistory(const std::pair<int, std::string>& card);

    // Lays the screen out, then gives the grids the panel's room above their first rows and
    // scrolls them back to their tops.
    void promptPanelLayout() override;
    // The panel rides on the grid that is shown.
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void textInputDidChangeSelection(TextInputView& input) override;
    // Ctrl+Enter creates, as the create button does, while this screen is in front.
    bool performKeyCommand(const KeyChord& chord) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void layoutAfterEdit() override;

private:
    void setUpGrids();
    // The room and scroll part of the panel layout, for a layout pass in progress.
    void applyPanelInsets();
    void reloadHistoryGrid();
    ImageCollection* shownGrid() const;
    void followShownGrid();
    // Presents the page registered under `id` without animation; logs when none is.
    void presentPage(screens::ScreenId id);
    // Whether the pages that post picks were opened from this screen (not from the
    // advanced settings pushed or presented above it).
    bool pagesAreOurs() const;

    Model& shared_;
    UserDefaults& defaults_;
    ResultRoute route_;
    std::weak_ptr<DiscoverLayout> layout_;
    bool didLoad_ = false;
    bool firstAppearanceLaidOut_ = false;
    NotificationCenter::Token pageToken_, styleToken_, clearToken_, pasteToken_, promptToken_;
    NotificationCenter::Token keyboardShowToken_, keyboardHideToken_, historyToken_, deleteToken_;
    std::shared_ptr<TextInputDelegate> historySearchDelegate_;
};

} // namespace qm
