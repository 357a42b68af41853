/*
 * Runs the prompt screen. loadView creates the DiscoverLayout and keeps only a weak reference to
 * it. viewDidLoad wires the buttons, notifications, keyword chips and grids, and the first
 * appearance fills the prompt from the stored settings. Two DiscoverDiscover_HistoryHandle objects
 * feed the samples grid and the history grid; the history one also filters by the history search
 * field. The prompt panel rides on the shown grid: scrollViewDidScroll turns that grid's scroll
 * offset into constraintBottom, which the layout uses to place the panel. applyPanelInsets
 * reserves the panel's height above both grids and scrolls them back to their tops.
 */
#include "compose/prompt/Discover.h"

#include "app/Notifications.h"
#include "app/StoredKeys.h"
#include "compose/editing/KeyboardBar.h"
#include "compose/prompt/DiscoverLayout.h"
#include "library/store/Model.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/FontTable.h"
#include "platform/views/NavigationController.h"
#include "ui/menus/AlertView.h"
#include "ui/styled/TapHighlight.h"

namespace qm {
namespace {

// Forwards each text change of an input to a callback. The history search field uses it.
class SearchFieldDelegate : public TextInputDelegate {
public:
    explicit SearchFieldDelegate(std::function<void(const std::string&)> changed) : changed_(std::move(changed)) {}
    void textInputDidChange(TextInputView& input) override { changed_(input.text()); }

private:
    std::function<void(const std::string&)> changed_;
};

} // namespace

// Both handles share the model, catalogue, artwork and route but each gets its own CardPictures.
// HandleType picks samples or history.
Discover::Discover(Shared shared)
    : DiscoverSearchDelegate(Sources{shared.model.discover, &shared.catalogue, &shared.services, shared.random}),
      discoverHandle(std::make_shared<DiscoverDiscover_HistoryHandle>(
          HandleType::discover, shared.model, shared.catalogue, shared.artwork, std::make_shared<CardPictures>(),
          shared.route)),
      historyHandle(std::make_shared<DiscoverDiscover_HistoryHandle>(HandleType::history, shared.model,
                                                                     shared.catalogue, shared.artwork,
                                                                     std::make_shared<CardPictures>(), shared.route)),
      shared_(shared.model), defaults_(shared.defaults), route_(shared.route)
{
    setRestorationIdentifier(kIdentifier);
}

Discover::~Discover() = default;

// --- views ---

LayoutValue* Discover::indicatorLineMargin() const { return layout() ? &layout()->indicatorLineMargin : nullptr; }
// Each view accessor returns null once the layout is gone or before the view loads.
TextViewGradient* Discover::searchTextField() const { return layout() ? layout()->promptBox->display.get() : nullptr; }
TextView* Discover::searchTextOnEdit() const { return layout() ? layout()->promptBox->input.get() : nullptr; }
TextCollection* Discover::keywordsCol() const { return layout() ? layout()->keywordsCol.get() : nullptr; }
StackView* Discover::options() const { return layout() ? layout()->options.get() : nullptr; }
UIStackViewSegmentPage* Discover::viewPages() const { return layout() ? layout()->viewPages.get() : nullptr; }
Label* Discover::wordsCount() const { return layout() ? layout()->wordsCount.get() : nullptr; }
ImageCollection* Discover::discoverCol() const { return layout() ? layout()->discoverCol.get() : nullptr; }
ImageCollection* Discover::historyCol() const { return layout() ? layout()->historyCol.get() : nullptr; }
LayoutValue* Discover::constraintBottom() const { return layout() ? &layout()->constraintBottom : nullptr; }
View* Discover::promptView() const { return layout() ? layout()->promptView.get() : nullptr; }
// The whole root layout serves as the editing view.
View* Discover::editingView() const { return layout(); }

// --- loading ---

void Discover::loadView()
{
    // layout_ is only a weak reference; the root view is handed to setView.
    auto root = std::make_shared<DiscoverLayout>();
    layout_ = root;
    setView(root);
}

void Discover::viewDidLoad()
{
    DiscoverLayout& l = *layout();
    // Actions hold a weak pointer, so they do nothing once the screen is gone.
    std::weak_ptr<Discover> weak = std::static_pointer_cast<Discover>(shared_from_this());
    // Turns a member-function pointer into a control action that passes the tapped control as
    // sender, so handlers can highlight it.
    auto action = [weak](void (Discover::*handler)(View*)) {
        return [weak, handler](Control& sender, ControlEvent) {
            if (auto self = weak.lock())
                ((*self).*handler)(&sender);
        };
    };
    l.advancedB->addAction(ControlEvent::TouchUpInside, action(&Discover::switchToAdvanced));
    l.clearWordsB->addAction(ControlEvent::TouchUpInside, action(&Discover::clearWords));
    l.ideasB->addAction(ControlEvent::TouchUpInside, action(&Discover::ideasRender));
    l.styleB->addAction(ControlEvent::TouchUpInside, action(&Discover::showStyle));
    l.createB->addAction(ControlEvent::TouchUpInside, [weak](Control&, ControlEvent) {
        if (auto self = weak.lock())
            self->quickGenerate();
    });
    l.settingsB->addAction(ControlEvent::TouchUpInside, [weak](Control&, ControlEvent) {
        if (auto self = weak.lock())
            self->openSettings();
    });

    // A notification without an index passes nullopt, so indicatorPush only completes pending
    // layout and moves nothing.
    pageToken_ = notes::observeAny<int>(notes::stackHighlight("discoverPages"), [this](const int* index) {
        indicatorPush(index ? std::optional<double>(*index) : std::nullopt);
    });
    // An empty list is ignored; otherwise its picks are appended as keywords.
    styleToken_ = notes::observe<notes::StyleList>(notes::discoverStyle, [this](const notes::StyleList& list) {
        if (list)
            updateSearchKeyword(*list);
    });
    clearToken_ = notes::observe(notes::clear(kIdentifier), [this] { clearPrompt(); });
    pasteToken_ = notes::observe(notes::paste(kIdentifier), [this] { pastePrompt(); });
    promptToken_ = notes::observe(notes::promptChange, [this] { promptChange(); });
    // Keyboard show and hide act only while the layout is alive.
    keyboardShowToken_ = notes::observeRaw(notes::keyboardWillShow, [this](const Notification& n) {
        if (auto root = layout_.lock())
            showKeyboardBar(n, *root);
    });
    keyboardHideToken_ = notes::observeRaw(notes::keyboardWillHide, [this](const Notification&) {
        if (auto root = layout_.lock())
            hideKeyboardBar(*root);
    });

    setupKeywordChips({{l.keywordsCol.get(), catalogue().list(catalogue_key::keywords)}},
                      weakInterface<TextCollectionDelegate>(*this, *this));
    l.promptBox->input->setDelegate(weakInterface<TextInputDelegate>(*this, *this));

    // Options are arranged as wordsCount, clearWordsB, ideasB, so indices 1 and 2 are the two
    // buttons; at() throws if fewer are present.
    const auto& optionViews = l.options->arrangedSubviews();
    // A touch anywhere else ends editing; the history's search field is an input of its own.
    l.viewToDetect = {l.promptBox->input, l.keywordsCol, optionViews.at(1), optionViews.at(2), l.historySearch};
    l.completion = endEditingOutside(view());
    // When the panel's height changes during layout, the grids' insets and offsets are derived
    // again.
    l.panelHeightChanged = [this] { applyPanelInsets(); };

    // The display and counter start empty here; viewWillAppear fills them from the settings.
    searchTextDidChange();
    updateCounter(0);
    setUpGrids();
}

void Discover::setUpGrids()
{
    DiscoverLayout& l = *layout();
    const Font cellFont = FontTable::shared().font("Gelion-Medium", 12);

    l.discoverCol->colDelegate = discoverHandle;
    l.discoverCol->fontCell = cellFont;
    l.discoverCol->reloadData();
    // The samples grid has one item for each entry of the catalogue's discoverKeywords list.
    l.discoverCol->setNumberOfItems(int(catalogue().list(catalogue_key::discoverKeywords).size()));
    l.discoverCol->reloadData();

    l.historyCol->colDelegate = historyHandle;
    l.historyCol->fontCell = cellFont;
    l.historyCol->reloadData();
    l.historyCol->setNumberOfItems(int(historyHandle->model().size()));
    l.historyCol->reloadData();
    l.historyCol->textAlignment = TextAlignment::Center;
    l.historyCol->reloadData();
    // The empty-history view shows only when the history has no entries.
    l.historyEmpty->setHidden(!historyHandle->model().empty());
    // The panel rides on whichever grid is shown.
    l.historyCol->scrollDelegate = weakInterface<ScrollViewDelegate>(*this, *this);

    // The history follows the search field's query while it is typed.
    historySearchDelegate_ = std::make_shared<SearchFieldDelegate>([this](const std::string& query) {
        // The query goes to the handle first, then the grid is reloaded and recounted.
        historyHandle->setSearch(query);
        reloadHistoryGrid();
    });
    l.historySearch->setDelegate(historySearchDelegate_);
    // Every history notification reloads the grid through reloadHistoryGrid.
    historyToken_ = notes::observe(notes::historyUpdate, [this] { historyUpdate(); });
    deleteToken_ = notes::observe<notes::DeletedCard>(notes::imageCollectionDelete,
                                  [this](const notes::DeletedCard& card) { deleteHistory(card); });
}

void Discover::viewWillAppear(bool animated)
{
    (void)animated;
    // didLoad_ is set in viewDidAppear, so the prompt is loaded from the settings only before the
    // first full appearance; later appearances keep what is on screen.
    if (didLoad_)
        return;
    TextView* input = searchTextOnEdit();
    input->setText(settings().prompt());
    searchTextDidChange();
    updateCounter(promptLength(settings().prompt()));
    // The samples grid's scroll delegate is set here; the history grid's is set in setUpGrids.
    discoverCol()->scrollDelegate = weakInterface<ScrollViewDelegate>(*this, *this);
    promptPanelLayout();
}

void Discover::viewDidAppear(bool animated)
{
    (void)animated;
    if (didLoad_)
        return;
    didLoad_ = true;
    // The stored onboarding flag skips the presentation. Because didLoad_ is already true, the
    // check runs once for each screen instance.
    if (keys::read(keys::didOnboard, defaults_))
        return;
    auto onboarding = screens::instantiate(screens::onboarding1);
    // An unregistered onboarding is logged and skipped, not treated as fatal.
    if (!onboarding) {
        logWarning("the onboarding is not registered");
        return;
    }
    present(std::move(onboarding), true);
}

// --- editing ---

void Discover::layoutAfterEdit()
{
    if (auto root = layout_.lock()) {
        root->setNeedsLayout();
        root->layoutIfNeeded();
    }
    // promptPanelLayout runs its own layout pass and then applies the panel insets.
    promptPanelLayout();
}

void Discover::promptPanelLayout()
{
    auto root = layout_.lock();
    if (!root)
        return;
    root->setNeedsLayout();
    root->layoutIfNeeded();
    applyPanelInsets();
}

void Discover::applyPanelInsets()
{
    auto root = layout_.lock();
    if (!root)
        return;
    // The grids' top room is the panel height plus the spacing. A 300-point panel with spacing 30
    // gives 330 for samples, and 330 plus the search row for history.
    const double topInset = root->promptView->bounds().height() + collectionSpacing;
    root->discoverCol->setTopInset(topInset);
    root->historyCol->setTopInset(topInset + DiscoverLayout::kSearchRowHeight);
    // constraintBottom is reset and then derived again from the reset offsets by followShownGrid.
    root->constraintBottom = 0;
    // A negative offset equal to the inset puts the first row just under the panel.
    root->discoverCol->setContentOffset({0, -topInset});
    // The panel rides on the history grid too when that is shown: it starts under the panel.
    root->historyCol->setContentOffset({0, -topInset - DiscoverLayout::kSearchRowHeight});
    followShownGrid();
}

void Discover::promptChange()
{
    // The stored settings hold the prompt; the display, the input and the counter follow them.
    const std::string p = settings().prompt();
    // A keystroke has shown its text already; laying 500 characters out again costs a frame.
    if (!displayShows(p)) {
        showInDisplay(p);
        applyDisplayColours(!p.empty());
    }
    // The input is rewritten only when it differs, so text already typed is left as it is.
    if (TextView* input = searchTextOnEdit(); input && input->text() != p)
        input->setText(p);
    updateCounter(promptLength(p));
    promptPanelLayout();
}

void Discover::textInputDidChangeSelection(TextInputView& input)
{
    // Only the prompt box keeps its caret in view; the history search field is ignored.
    if (auto root = layout_.lock(); root && &input == root->promptBox->input.get())
        root->promptBox->keepCaretVisible();
}

// --- pages ---

ImageCollection* Discover::shownGrid() const
{
    auto root = layout_.lock();
    if (!root)
        return nullptr;
    // Page index 1 is history; any other index shows the samples grid.
    return root->viewPages->index() == 1 ? root->historyCol.get() : root->discoverCol.get();
}

void Discover::followShownGrid()
{
    if (ImageCollection* grid = shownGrid())
        scrollViewDidScroll(*grid);
}

void Discover::scrollViewDidScroll(ScrollView& scrollView)
{
    auto root = layout_.lock();
    // Scrolls of the grid that is not shown do not move the panel.
    if (!root || &scrollView != shownGrid())
        return;
    // On the history page the search row sits between the panel and the first row.
    const double searchRow = &scrollView == root->historyCol.get() ? DiscoverLayout::kSearchRowHeight : 0;
    // At rest the offset is -330 with spacing 30, so this gives frameHeight - 300. The layout then
    // places a 300-high panel at y 0. Scrolling 100 points further raises it by 100 and moves the
    // panel up by 100. On history, the search row cancels the extra offset.
    root->constraintBottom = scrollView.contentOffset().y + searchRow + collectionSpacing + scrollView.frame().height();
}

void Discover::indicatorPush(std::optional<double> page)
{
    auto root = layout_.lock();
    if (!root)
        return;
    // Only the page change moves; layout that was pending happens at once.
    root->layoutIfNeeded();
    // The page change, the line shift and the panel's move to the new grid all animate over
    // kPageDuration.
    View::animate(kPageDuration, 0, 1.0, 0, AnimationOptions{}, [&] {
        if (page) {
            // The line moves by half the width for each page: page 1 at width 390 moves it 195,
            // into the History tab's half.
            root->indicatorLineMargin = *page * root->bounds().width() * 0.5;
            root->viewPages->setIndex(int(*page));
            // This follows setIndex, so shownGrid already names the new page's grid.
            followShownGrid();
        }
        root->setNeedsLayout();
        root->layoutIfNeeded();
    });
}

void Discover::updateSearchKeyword(const Datas<DiscoverValue::StyleItem>& list)
{
    // The page empties its picks right after posting: read them now.
    for (int row : list.multiIndexSelect)
        if (row >= 0 && size_t(row) < list.trueDatas.size())
            appendKeyword(list.trueDatas[size_t(row)].name);
    searchTextDidChange();
}

// --- history ---

void Discover::reloadHistoryGrid()
{
    auto root = layout_.lock();
    if (!root)
        return;
    historyHandle->reload();
    root->historyCol->setNumberOfItems(int(historyHandle->model().size()));
    root->historyCol->reloadData();
    // A search that finds nothing is no empty history.
    root->historyEmpty->setHidden(!historyHandle->model().empty() || !historyHandle->search().empty());
}

void Discover::historyUpdate() { reloadHistoryGrid(); }

void Discover::deleteHistory(const std::pair<int, std::string>& card)
{
    // Saves the whole history and announces it, which reloads the grid once already.
    model().historyInfo.remove(card.second);
    reloadHistoryGrid();
}

// --- actions ---

void Discover::switchToAdvanced(View* sender)
{
    // The tapped control flashes before the push.
    if (sender)
        tapHighlight(*sender);
    auto advanced = screens::instantiate(screens::advanced);
    NavigationController* navigation = navigationController();
    // Both the registered page and a navigation controller are needed; otherwise the failure is
    // logged and nothing opens.
    if (!advanced || !navigation) {
        logWarning("the advanced settings cannot be opened from here");
        return;
    }
    navigation->pushViewController(std::move(advanced), true);
}

void Discover::quickGenerate()
{
    DiscoverValue::Value& value = settings();
    // An empty prompt shows a toast, when a view exists, and starts nothing.
    if (value.prompt().empty()) {
        if (view())
            showToast(std::string(kEmptyPromptMessage), *view());
        return;
    }
    OpenImageValue& open = *shared_.openImageValue;
    // Clears the previous result's frame and images, so the result screen starts a fresh
    // generation with the prompt as keywords.
    open.frame = {};
    open.images.clear();
    open.keywords = value.prompt();
    // The size takes each list's default entry. Widths {512, 768} with defaultIndex 1 give 768; an
    // index outside the list throws.
    const auto& [widths, heights] = value.imageSize;
    open.imageSize = {widths->trueDatas.at(size_t(widths->defaultIndex)),
                      heights->trueDatas.at(size_t(heights->defaultIndex))};
    open.isAnimate = false;
    open.isGen = true;
    value.isQuick = true;
    // Without an openResult route the values are set but nothing opens.
    if (route_.openResult)
        route_.openResult(*this, false, ResultAnimation::unlessFlyIn, false, false);
}

void Discover::clearWords(View* sender)
{
    if (sender)
        tapHighlight(*sender);
    clearPrompt();
}

void Discover::ideasRender(View* sender) { randomPrompt(sender); }

void Discover::showStyle(View* sender)
{
    if (sender)
        tapHighlight(*sender);
    presentPage(screens::style);
}

void Discover::openSettings() { presentPage(screens::settings); }

// Shared by Styles and Settings; presents without animation.
void Discover::presentPage(screens::ScreenId id)
{
    auto page = screens::instantiate(id);
    if (!page) {
        logWarning("no page is registered as " + std::string(id.identifier));
        return;
    }
    present(std::move(page), false);
}

} // namespace qm
