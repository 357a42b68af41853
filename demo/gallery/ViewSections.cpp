/*
 * Builds the gallery sections for the base views: two styled text inputs, a ten-thousand-item
 * collection and a button that opens a name prompt. makeViewSections creates each view and pairs
 * it with a title. LongList is its own data source and resets its flow layout's item width when
 * its bounds change. AlertBlock presents its alert through the host controller taken from the
 * gallery context, and writes the answer back into its label through weak references.
 */
#include "demo/gallery/ViewSections.h"

#include "platform/graphics/FontTable.h"
#include "platform/views/AlertController.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Label.h"
#include "platform/views/TextField.h"
#include "platform/views/TextView.h"

#include <string>

namespace qm::demo {

namespace {

const Color kBlock = Color::rgb(0.11, 0.11, 0.13);
const Color kAccent = Color::rgb(0.55, 0.36, 0.98);
// Item count that LongList reports for every section it is asked about.
constexpr int kListItems = 10000;

// Text views and text fields both pass through the shared TextInputView interface, so one styler
// gives them the same dark, rounded, faintly bordered look.
void styleInput(TextInputView& input, const std::string& placeholder)
{
    input.setFont(FontTable::shared().system(15));
    input.setTextColor(Color::white(1));
    input.setPlaceholder(placeholder);
    input.setPlaceholderColor(Color::white(1, 0.35));
    input.setTintColor(kAccent);
    input.setTextInsets({10, 12, 10, 12});
    input.setBackgroundColor(kBlock);
    input.layer().setCornerRadius(12);
    input.layer().setBorderWidth(1);
    input.layer().setBorderColor(Color::white(1, 0.08));
}

// One numbered card of the long list.
class ListCell : public CollectionViewCell {
public:
    ListCell()
    {
        setBackgroundColor(kBlock);
        layer().setCornerRadius(10);
        label_->setTextColor(Color::white(0.9));
        label_->setFont(FontTable::shared().system(14, Font::Weight::Medium));
        label_->setTextAlignment(TextAlignment::Center);
        // Keeps the label out of touch handling, so touches on the text are left to the cell.
        label_->setUserInteractionEnabled(false);
        addSubview(label_);
    }
    // Relabels a reused cell for its index and recolours its border. The hue repeats every 36
    // items, so item 0 and item 36 match; item 18 gives hue 0.5 and a border of rgb(0.6, 0.3,
    // 0.7).
    void show(int item)
    {
        label_->setText("Item " + std::to_string(item));
        // A slow hue walk so that a fling shows the content moving.
        double hue = double(item % 36) / 36;
        layer().setBorderWidth(1.5);
        layer().setBorderColor(Color::rgb(0.4 + 0.4 * hue, 0.3, 0.9 - 0.4 * hue, 0.8));
    }
    // Shows the accent colour while selected and the block colour otherwise, on top of the base
    // class's own selection state.
    void setSelected(bool on) override
    {
        CollectionViewCell::setSelected(on);
        setBackgroundColor(on ? kAccent : kBlock);
    }

protected:
    // The label fills the whole cell, so the centred text sits in the middle of the card.
    void layoutSubviews() override { label_->setFrame(bounds()); }

private:
    std::shared_ptr<Label> label_ = std::make_shared<Label>();
};

// Ten thousand items in two columns; the list owns its own content source.
class LongList : public CollectionView, public CollectionViewDataSource {
public:
    // The flow layout goes to the base view and is also kept in flow_, so the item size can be
    // changed later; spacing and insets are set once here.
    explicit LongList(std::shared_ptr<FlowLayout> flow) : CollectionView(Rect{0, 0, 0, 0}, flow), flow_(std::move(flow))
    {
        // This identifier must match the one cellForItem dequeues.
        registerCell<ListCell>("item");
        setBackgroundColor(Color::rgb(0.07, 0.07, 0.09));
        layer().setCornerRadius(14);
        flow_->minimumLineSpacing = 8;
        flow_->minimumInteritemSpacing = 8;
        flow_->sectionInset = {8, 8, 8, 8};
    }
    int numberOfItems(CollectionView&, int) override { return kListItems; }
    CellRef cellForItem(CollectionView& view, const IndexPath& ip) override
    {
        auto cell = view.dequeueReusableCell("item", ip);
        // A dequeued cell of another type is returned without a label.
        if (auto* item = dynamic_cast<ListCell*>(cell.get()))
            item->show(ip.item);
        return cell;
    }
    void layoutSubviews() override
    {
        // Two columns fit the width after two 8-point section insets and one 8-point gap: at 400
        // wide, w = (400 - 24) / 2 = 188.
        double w = (bounds().width() - 24) / 2;
        // Only a positive width that differs from the current one rewrites the item size and
        // invalidates the layout. This avoids an invalidation on every pass and gives no negative
        // size while the bounds are still empty.
        if (w > 0 && flow_->itemSize.width != w) {
            flow_->itemSize = {w, 52};
            flow_->invalidateLayout();
        }
        CollectionView::layoutSubviews();
    }

private:
    std::shared_ptr<FlowLayout> flow_;
};

// A button that asks for a name in an alert and greets it below.
class AlertBlock : public View {
public:
    // host may be null, in which case ask does nothing; the pointer is kept without ownership.
    explicit AlertBlock(ViewController* host) : host_(host)
    {
        button_->setTitle("Ask for a name");
        button_->setTitleColor(Color::white(1));
        button_->setFont(FontTable::shared().system(15, Font::Weight::Semibold));
        button_->setBackgroundColor(kAccent);
        button_->layer().setCornerRadius(12);
        button_->setRestorationIdentifier("askName");
        button_->addAction(ControlEvent::TouchUpInside, [this](Control&, ControlEvent) { ask(); });
        addSubview(button_);
        answer_->setTextColor(Color::white(0.7));
        answer_->setFont(FontTable::shared().system(14));
        answer_->setText("No name yet");
        answer_->setRestorationIdentifier("greeting");
        addSubview(answer_);
    }

protected:
    void layoutSubviews() override
    {
        Rect b = bounds();
        button_->setFrame({0, 0, b.width() * 0.5, 44});
        // The button takes the left half; the label takes the right half less a 12-point gap.
        answer_->setFrame({b.width() * 0.5 + 12, 0, b.width() * 0.5 - 12, 44});
    }

private:
    void ask()
    {
        if (!host_)
            return;
        auto alert = AlertController::make("Your name", "It is only shown below.");
        alert->addTextField([](TextField& f) { f.setPlaceholder("Name"); });
        // The OK action holds only weak references, so it keeps neither the alert nor this block
        // alive; if either is gone when OK is tapped, nothing is written.
        std::weak_ptr<AlertController> weakAlert = alert;
        std::weak_ptr<View> weakSelf = weak_from_this();
        alert->addAction("Cancel", AlertAction::Style::Cancel);
        alert->addAction("OK", AlertAction::Style::Default, [weakAlert, weakSelf](AlertAction&) {
            auto a = weakAlert.lock();
            auto self = std::static_pointer_cast<AlertBlock>(weakSelf.lock());
            // The field added above is at index 0, and the emptiness check keeps that access in
            // range.
            if (a && self && !a->textFields().empty())
                self->answer_->setText("Hello, " + a->textFields()[0]->text());
        });
        host_->present(alert, true);
    }

    ViewController* host_;
    std::shared_ptr<Button> button_ = std::make_shared<Button>();
    std::shared_ptr<Label> answer_ = std::make_shared<Label>();
};

} // namespace

std::vector<GallerySection> makeViewSections(GalleryContext& context)
{
    std::vector<GallerySection> out;
    auto textView = std::make_shared<TextView>();
    styleInput(*textView, "Write a few lines…");
    out.push_back({"Text view", textView, 110});

    auto field = std::make_shared<TextField>();
    styleInput(*field, "One line");
    out.push_back({"Text field", field, 44});

    auto list = std::make_shared<LongList>(std::make_shared<FlowLayout>());
    // The cast picks the CollectionViewDataSource base of the same object.
    list->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(list)); // weak: no cycle
    out.push_back({"Long list", list, 300});
    // The block receives context.host, which it stores without owning.
    out.push_back({"Alert with a text field", std::make_shared<AlertBlock>(context.host), 44});
    return out;
}

} // namespace qm::demo
