#pragma once
// Re-creates history records from the picture folder alone, for when the stored list was
// lost or damaged: every output picture the store writes carries its settings, record id
// and input file name. Never deletes or changes a picture file.

#include "library/store/HistoryStore.h"
#include "platform/foundation/Result.h"

#include <string>
#include <vector>

namespace qm {

struct HistoryRebuildReport {
    std::vector<std::string> recoveredIds; // records added to the stored list
    int alreadyKept = 0; // pictures whose record is still stored
    int withoutRecord = 0; // files that carry no record of ours (inputs, foreign files)
    int damaged = 0;     // pictures of ours that do not decode or lack a setting
};

class HistoryRebuild {
public:
    explicit HistoryRebuild(HistoryStore& store) : store_(store) {}

    // What a rebuild would bring back, without decoding the pictures or writing anything:
    // the count the app's offer names.
    int recoverableCount() const;

    // Adds a record for every picture of ours whose record is not stored, keeping the
    // stored records; a stored list that is no list of records is replaced. The store's
    // next loadHistory reads the result.
    Result<HistoryRebuildReport> run();

private:
    HistoryStore& store_;
};

} // namespace qm
