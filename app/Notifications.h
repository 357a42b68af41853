#pragma once
// Every app-wide notification: its name and the type of the object it carries, with typed
// posting and observing over the default notification centre. Names that the model and the
// components post below the app are taken from where they are posted, never spelled again.
// Screens use only these.

#include "compose/catalogue/Datas.h"
#include "library/store/HistoryStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/Keyboard.h"
#include "platform/window/WindowHost.h"
#include "service/DiscoverValue.h"
#include "ui/grid/ImageCollection.h"
#include "ui/styled/UIStackViewHighlight.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace qm::notes {

// A notification name and the type of its object; `void` when it carries none.
template <class Object>
class Name {
public:
    explicit Name(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    bool operator==(const Name&) const = default;

private:
    std::string text_;
};

// The object of `notification` when it is of the name's type; none otherwise.
template <class Object>
const Object* objectOf(const Name<Object>&, const Notification& notification)
{
    return std::any_cast<Object>(&notification.object);
}

inline void post(const Name<void>& name, NotificationCenter& center = NotificationCenter::defaultCenter())
{
    center.post(name.text());
}

template <class Object>
void post(const Name<Object>& name, Object object, NotificationCenter& center = NotificationCenter::defaultCenter())
{
    center.post(name.text(), std::any(std::move(object)));
}

[[nodiscard]] inline NotificationCenter::Token observe(const Name<void>& name, std::function<void()> handler,
                                                       NotificationCenter& center = NotificationCenter::defaultCenter())
{
    return center.addObserver(name.text(), [handler = std::move(handler)](const Notification&) { handler(); });
}

// The handler runs only for posts whose object has the name's type; others are ignored.
template <class Object>
[[nodiscard]] NotificationCenter::Token observe(const Name<Object>& name, std::function<void(const Object&)> handler,
                                                NotificationCenter& center = NotificationCenter::defaultCenter())
{
    return center.addObserver(name.text(), [handler = std::move(handler)](const Notification& n) {
        if (auto* object = std::any_cast<Object>(&n.object))
            handler(*object);
    });
}

// For handlers that also act on a post without (or with another kind of) object: they get
// none then.
template <class Object>
[[nodiscard]] NotificationCenter::Token observeAny(const Name<Object>& name,
                                                   std::function<void(const Object*)> handler,
                                                   NotificationCenter& center = NotificationCenter::defaultCenter())
{
    return center.addObserver(name.text(), [handler = std::move(handler)](const Notification& n) {
        handler(std::any_cast<Object>(&n.object));
    });
}

// The whole notification, for the platform's own announcements (keyboard frames).
[[nodiscard]] inline NotificationCenter::Token observeRaw(const Name<Notification>& name,
                                                          std::function<void(const Notification&)> handler,
                                                          NotificationCenter& center = NotificationCenter::defaultCenter())
{
    return center.addObserver(name.text(), std::move(handler));
}

using StyleList = std::shared_ptr<Datas<DiscoverValue::StyleItem>>;
// (row of the card, record id) of a deleted history card.
using DeletedCard = std::pair<int, std::string>;

// --- the model ---
// Every assignment of a settings object's prompt.
inline const Name<void> promptChange{std::string(PROMPT_CHANGE_NOTIFICATION)};
// The stored history changed.
inline const Name<void> historyUpdate{std::string(HistoryStore::kUpdateNotification)};

// --- the components ---
// A grid card's delete control: remove this history record.
inline const Name<DeletedCard> imageCollectionDelete{kImageCollectionDelete};
// A highlight stack's item was tapped; the object is its position.
inline Name<int> stackHighlight(std::string_view stackIdentifier)
{
    return Name<int>(UIStackViewHighlight::kNotificationPrefix + std::string(stackIdentifier));
}

// --- the screens ---
inline const Name<void> editDone{"edit.done"};
inline const Name<void> applyGenerate{"apply.generate"};
inline const Name<void> saveToArts{"saveToArts"};
// The style or colour page's option list, whose picks are read during delivery.
inline const Name<StyleList> discoverStyle{"discover.style"};
inline const Name<void> discoverImageSize{"discover.imageSize"};
inline const Name<void> discoverInputImage{"discover.inputImage"};
// A page's outside tap or swipe; the object is the recogniser (weak: it lives on the page).
inline const Name<GestureRecognizer*> discoverPopTap{"discover.pop.tap"};
inline const Name<GestureRecognizer*> discoverPopPan{"discover.pop.pan"};
// The keyboard bar's Clear and Paste, for the screen with that restoration identifier.
inline Name<void> clear(std::string_view screenIdentifier) { return Name<void>("clear" + std::string(screenIdentifier)); }
inline Name<void> paste(std::string_view screenIdentifier) { return Name<void>("paste" + std::string(screenIdentifier)); }

// --- the platform ---
// Each carries a KeyboardInfo (read it with Keyboard::info).
inline const Name<Notification> keyboardWillShow{kKeyboardWillShow};
inline const Name<Notification> keyboardWillHide{kKeyboardWillHide};
inline const Name<void> appDidBecomeActive{kAppDidBecomeActive};

} // namespace qm::notes
