#pragma once
// The kept history on disk: one record list under "historyData" in the user defaults and
// the JPEG files of the picture folder "ArtImages". Also the change hook that persists
// the in-memory map and announces "history.update".

#include "platform/foundation/Result.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PictureMetadata.h"
#include "service/DiscoverValue.h"

#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_set>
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
    // be read are skipped. Output pictures are read lazily, on first use; input pictures
    // are decoded now, so a corrupt one loads as none.
    DiscoverValue::HistoryMap loadHistory() const;

    // The history as this store last loaded it, as a fresh map (new settings objects,
    // posting "discover.prompt.change" once per record as loading does; the same
    // pictures), without reading the disk again. Reads the disk when nothing was loaded
    // since the last save. Start-up assigns the history twice after the model loaded it:
    // both assignments take this, so the history is read once.
    DiscoverValue::HistoryMap reloadHistory() const;

    // Stores the whole map. Pictures that already have a file in the picture folder keep
    // it; only new pictures are encoded, under fresh UUID names. Unreferenced files are
    // deleted only after the new list has been stored, and a loaded picture that still
    // reads such a file takes its pixels into memory first. Fails when the list could not
    // be stored, or when a picture could not be written (its record is stored all the same).
    Status saveHistory(const DiscoverValue::HistoryMap& history);

    // The change hook: the first change of a run only marks the history as set up; every
    // later one saves and posts "history.update".
    void historyDidChange(const DiscoverValue::HistoryMap& history);
    bool isSetUp() const { return didSetUp_; }
    // How the save of the change hook's last run ended (success before any save), so the
    // one who changed the map can tell the user when it did not reach the disk.
    const Status& lastSaveStatus() const { return lastSave_; }

    // While set, saves delete no file: the folder holds pictures the stored list lost,
    // which a rebuild may still bring back.
    void setKeepsUnreferencedFiles(bool keeps) { keepsUnreferencedFiles_ = keeps; }
    bool keepsUnreferencedFiles() const { return keepsUnreferencedFiles_; }

    // How many loaded pictures still read their file lazily and are held outside this
    // store: what a save must decode before it deletes their files.
    size_t watchedPictureCount() const;

    // A stored file name is used only when it cannot leave the picture folder.
    static bool isPlainFileName(std::string_view name);

private:
    // Hashed: a load or save asks it two questions per record.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

    // The picture folder's file names, listed once; asked of the file system name by
    // name when the folder could not be listed.
    class FileNames {
    public:
        explicit FileNames(const std::filesystem::path& folder);
        bool listed() const { return listed_; }
        const NameSet& names() const { return names_; }
        bool contains(const std::string& name) const;
        void insert(const std::string& name) { names_.insert(name); }

    private:
        std::filesystem::path folder_;
        NameSet names_;
        bool listed_ = true;
    };

    // One stored record as read, before it becomes a map entry.
    struct LoadedRecord {
        std::string id, prompt, scheduler, inputName;
        double strength = 0, width = 0, height = 0;
        int64_t scale = 0, steps = 0, seed = 0;
        std::optional<Picture> output; // none: the output file cannot be read
        std::optional<Picture> input;
    };

    std::vector<LoadedRecord> readRecords() const;
    DiscoverValue::HistoryMap mapFrom(const std::vector<LoadedRecord>& records) const;
    void rememberReservedNames(const std::vector<LoadedRecord>& records) const;
    // `unwritten` is set when a picture with pixels could not be written.
    // A new file carries `metadata()`, asked only when the picture is written.
    std::string fileNameFor(const Picture& picture, std::vector<std::pair<Picture, std::string>>& written,
                            FileNames& present, bool& unwritten,
                            const std::function<PictureMetadata()>& metadata = {});
    std::string reservedInputName(const std::string& id, const FileNames& present, const NameSet& referenced) const;
    void removeUnreferencedFiles(const NameSet& listing, const NameSet& referenced);
    // A picture read lazily from `fileName` in the picture folder, watched until its
    // pixels are in memory.
    Picture watched(Picture picture, const std::string& fileName) const;
    // Decodes every watched picture of `fileName` before its file goes away.
    void keepPixelsOf(const std::string& fileName);
    // Drops the entries of pictures that are decoded or held by nobody.
    void forgetDecodedPictures() const;

    std::filesystem::path folder_;
    UserDefaults& defaults_;
    bool didSetUp_ = false;
    bool keepsUnreferencedFiles_ = false;
    Status lastSave_ = success();
    // Pictures this store encoded itself and the names they were written under, so a
    // picture that came from the network is written once, not at every save.
    std::vector<std::pair<Picture, std::string>> written_;
    // Lazily read pictures handed out by loadHistory whose pixels still live only in their
    // file, by file name: a copy may outlive its record (an input taken by `apply`), so
    // the clean-up must not pull the file from under it. Weak: a picture nobody holds
    // any more needs no pixels, and its entry goes at the next load or save.
    mutable std::map<std::string, std::vector<Picture::Weak>, std::less<>> lazyPictures_;
    // The records of the last load, until the next save.
    mutable std::optional<std::vector<LoadedRecord>> loaded_;
    // Record id -> the input name it reserves without an input file, kept from save to
    // save.
    mutable std::map<std::string, std::string, std::less<>> reservedInputNames_;
};

} // namespace qm
