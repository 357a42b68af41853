#pragma once
// App-wide named notifications, delivered synchronously on the posting thread to the
// observers of that name in the order they registered.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct Notification {
    std::string name;
    std::any object; // empty when the notification carries nothing
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;
    struct Entry;

    // Keeps an observer registered; destroying or resetting it unregisters. When reset
    // returns, the callback is not running on another thread and will not run again.
    class Token {
    public:
        Token() = default;
        ~Token() { reset(); }
        Token(Token&& other) noexcept;
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        void reset();
        bool isActive() const;

    private:
        friend class NotificationCenter;
        Token(std::weak_ptr<NotificationCenter::Entry> entry, NotificationCenter* center)
            : entry_(std::move(entry)), center_(center) {}
        std::weak_ptr<NotificationCenter::Entry> entry_;
        NotificationCenter* center_ = nullptr;
    };

    // The app's centre, created on first use and kept for the run.
    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Observers added while a notification is being delivered see the next post, not
    // the current one. Removing an observer that has not been called yet in the current
    // delivery (including from inside another callback) stops it from being called.
    [[nodiscard]] Token addObserver(std::string name, Callback callback);

    void post(std::string_view name, std::any object = {});
    void post(const Notification& notification);

    size_t observerCount(std::string_view name) const;

    // Records the name of every post from now on, for the automation driver.
    void startRecording();
    void stopRecording();
    // The names posted since recording started or since the previous call, in order.
    std::vector<std::string> takeRecordedNames();

private:
    void remove(const std::shared_ptr<Entry>& entry);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_; // registration order
    bool recording_ = false;
    std::vector<std::string> recorded_;
};

} // namespace qm
