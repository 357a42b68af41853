#include "library/store/HistoryStore.h"

#include "library/store/PictureSettings.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Random.h"

#include <fstream>
#include <set>

namespace qm {
namespace {

namespace fs = std::filesystem;

bool isReadableFile(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

const std::string* text(const DefaultsValue::Dictionary& record, std::string_view key)
{
    auto it = record.find(key);
    return it == record.end() ? nullptr : it->second.asString();
}

std::optional<int64_t> whole(const DefaultsValue::Dictionary& record, std::string_view key)
{
    auto it = record.find(key);
    return it == record.end() ? std::nullopt : it->second.asInteger();
}

std::optional<double> number(const DefaultsValue::Dictionary& record, std::string_view key)
{
    auto it = record.find(key);
    return it == record.end() ? std::nullopt : it->second.asNumber();
}

// Position of the first entry within 0.5 of `target`, else 0.
int loadedSelection(const Datas<double>& list, double target)
{
    for (size_t i = 0; i < list.trueDatas.size(); ++i)
        if (std::abs(list.trueDatas[i] - target) < 0.5)
            return static_cast<int>(i);
    return 0;
}

std::string newFileName() { return makeUUID() + ".jpeg"; }

} // namespace

HistoryStore& HistoryStore::shared()
{
    static HistoryStore* store = new HistoryStore(Paths().artImagesFolder(), UserDefaults::standard());
    return *store;
}

HistoryStore::HistoryStore(fs::path pictureFolder, UserDefaults& defaults)
    : folder_(std::move(pictureFolder)), defaults_(defaults)
{
    std::error_code ec;
    fs::create_directories(folder_, ec);
}

bool HistoryStore::isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

HistoryStore::FileNames::FileNames(const fs::path& folder) : folder_(folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), done; it != done; it.increment(ec)) {
        if (ec)
            break;
        if (!it->is_directory(ec))
            names_.insert(it->path().filename().string());
    }
    if (ec) {
        listed_ = false;
        names_.clear();
    }
}

bool HistoryStore::FileNames::contains(const std::string& name) const
{
    if (names_.contains(name))
        return true;
    if (listed_)
        return false;
    std::error_code ec;
    return fs::is_regular_file(folder_ / name, ec);
}

std::vector<HistoryStore::LoadedRecord> HistoryStore::readRecords() const
{
    std::error_code ec;
    fs::create_directories(folder_, ec);
    forgetDecodedPictures();

    std::vector<LoadedRecord> records;
    // Read in place: a copy of the whole list would cost more than the rest of the load.
    const auto storedValue = defaults_.sharedValue(kDefaultsKey);
    const DefaultsValue::List* stored = storedValue ? storedValue->asList() : nullptr;
    if (!stored)
        return records;
    for (const auto& entry : *stored)
        if (!entry.isDictionary())
            return records; // not a list of records at all

    // One listing instead of a look-up per file: most input names are reserved only.
    const FileNames present(folder_);
    records.reserve(stored->size());
    for (const auto& entry : *stored) {
        const auto& record = *entry.asDictionary();
        const std::string* id = text(record, "id");
        const std::string* inputName = text(record, "inputImage");
        const std::string* outputName = text(record, "outputImage");
        const std::string* prompt = text(record, "prompt");
        const std::string* scheduler = text(record, "scheduler");
        auto scale = whole(record, "scale");
        auto steps = whole(record, "num_inference_steps");
        auto seed = whole(record, "seed");
        auto strength = number(record, "strength");
        auto width = number(record, "width");
        auto height = number(record, "height");
        if (!id || !inputName || !outputName || !prompt || !scheduler || !scale || !steps || !seed || !strength
            || !width || !height)
            continue;

        LoadedRecord r;
        r.id = *id;
        r.prompt = *prompt;
        r.strength = *strength;
        r.scale = *scale;
        r.steps = *steps;
        r.seed = *seed;
        r.scheduler = *scheduler;
        r.width = *width;
        r.height = *height;
        r.inputName = *inputName;

        // An input that does not decode is none: a request must never upload a blank
        // picture in its place. Its pixels stay in the file until used.
        if (isPlainFileName(*inputName) && present.contains(*inputName)) {
            auto input = Picture::decodeFile(folder_ / *inputName);
            if (input && !input->isEmpty())
                if (auto lazy = Picture::fromFile(folder_ / *inputName))
                    r.input = watched(*lazy, *inputName);
        }

        // Without its output file the record is skipped; a file that is there but does
        // not decode gives the empty picture.
        if (isPlainFileName(*outputName) && present.contains(*outputName)) {
            if (auto output = Picture::fromFile(folder_ / *outputName))
                r.output = watched(*output, *outputName);
            else if (isReadableFile(folder_ / *outputName))
                r.output = Picture();
        }
        records.push_back(std::move(r));
    }
    return records;
}

