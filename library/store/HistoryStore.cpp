#include "library/store/HistoryStore.h"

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

DiscoverValue::HistoryMap HistoryStore::loadHistory() const
{
    std::error_code ec;
    fs::create_directories(folder_, ec);

    DiscoverValue::HistoryMap history;
    auto stored = defaults_.listValue(kDefaultsKey);
    if (!stored)
        return history;
    for (const auto& entry : *stored)
        if (!entry.isDictionary())
            return history; // not a list of records at all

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

        auto value = std::make_shared<DiscoverValue::Value>();
        value->setPrompt(*prompt);
        value->imageStrength = *strength;
        value->promptStrength = *scale;
        value->step = *steps;
        value->seedNumber = *seed;
        value->sampling = *scheduler;
        value->imageSize.first->indexSelect = loadedSelection(*value->imageSize.first, *width);
        value->imageSize.second->indexSelect = loadedSelection(*value->imageSize.second, *height);

        if (isPlainFileName(*inputName) && isReadableFile(folder_ / *inputName)) {
            if (auto input = Picture::fromFile(folder_ / *inputName))
                value->imageInput = *input;
        }

        if (!isPlainFileName(*outputName) || !isReadableFile(folder_ / *outputName))
            continue;
        auto output = Picture::fromFile(folder_ / *outputName);
        history.insert_or_assign(*id, DiscoverValue::HistoryItem{output ? *output : Picture(), std::move(value)});
    }
    return history;
}

std::string HistoryStore::fileNameFor(const Picture& picture, std::vector<std::pair<Picture, std::string>>& written,
                                      bool& unwritten)
{
    std::error_code ec;
    // A picture read from our own folder already has its file.
    if (const auto& source = picture.sourcePath()) {
        if (source->parent_path() == folder_ && fs::is_regular_file(*source, ec))
            return source->filename().string();
    }
    for (const auto& [known, name] : written_) {
        if (known.isSameAs(picture) && fs::is_regular_file(folder_ / name, ec)) {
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
    if (picture.writeJPEG(folder_ / name, 100))
        written.emplace_back(picture, name);
    else if (!picture.isEmpty())
        unwritten = true;
    return name;
}

Status HistoryStore::saveHistory(const DiscoverValue::HistoryMap& history)
{
    std::error_code ec;
    fs::create_directories(folder_, ec);

    std::vector<std::pair<Picture, std::string>> written;
    std::set<std::string, std::less<>> referenced;
    bool unwritten = false;
    DefaultsValue::List records;
    records.reserve(history.size());
    for (const auto& [id, item] : history) {
        DefaultsValue::Dictionary record;
        record.emplace("id", id);
        const std::string output = fileNameFor(item.image, written, unwritten);
        const auto& value = *item.value;
        const std::string input = value.imageInput ? fileNameFor(*value.imageInput, written, unwritten) : newFileName();
        referenced.insert(output);
        referenced.insert(input);
        record.emplace("outputImage", output);
        record.emplace("inputImage", input);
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
    // The list just stored names exactly these files.
    removeUnreferencedFiles(referenced);
    if (unwritten)
        return Status::failure("a picture could not be written to " + folder_.string());
    return stored;
}

void HistoryStore::removeUnreferencedFiles(const std::set<std::string, std::less<>>& referenced) const
{
    std::error_code ec;
    fs::directory_iterator it(folder_, ec);
    if (ec)
        return;
    std::vector<fs::path> stray;
    for (const auto& file : it) {
        if (!referenced.contains(file.path().filename().string()))
            stray.push_back(file.path());
    }
    for (const auto& path : stray) {
        if (!fs::is_directory(path, ec))
            fs::remove(path, ec);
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
