/*
 * Keeps observers as shared entries in a registration-ordered list guarded by one mutex, with a
 * per-entry recursive mutex held while that entry's callback runs. A Token holds only a weak
 * pointer to its entry and removes it through the centre on reset or destruction. post copies the
 * matching entries under the list lock, then calls each outside it after rechecking the entry's
 * alive flag.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace qm {

struct NotificationCenter::Entry {
    std::string name;
    Callback callback;
    // Held while the callback runs. Recursive so a callback may post again or remove
    // itself; a removal from another thread waits for the running call to end.
    std::recursive_mutex callMutex;
    bool alive = true; // guarded by callMutex
};

NotificationCenter::Token::Token(Token&& other) noexcept
    : entry_(std::move(other.entry_)), center_(other.center_)
{
    // Emptying the source keeps its destructor from unregistering the observer that is now owned
    // here.
    other.entry_.reset();
    other.center_ = nullptr;
}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept
{
    if (this != &other) {
        // Unregisters whatever this token held before taking over the other's observer.
        reset();
        entry_ = std::move(other.entry_);
        center_ = other.center_;
        other.entry_.reset();
        other.center_ = nullptr;
    }
    return *this;
}

void NotificationCenter::Token::reset()
{
    // An expired entry was already dropped from the centre, so there is nothing to remove.
    if (auto entry = entry_.lock(); entry && center_)
        center_->remove(entry);
    entry_.reset();
    center_ = nullptr;
}

bool NotificationCenter::Token::isActive() const
{
    auto entry = entry_.lock();
    if (!entry)
        return false;
    std::lock_guard lock(entry->callMutex);
    return entry->alive;
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Callback callback)
{
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->callback = std::move(callback);
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    return Token(entry, this);
}

void NotificationCenter::remove(const std::shared_ptr<Entry>& entry)
{
    {
        // Marking the entry dead under callMutex first makes a call on another thread finish
        // before this returns, and keeps any snapshot copy from calling it afterwards.
        std::lock_guard lock(entry->callMutex);
        entry->alive = false;
    }
    // The two locks are taken one after the other, never nested.
    std::lock_guard lock(mutex_);
    entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
}

void NotificationCenter::post(std::string_view name, std::any object)
{
    post(Notification{std::string(name), std::move(object)});
}

void NotificationCenter::post(const Notification& notification)
{
    // Deliver to a snapshot so callbacks can add and remove observers freely; the
    // shared pointers keep each callback alive while it runs, even if it removes itself.
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        if (recording_)
            recorded_.push_back(notification.name);
        for (const auto& e : entries_)
            if (e->name == notification.name)
                targets.push_back(e);
    }
    // Callbacks run with mutex_ released, so they may add observers or post without deadlocking on
    // it.
    for (const auto& e : targets) {
        std::lock_guard lock(e->callMutex);
        if (e->alive && e->callback)
            e->callback(notification);
    }
}

size_t NotificationCenter::observerCount(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [&](const auto& e) { return e->name == name; }));
}

void NotificationCenter::startRecording()
{
    std::lock_guard lock(mutex_);
    recording_ = true;
    recorded_.clear();
}

void NotificationCenter::stopRecording()
{
    std::lock_guard lock(mutex_);
    recording_ = false;
    recorded_.clear();
}

std::vector<std::string> NotificationCenter::takeRecordedNames()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // Swapping leaves the buffer empty, so the next call returns only later posts.
    out.swap(recorded_);
    return out;
}

} // namespace qm
