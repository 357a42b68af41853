#pragma once
// The start-up offer to bring back a lost history: when the stored history is empty or
// unreadable but the picture folder holds pictures that carry their records, it asks
// "Restore N pictures to your history?" and rebuilds the records on yes. From prepare()
// on, the store deletes no file in this run, so declining loses nothing.

#include "library/store/HistoryStore.h"
#include "platform/views/ViewController.h"
#include "service/DiscoverValue.h"

#include <memory>

namespace qm {

class HistoryRestoreOffer : public std::enable_shared_from_this<HistoryRestoreOffer> {
public:
    // Call before the start-up's first save of the history, with the history as loaded.
    // None when there is nothing to offer.
    static std::shared_ptr<HistoryRestoreOffer> prepare(HistoryStore& store, const DiscoverValue::HistoryInfo& loaded);

    HistoryRestoreOffer(HistoryStore& store, int count) : store_(store), count_(count) {}
    int count() const { return count_; }

    // Asks over `presenter` (over what it presents, if anything). Restoring assigns the rebuilt history to `history` (which
    // must outlive the alert: the model's).
    void present(ViewController& presenter, DiscoverValue::HistoryInfo& history);

private:
    void restore(ViewController* presenter, DiscoverValue::HistoryInfo& history);

    HistoryStore& store_;
    int count_ = 0;
};

} // namespace qm
