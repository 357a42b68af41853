/*
 * Builds the gallery rows that open drop-downs, alerts and a toast over the page, plus one block
 * of static notification views. Each row is a Trigger (a button and a result label) made by
 * makeTrigger. onTrigger attaches a tap action that looks up the host's root view at tap time and
 * hands the button, that view and the label to a section-specific opener. reportInto turns the
 * index a menu reports into label text. makeMenuSections fixes the order on the page.
 */
#include "demo/gallery/MenuSections.h"

#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ViewController.h"
#include "ui/menus/AlertNotificationView.h"
#include "ui/menus/AlertOptionsView.h"
#include "ui/menus/AlertView.h"
#include "ui/menus/DiscoverDrop.h"
#include "ui/menus/EditDrop.h"
#include "ui/menus/MenuDropDown.h"
#include "ui/menus/MenuDropDown_2.h"

namespace qm::demo {

namespace {

// This is both the row height and the button diameter: a 22-point corner radius turns each button
// into a pill.
constexpr double kRowHeight = 44;

// A block with a trigger on the left and what it reported on the right.
struct Trigger {
    std::shared_ptr<View> block;
    std::shared_ptr<Button> button;
    std::shared_ptr<Label> result;
};

Trigger makeTrigger(const std::string& title, double width, double buttonWidth = 150)
{
    Trigger t;
    t.block = std::make_shared<View>(Rect{0, 0, width, kRowHeight});
    t.button = std::make_shared<Button>(Rect{0, 0, buttonWidth, kRowHeight});
    t.button->setTitle(title);
    t.button->setFont(Font::system(14, Font::Weight::Semibold));
    t.button->setTitleColor(paletteColor("Label"));
    t.button->setBackgroundColor(paletteColor("Block 2"));
    t.button->layer().setCornerRadius(kRowHeight / 2);
    t.button->layer().setContinuousCorners(true);
    t.block->addSubview(t.button);
    // The label takes what is left after the button and a 16-point gap; a 358-point width leaves
    // 192, and narrower rows clamp to 0 rather than go negative.
    t.result = std::make_shared<Label>(Rect{buttonWidth + 16, 0, std::max(0.0, width - buttonWidth - 16), kRowHeight});
    t.result->setFont(Font::system(13));
    t.result->setTextColor(paletteColor("Gray50"));
    t.result->setText("Nothing chosen yet");
    t.block->addSubview(t.result);
    return t;
}

// Where the overlays go: the gallery page's root view, which outlives the sections.
View* overlayHost(ViewController* host)
{
    // With no host, taps find no overlay view and do nothing.
    return host ? host->view().get() : nullptr;
}

// Shows what a menu reported in its block's label.
std::function<void(int)> reportInto(const std::shared_ptr<Label>& label, std::vector<std::string> entries)
{
    std::weak_ptr<Label> weak = label;
    // Any index outside the list, such as -1, reads as "Closed without a choice".
    return [weak, entries = std::move(entries)](int index) {
        if (auto l = weak.lock())
            l->setText(index >= 0 && size_t(index) < entries.size() ? "Chose " + entries[size_t(index)]
                                                                      : "Closed without a choice");
    };
}

// Runs `open` on the trigger's tap with the trigger, the overlay host and the result label,
// while all three are still there.
void onTrigger(const Trigger& t, ViewController* host,
               std::function<void(Button& source, View& over, const std::shared_ptr<Label>& result)> open)
{
    std::weak_ptr<Button> source = t.button;
    std::weak_ptr<Label> result = t.result;
    // The host pointer is captured as is; the button is re-locked on each tap, and a gone button
    // or missing root view skips the opener.
    t.button->addAction(ControlEvent::TouchUpInside, [host, source, result, open = std::move(open)](Control&, ControlEvent) {
        auto s = source.lock();
        View* over = overlayHost(host);
        if (s && over)
            open(*s, *over, result.lock());
    });
}

GallerySection editDropSection(GalleryContext& context)
{
    auto t = makeTrigger("Enhance", context.width);
    onTrigger(t, context.host, [](Button& source, View& over, const std::shared_ptr<Label>& result) {
        std::vector<std::string> entries = {"Fix Face", "Upscale"};
        showEditDrop(source, entries, reportInto(result, entries), over);
    });
    return {"EditDrop", t.block, kRowHeight};
}

GallerySection discoverDropSection(GalleryContext& context)
{
    auto t = makeTrigger("Sampler", context.width);
    // The chosen sampler persists across openings, starting at index 0; closing without a choice
    // (a negative index) keeps the previous one.
    auto selected = std::make_shared<int>(0);
    onTrigger(t, context.host, [selected](Button& source, View& over, const std::shared_ptr<Label>& result) {
        std::vector<std::string> entries = {"Euler a", "Euler", "DDIM", "DPM++ 2M", "LMS", "Heun"};
        auto report = reportInto(result, entries);
        showDiscoverDrop(source, "SAMPLING METHOD", entries, *selected, [report, selected](int index) {
            if (index >= 0)
                *selected = index;
            report(index);
        }, over);
    });
    return {"DiscoverDrop", t.block, kRowHeight};
}

GallerySection toastSection(GalleryContext& context)
{
    auto t = makeTrigger("Copy prompt", context.width);
    t.result->setText("Shows a toast for two seconds");
    onTrigger(t, context.host,
              [](Button&, View& over, const std::shared_ptr<Label>&) { showToast("Copied to clipboard!", over); });
    return {"AlertView", t.block, kRowHeight};
}

GallerySection menuDropDownSection(GalleryContext& context)
{
    auto t = makeTrigger("Sort history", context.width);
    onTrigger(t, context.host, [](Button& source, View& over, const std::shared_ptr<Label>& result) {
        std::vector<std::string> entries = {"Newest first", "Oldest first", "Clear filter"};
        auto menu = std::make_shared<MenuDropDown>();
        menu->title = "Sort by";
        menu->completion = reportInto(result, entries);
        // Only the third entry carries an icon; the empty braces leave the others without one.
        menu->show(over, source, {{entries[0], {}}, {entries[1], {}}, {entries[2], iconNamed("Close")}});
    });
    return {"MenuDropDown", t.block, kRowHeight};
}

GallerySection menuDropDown2Section(GalleryContext& context)
{
    auto t = makeTrigger("More", context.width);
    onTrigger(t, context.host, [](Button& source, View& over, const std::shared_ptr<Label>& result) {
        std::vector<std::string> entries = {"Share", "Save to Photos", "Copy prompt"};
        auto menu = std::make_shared<MenuDropDown_2>();
        menu->completion = reportInto(result, entries);
        menu->show(over, source, entries);
    });
    return {"MenuDropDown_2", t.block, kRowHeight};
}

GallerySection alertOptionsSection(GalleryContext& context)
{
    auto t = makeTrigger("Delete…", context.width);
    onTrigger(t, context.host, [](Button&, View& over, const std::shared_ptr<Label>& result) {
        auto alert = std::make_shared<AlertOptionsView>();
        alert->title = {"Delete this picture?", std::nullopt};
        alert->descript = StringStyle{"It leaves your history for good.", std::nullopt};
        alert->options = {{"Delete", paletteColor("Sub_Red")}, {"Keep", std::nullopt}};
        alert->itemheight = 56;
        // The entries follow the order of the options, so index 0 reports "Delete".
        alert->action = reportInto(result, {"Delete", "Keep"});
        alert->show(over);
    });
    return {"AlertOptionsView", t.block, kRowHeight};
}

GallerySection notificationSection(GalleryContext& context)
{
    auto block = std::make_shared<View>(Rect{0, 0, context.width, 96});
    auto note = std::make_shared<AlertNotificationView>();
    note->text = "Saved to Photos";
    note->icon = std::make_shared<IconOptions>();
    note->icon->image = iconNamed("Checkmark");
    // Each notification takes its natural size for the block width; the second is placed at y = 52
    // inside the 96-point block.
    Size size = note->fittingSize(context.width);
    note->setFrame({0, 0, size.width, size.height});
    block->addSubview(note);
    auto trailing = std::make_shared<AlertNotificationView>();
    trailing->text = "Icon on the trailing side";
    trailing->icon = std::make_shared<IconOptions>();
    trailing->icon->image = iconNamed("Close");
    trailing->icon->onLeft = false;
    size = trailing->fittingSize(context.width);
    trailing->setFrame({0, 52, size.width, size.height});
    block->addSubview(trailing);
    return {"AlertNotificationView", block, 96};
}

} // namespace

std::vector<GallerySection> makeMenuSections(GalleryContext& context)
{
    // The anchored lists open upwards, so they sit lowest on the page.
    return {notificationSection(context), toastSection(context),         alertOptionsSection(context),
            menuDropDownSection(context), menuDropDown2Section(context), discoverDropSection(context),
            editDropSection(context)};
}

} // namespace qm::demo