DiscoverValue::HistoryMap HistoryStore::mapFrom(const std::vector<LoadedRecord>& records) const
{
    DiscoverValue::HistoryMap history;
    for (const auto& r : records) {
        // The stored seed from the start: drawing one only to overwrite it costs a system
        // call per record.
        auto value = std::make_shared<DiscoverValue::Value>(r.seed);
        // Announced once per well-formed record, also for one whose output is gone.
        value->setPrompt(r.prompt);
        if (!r.output)
            continue;
        value->imageStrength = r.strength;
        value->promptStrength = r.scale;
        value->step = r.steps;
        value->sampling = r.scheduler;
        value->imageSize.first->indexSelect = loadedSelection(*value->imageSize.first, r.width);
        value->imageSize.second->indexSelect = loadedSelection(*value->imageSize.second, r.height);
        value->imageInput = r.input;
        history.insert_or_assign(r.id, DiscoverValue::HistoryItem{*r.output, std::move(value)});
    }
    return history;
}

DiscoverValue::HistoryMap HistoryStore::loadHistory() const
{
    // The previous load's pictures go first, so the watch list drops the ones nobody
    // else holds.
    loaded_.reset();
    loaded_ = readRecords();
    rememberReservedNames(*loaded_);
    return mapFrom(*loaded_);
}

DiscoverValue::HistoryMap HistoryStore::reloadHistory() const
{
    if (!loaded_)
        return loadHistory();
    return mapFrom(*loaded_);
}

void HistoryStore::rememberReservedNames(const std::vector<LoadedRecord>& records) const
{
    reservedInputNames_.clear();
    for (const auto& r : records)
        if (!r.input && r.output)
            reservedInputNames_.insert_or_assign(r.id, r.inputName);
}

Picture HistoryStore::watched(Picture picture, const std::string& fileName) const
{
    if (!picture.isDecoded())
        lazyPictures_[fileName].emplace_back(picture);
    return picture;
}

void HistoryStore::keepPixelsOf(const std::string& fileName)
{
    auto it = lazyPictures_.find(fileName);
    if (it == lazyPictures_.end())
        return;
    for (const auto& weak : it->second)
        if (auto picture = weak.lock())
            (void)picture->bitmap();
    lazyPictures_.erase(it);
}

void HistoryStore::forgetDecodedPictures() const
{
    for (auto it = lazyPictures_.begin(); it != lazyPictures_.end();) {
        auto& pictures = it->second;
        std::erase_if(pictures, [](const Picture::Weak& weak) {
            auto picture = weak.lock();
            return !picture || picture->isDecoded();
        });
        it = pictures.empty() ? lazyPictures_.erase(it) : std::next(it);
    }
}

size_t HistoryStore::watchedPictureCount() const
{
    size_t count = 0;
    for (const auto& [name, pictures] : lazyPictures_)
        for (const auto& weak : pictures)
            if (auto picture = weak.lock(); picture && !picture->isDecoded())
                ++count;
    return count;
}

