#pragma once
// The kept history on disk: one record list under "historyData" in the user defaults and
// the JPEG files of the picture folder "ArtImages". Also the change hook that persists
// the in-memory map and announces "history.update".

#include "platform/foundation/Result.h"
#include "platform/foundation/UserDefaults.h"
#include "service/DiscoverValue.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class HistoryStore {
public:
    static constexpr std::string_view kDefaultsKey = "historyData";
    static constexpr std::string_view kUpdateNotification = "history.update";

    // The installation's store (Paths, UserDefaults::standard()), created on first use.
    static HistoryStore& shared();

    // `pictureFolder` is created, with its parents, whenever the store uses it.
    HistoryStore(std::filesystem::path pictureFolder, UserDefaults& defaults);
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::filesystem::path& pictureFolder() const { return folder_; }
    UserDefaults& defaults() const { return defaults_; }

    // Reads the stored records. Malformed records and records whose output file cannot
    // be read are skipped; pictures are read lazily, on first use.
    DiscoverValue::HistoryMap loadHistory() const;

    // Stores the whole map. Pictures that already have a file in the picture folder keep
    // it; only new pictures are encoded, under fresh UUID names. Unreferenced files are
    // deleted only after the new list has been stored. Fails when the list could not be
    // stored, or when a picture could not be written (its record is stored all the same).
    Status saveHistory(const DiscoverValue::HistoryMap& history);

    // The change hook: the first change of a run only marks the history as set up; every
    // later one saves and posts "history.update".
    void historyDidChange(const DiscoverValue::HistoryMap& history);
    bool isSetUp() const { return didSetUp_; }
    // How the save of the change hook's last run ended (success before any save), so the
    // one who changed the map can tell the user when it did not reach the disk.
    const Status& lastSaveStatus() const { return lastSave_; }

    // A stored file name is used only when it cannot leave the picture folder.
    static bool isPlainFileName(std::string_view name);

private:
    // `unwritten` is set when a picture with pixels could not be written.
    std::string fileNameFor(const Picture& picture, std::vector<std::pair<Picture, std::string>>& written,
                            bool& unwritten);
    void removeUnreferencedFiles(const std::set<std::string, std::less<>>& referenced) const;

    std::filesystem::path folder_;
    UserDefaults& defaults_;
    bool didSetUp_ = false;
    Status lastSave_ = success();
    // Pictures this store encoded itself and the names they were written under, so a
    // picture that came from the network is written once, not at every save.
    std::vector<std::pair<Picture, std::string>> written_;
};

} // namespace qm
