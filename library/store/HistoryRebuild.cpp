/*
 * Recovers history records from picture files whose embedded settings carry a record id, and
 * compares them with the records stored in the defaults under the store's key. recoverableCount
 * counts the candidates whose id and file are not yet stored, without decoding anything. run also
 * decodes each candidate, picks an input file name, builds a record in the stored format and
 * appends it. It writes the whole list back once, and only when something was recovered. Both use
 * scan, storedRecords and text, and they add each accepted id to their sets so that files sharing
 * an id count once.
 */
#include "library/store/HistoryRebuild.h"

#include "library/store/PictureSettings.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Random.h"

#include <set>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Larger files are no history picture (those are at most a few MB).
constexpr size_t kMaxPictureFile = 64u * 1024 * 1024;

// A file of ours: its name, its parsed settings and its whole contents, kept so run can decode it
// without reading the file again.
struct Candidate {
    std::string fileName;
    PictureSettings settings;
    std::string bytes;
};

// The stored records when they are a list of records; else none.
std::vector<DefaultsValue::Dictionary> storedRecords(const UserDefaults& defaults)
{
    std::vector<DefaultsValue::Dictionary> records;
    auto stored = defaults.listValue(HistoryStore::kDefaultsKey);
    if (!stored)
        return records;
    for (const auto& entry : *stored) {
        // A single entry that is not a dictionary makes the whole list count as empty, so run
        // writes its records in place of it.
        if (!entry.isDictionary())
            return {};
        records.push_back(*entry.asDictionary());
    }
    return records;
}

std::string text(const DefaultsValue::Dictionary& record, std::string_view key)
{
    auto it = record.find(key);
    // A missing key or a non-string value gives the empty string.
    const std::string* s = it == record.end() ? nullptr : it->second.asString();
    return s ? *s : std::string();
}

// The picture files of the folder with the settings they carry; counts what is not ours.
std::vector<Candidate> scan(const fs::path& folder, HistoryRebuildReport& report)
{
    std::vector<Candidate> found;
    std::error_code ec;
    std::set<fs::path> files;
    // An error ends the walk quietly; the std::set visits files in sorted path order, which is
    // also the order in which recovered records are appended.
    for (fs::directory_iterator it(folder, ec), done; !ec && it != done; it.increment(ec))
        if (it->is_regular_file(ec))
            files.insert(it->path());
    for (const auto& path : files) {
        std::string name = path.filename().string();
        // Names that fail isPlainFileName are skipped without being counted.
        if (!HistoryStore::isPlainFileName(name))
            continue;
        // A file that cannot be read within the 64 MB bound counts as carrying no record.
        auto bytes = readFileBounded(path, kMaxPictureFile);
        if (!bytes) {
            ++report.withoutRecord;
            continue;
        }
        std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
        auto settings = pictureSettings(data);
        if (!settings || settings->fromOtherTool || settings->recordId.empty()) {
            ++report.withoutRecord;
            continue;
        }
        found.push_back({std::move(name), std::move(*settings), std::move(*bytes)});
    }
    return found;
}

// The stored record for a picture's settings, in the store's format; none when a setting
// is missing.
std::optional<DefaultsValue::Dictionary> recordFor(const Candidate& c, const std::string& inputName)
{
    // All eight settings must be present; one that is missing, or of another type, yields no
    // record.
    const InfoDictionary& info = c.settings.info;
    auto prompt = info.string("prompt");
    auto scheduler = info.string("scheduler");
    auto strength = info.real("strength");
    auto scale = info.integer("scale");
    auto steps = info.integer("num_inference_steps");
    auto seed = info.integer("seed");
    auto width = info.integer("width");
    auto height = info.integer("height");
    if (!prompt || !scheduler || !strength || !scale || !steps || !seed || !width || !height)
        return std::nullopt;
    return DefaultsValue::Dictionary{
        {"id", c.settings.recordId}, {"outputImage", c.fileName}, {"inputImage", inputName},
        {"prompt", *prompt},         {"strength", *strength},     {"scale", *scale},
        {"num_inference_steps", *steps}, {"seed", *seed},         {"scheduler", *scheduler},
        {"width", *width},           {"height", *height},
    };
}

} // namespace

int HistoryRebuild::recoverableCount() const
{
    HistoryRebuildReport report;
    auto candidates = scan(store_.pictureFolder(), report);
    // Only ids and output names are compared here, and no picture is decoded, so pictures that run
    // would count as damaged are included.
    std::set<std::string, std::less<>> ids, outputs;
    for (const auto& r : storedRecords(store_.defaults())) {
        ids.insert(text(r, "id"));
        outputs.insert(text(r, "outputImage"));
    }
    int count = 0;
    for (const auto& c : candidates)
        if (!ids.contains(c.settings.recordId) && !outputs.contains(c.fileName) && ids.insert(c.settings.recordId).second)
            ++count;
    return count;
}

Result<HistoryRebuildReport> HistoryRebuild::run()
{
    HistoryRebuildReport report;
    const fs::path& folder = store_.pictureFolder();
    auto candidates = scan(folder, report);

    auto records = storedRecords(store_.defaults());
    std::set<std::string, std::less<>> ids, files;
    for (const auto& r : records) {
        ids.insert(text(r, "id"));
        files.insert(text(r, "outputImage"));
        files.insert(text(r, "inputImage"));
    }
    for (const auto& c : candidates) {
        // A candidate matches a stored record by its id, or by its file name as either the output
        // or the input of a record.
        if (ids.contains(c.settings.recordId) || files.contains(c.fileName)) {
            ++report.alreadyKept;
            continue;
        }
        std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        if (!decodeImage(data)) {
            ++report.damaged;
            continue;
        }
        // The input comes back when its file is still there; else the record gets a name
        // that reserves no file, as records without an input have.
        std::error_code ec;
        std::string input = c.settings.inputImage;
        // Keeps the recorded input name when it is plain and its file still exists. Otherwise it
        // draws random names until one is free, and an error from the existence check ends the
        // loop.
        if (input.empty() || !HistoryStore::isPlainFileName(input) || !fs::is_regular_file(folder / input, ec))
            do
                input = makeUUID() + ".jpeg";
            while (fs::exists(folder / input, ec));
        auto record = recordFor(c, input);
        if (!record) {
            ++report.damaged;
            continue;
        }
        // Later candidates with this id, or named as one of these two files, are then counted as
        // already kept.
        ids.insert(c.settings.recordId);
        files.insert(c.fileName);
        files.insert(input);
        records.push_back(std::move(*record));
        report.recoveredIds.push_back(c.settings.recordId);
    }
    // When nothing is recovered, the stored defaults stay untouched, even a list that holds no
    // records.
    if (report.recoveredIds.empty())
        return report;

    DefaultsValue::List list;
    list.reserve(records.size());
    // Stored records stay first, and recovered ones follow them in file order.
    for (auto& r : records)
        list.emplace_back(std::move(r));
    Status stored = store_.defaults().set(std::string(HistoryStore::kDefaultsKey), DefaultsValue(std::move(list)));
    // When the write fails, the report is dropped and only the error is returned.
    if (!stored)
        return Error{"the history could not be stored: " + stored.error().message};
    return report;
}

} // namespace qm
