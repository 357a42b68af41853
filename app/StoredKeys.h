#pragma once
// Every key of the user defaults the app reads or writes, with its type, and typed access.
// Screens use only these.

#include "library/store/HistoryStore.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UserDefaults.h"

#include <string_view>

namespace qm::keys {

// A stored flag; absent reads as false.
struct Flag {
    std::string_view text;
};

// True at every launch; nothing in the app reads it.
inline constexpr Flag ev{"ev"};
// The onboarding has been shown.
inline constexpr Flag didOnboard{"didOnboard"};
// The rating pop-up must not be shown again.
inline constexpr Flag didRate{"didRate"};
// The stored history records (the history store reads and writes them).
inline constexpr std::string_view historyData = HistoryStore::kDefaultsKey;

inline bool read(const Flag& flag, const UserDefaults& defaults) { return defaults.boolValue(flag.text).value_or(false); }

[[nodiscard]] inline Status write(const Flag& flag, bool value, UserDefaults& defaults)
{
    return defaults.set(std::string(flag.text), DefaultsValue(value));
}

} // namespace qm::keys