std::string HistoryStore::fileNameFor(const Picture& picture, std::vector<std::pair<Picture, std::string>>& written,
                                      FileNames& present, bool& unwritten,
                                      const std::function<PictureMetadata()>& metadata)
{
    // A picture read from our own folder already has its file.
    if (const auto& source = picture.sourcePath()) {
        if (source->parent_path() == folder_ && present.contains(source->filename().string()))
            return source->filename().string();
    }
    for (const auto& [known, name] : written_) {
        if (known.isSameAs(picture) && present.contains(name)) {
            written.emplace_back(picture, name);
            return name;
        }
    }
    for (const auto& [known, name] : written) {
        if (known.isSameAs(picture))
            return name;
    }
    std::string name = newFileName();
    // A failed write leaves the record naming a missing file, as with any unreadable
    // picture; the next load skips it.
    if (writePicture(picture, folder_ / name, ImageFormat::jpeg, metadata ? metadata() : PictureMetadata{}, 100)) {
        written.emplace_back(picture, name);
        present.insert(name);
    } else if (!picture.isEmpty()) {
        unwritten = true;
    }
    return name;
}

std::string HistoryStore::reservedInputName(const std::string& id, const FileNames& present,
                                            const NameSet& referenced) const
{
    // The name a record without input had last time serves again: it names no file, and
    // drawing a fresh one for every record would cost more than the rest of the save.
    if (auto it = reservedInputNames_.find(id); it != reservedInputNames_.end()) {
        const std::string& name = it->second;
        if (isPlainFileName(name) && !present.contains(name) && !referenced.contains(name))
            return name;
    }
    return newFileName();
}

Status HistoryStore::saveHistory(const DiscoverValue::HistoryMap& history)
{
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // What the disk holds may change now: the next reload reads it again.
    loaded_.reset();
    forgetDecodedPictures();

    // One listing serves every "does the file exist" below and the clean-up after.
    FileNames present(folder_);

    std::vector<std::pair<Picture, std::string>> written;
    written.reserve(written_.size() + 1);
    NameSet referenced;
    referenced.reserve(2 * history.size());
    std::map<std::string, std::string, std::less<>> reserved;
    bool unwritten = false;
    DefaultsValue::List records;
    records.reserve(history.size());
    for (const auto& [id, item] : history) {
        const auto& value = *item.value;
        std::string input;
        if (value.imageInput) {
            input = fileNameFor(*value.imageInput, written, present, unwritten);
        } else {
            input = reservedInputName(id, present, referenced);
            reserved.emplace(id, input);
        }
        // The output carries its record, so the history can be rebuilt from the folder.
        // Named again: not every compiler lets a lambda capture a structured binding.
        const std::string& recordId = id;
        const std::string output = fileNameFor(item.image, written, present, unwritten, [&] {
            return historyPictureMetadata(recordId, value, value.imageInput ? input : std::string());
        });
        referenced.insert(output);
        referenced.insert(input);
        DefaultsValue::Dictionary record{{"id", id}, {"outputImage", output}, {"inputImage", input}};
        for (const auto& [key, v] : value.info().second)
            record.insert_or_assign(key, DefaultsValue(v));
        records.emplace_back(std::move(record));
    }

    Status stored = defaults_.set(std::string(kDefaultsKey), DefaultsValue(std::move(records)));
    if (!stored) {
        // The old list still names the old files, so nothing may go; the new files are
        // remembered so the next save does not encode them again.
        written_.insert(written_.end(), written.begin(), written.end());
        return stored;
    }
    written_ = std::move(written);
    reservedInputNames_ = std::move(reserved);
    // The list just stored names exactly these files.
    // Nothing is deleted when the folder could not be listed.
    if (present.listed() && !keepsUnreferencedFiles_)
        removeUnreferencedFiles(present.names(), referenced);
    if (unwritten)
        return Status::failure("a picture could not be written to " + folder_.string());
    return stored;
}

void HistoryStore::removeUnreferencedFiles(const NameSet& listing, const NameSet& referenced)
{
    std::error_code ec;
    // Files written by this save are in the listing too, and referenced.
    for (const auto& name : listing) {
        if (referenced.contains(name))
            continue;
        keepPixelsOf(name);
        fs::remove(folder_ / name, ec);
    }
}

void HistoryStore::historyDidChange(const DiscoverValue::HistoryMap& history)
{
    if (!didSetUp_) {
        didSetUp_ = true;
        return;
    }
    lastSave_ = saveHistory(history);
    NotificationCenter::defaultCenter().post(kUpdateNotification);
}

} // namespace qm
