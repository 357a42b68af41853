/*
 * Carries out a parsed command and returns its exit code: run hands each command to generate,
 * tool, status, info, rebuild or history. Commands that need the image service go through connect,
 * which loads the settings, starts a local service when no discovery base is configured, and turns
 * the main RunLoop until the needed host is known. Service calls then finish through callbacks,
 * while RunLoop::main().runUntil waits on a done flag for at most kAnswerWait seconds. generate
 * --keep and history delete change the history through the model and then read the stored list
 * back with isStored. Errors go to err through fail; written paths and ids go to out.
 */
#include "cli/Commands.h"

#include "service/LocalService.h"

#include "library/store/HistoryRebuild.h"
#include "library/store/HistorySearch.h"
#include "library/store/HistoryStore.h"
#include "library/store/PictureSettings.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "library/store/Model.h"
#include "service/StableDiffusion.h"
#include "service/WallTime.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ostream>
#include <set>

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

// Seconds connect waits for host discovery before giving up.
constexpr double kDiscoveryWait = 15;
// The HTTP client ends every exchange long before this; it only guards against a hang.
constexpr double kAnswerWait = 600;
// Pictures are read whole to find their settings; larger files are no picture of ours.
constexpr size_t kMaxInfoFile = 64u * 1024 * 1024;

// Prints progress only when stderr is a terminal, so piped or redirected runs show only results
// and errors.
class Progress {
public:
    explicit Progress(std::ostream& err) : err_(err), shown_(isatty(STDERR_FILENO) == 1) {}
    void say(std::string_view text)
    {
        if (shown_)
            err_ << text << "\n" << std::flush;
    }

private:
    std::ostream& err_;
    bool shown_;
};

// Returns the code it is given, so callers can write "return fail(...)".
int fail(std::ostream& err, int code, const std::string& message)
{
    err << "quillmere-cli: " << message << "\n";
    return code;
}

// A picture that decodes but is empty is treated the same as a decode failure.
Result<Picture> readPicture(const std::string& path)
{
    auto picture = Picture::decodeFile(path);
    if (!picture || picture->isEmpty())
        return Error{"cannot read a picture from " + path};
    return *picture;
}

// The settings CLI outputs carry, unless the installation asks for none.
bool stripsMetadata()
{
    auto settings = Settings::load();
    // If the settings cannot be loaded, metadata is kept.
    return settings && settings->stripMetadata();
}

Status writePicture(const Picture& picture, const fs::path& path, const PictureMetadata& metadata = {})
{
    // The extension is lowercased, so ".PNG" gives PNG. Every other extension, and no extension at
    // all, gives JPEG.
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    Status written = qm::writePicture(picture, path, ext == ".png" ? ImageFormat::png : ImageFormat::jpeg,
                                      stripsMetadata() ? PictureMetadata{} : metadata, 100);
    if (!written)
        return Error{"cannot write " + path.string() + ": " + written.error().message};
    return written;
}

// The client for this run, with its hosts discovered, or an exit code.
struct Connection {
    // client can be set even when code is an error (discovery timed out), so callers check code
    // first.
    std::unique_ptr<StableDiffusion> client;
    int code = kDone;
};

Connection connect(bool generationHost, std::ostream& err, Progress& progress)
{
    Connection c;
    auto settings = Settings::load();
    if (!settings) {
        c.code = fail(err, kFileError, settings.error().message);
        return c;
    }
    ServiceConfig config = ServiceConfig::fromSettings(*settings);
    if (config.discoveryBase.empty()) {
        // No remote service configured: run the local one for the length of this command.
        progress.say("starting the local image service…");
        auto base = LocalService::start();
        // The start error is carried into keys, so one check covers both failures.
        auto keys = base ? LocalService::loadOrCreateKeys(LocalService::defaultKeysFile())
                         : Result<LocalServiceKeys>(base.error());
        if (!keys) {
            c.code = fail(err, kNoPicture, "the local image service did not start: " + keys.error().message);
            return c;
        }
        config.discoveryBase = *base;
        config.generationKey = keys->generationKey;
        config.toolKey = keys->toolKey;
    }
    progress.say("looking for the image service…");
    c.client = std::make_unique<StableDiffusion>(std::move(config));
    StableDiffusion& client = *c.client;
    client.discoverHosts();
    // generationHost chooses between the generation host and the enhance host. runUntil returns
    // false once kDiscoveryWait has passed without a match.
    bool found = RunLoop::main().runUntil(
        [&] { return StableDiffusion::isKnownHost(generationHost ? client.hostURL : client.enhanceHostURL); },
        kDiscoveryWait);
    if (!found)
        c.code = fail(err, kNoPicture, "no connection to the image service");
    return c;
}

std::string timeStamp(double seconds)
{
    char buffer[64];
    // Fixed notation always ends up with a dot: 42 becomes "42.0" and 42.5 stays as it is. If
    // formatting fails the text is empty and becomes ".0".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

// Prepares the generation settings from the arguments, or answers an exit code.
int configure(DiscoverValue::Value& value, const Arguments& a, std::ostream& err)
{
    value.setPrompt(a.prompt);
    value.isQuick = a.quick;
    if (a.steps)
        value.step = *a.steps;
    if (a.scale)
        value.promptStrength = *a.scale;
    if (a.seed)
        value.seedNumber = *a.seed;
    if (a.sampler)
        value.sampling = *a.sampler;
    // The parser has already checked that width and height come together and are both in
    // kSizeEntries, so each find lands on a real index.
    if (a.width && a.height) {
        const auto& entries = DiscoverValue::Value::kSizeEntries;
        value.imageSize.first->indexSelect =
            int(std::find(std::begin(entries), std::end(entries), double(*a.width)) - std::begin(entries));
        value.imageSize.second->indexSelect =
            int(std::find(std::begin(entries), std::end(entries), double(*a.height)) - std::begin(entries));
    }
    // Cleared so that only --input can supply an input picture for this run.
    value.imageInput.reset();
    if (!a.input.empty()) {
        auto picture = readPicture(a.input);
        if (!picture)
            return fail(err, kFileError, picture.error().message);
        value.imageInput = *picture;
    }
    if (a.strength)
        value.imageStrength = *a.strength;
    return kDone;
}

// Reads the stored list back and reports whether the presence of id equals present. Entries that
// are not dictionaries, or that lack a string id, are skipped.
bool isStored(const HistoryStore& store, const std::string& id, bool present)
{
    auto records = store.defaults().listValue(HistoryStore::kDefaultsKey);
    bool found = false;
    if (records)
        for (const auto& r : *records)
            if (const auto* d = r.asDictionary(); d && d->contains("id") && d->at("id").asString()
                                                  && *d->at("id").asString() == id)
                found = true;
    return found == present;
}

// The history hook saves only once the history has been set up in this run, as at launch.
DiscoverValue::HistoryInfo& setUpHistory(Model& model, HistoryStore& store)
{
    auto& history = model.discover->historyInfo;
    // Loads the stored history only once per run; later calls reuse what the model already holds.
    if (!store.isSetUp())
        history.assign(store.loadHistory());
    return history;
}

int generate(const Arguments& a, std::ostream& out, std::ostream& err)
{
    Progress progress(err);
    Model& model = Model::shared();
    auto value = model.discover->value;
    if (int code = configure(*value, a, err); code != kDone)
        return code;

    Connection c = connect(true, err, progress);
    if (c.code != kDone)
        return c.code;

    progress.say("generating…");
    // Taken before the request; with --keep it becomes the history id.
    const double stamp = secondsSince1970();
    bool done = false;
    std::optional<Picture> picture;
    int status = 0;
    InfoDictionary info = value->generate(*c.client, [&](std::optional<Picture> p, int s) {
        picture = std::move(p);
        status = s;
        done = true;
    });
    // runUntil returns false when kAnswerWait passes without the completion running.
    if (!RunLoop::main().runUntil([&] { return done; }, kAnswerWait))
        return fail(err, kNoPicture, "no answer from the image service");
    // 403 gets its own exit code. Any other status besides 200 is a service error, and a 200
    // without a picture counts as no picture.
    if (status == 403)
        return fail(err, kRefused, "the image service refused this prompt");
    if (status != 200)
        return fail(err, kServiceError, "the image service answered with status " + std::to_string(status));
    if (!picture)
        return fail(err, kNoPicture, "no picture came back (no connection?)");

    if (Status written = writePicture(*picture, a.output, generatedPictureMetadata(info)); !written)
        return fail(err, kFileError, written.error().message);
    out << a.output << "\n";

    if (a.keep) {
        HistoryStore& store = HistoryStore::shared();
        auto& history = setUpHistory(model, store);
        const std::string id = timeStamp(stamp);
        auto kept = std::make_shared<DiscoverValue::Value>();
        // The kept record gets its own Value built from info and the input. The shared value is
        // then updated from the same info as well.
        kept->apply(info, value->imageInput);
        history.insert(id, {*picture, kept});
        value->apply(info, value->imageInput);
        // Reads the stored list back to confirm the insert reached storage.
        if (!isStored(store, id, true))
            return fail(err, kFileError, "the picture could not be kept in the history");
        out << id << "\n";
    }
    progress.say("done");
    return kDone;
}

int tool(const Arguments& a, std::ostream& out, std::ostream& err)
{
    Progress progress(err);
    auto picture = readPicture(a.input);
    if (!picture)
        return fail(err, kFileError, picture.error().message);
    std::optional<Picture> mask;
    if (a.command == Command::removeObject) {
        auto m = readPicture(a.mask);
        if (!m)
            return fail(err, kFileError, m.error().message);
        mask = *m;
    }
    Connection c = connect(false, err, progress);
    if (c.code != kDone)
        return c.code;

    progress.say("sending the picture…");
    bool done = false;
    std::optional<Picture> result;
    std::optional<Error> error;
    auto completion = [&](std::optional<Picture> p, std::optional<Error> e) {
        result = std::move(p);
        error = std::move(e);
        done = true;
    };
    if (a.command == Command::upscale)
        c.client->enhanceImage(*picture, completion);
    else if (a.command == Command::fixFace)
        c.client->restoreFace(*picture, completion);
    else
        c.client->removeObject(*picture, *mask, completion);
    if (!RunLoop::main().runUntil([&] { return done; }, kAnswerWait))
        return fail(err, kNoPicture, "no answer from the image service");
    if (!result)
        return fail(err, kNoPicture, error ? "no picture came back: " + error->message : "no picture came back");
    // An upscaled or mended picture still carries the settings that made it.
    PictureMetadata carried;
    // The settings come from the input file's bytes. An unreadable or oversized file leaves the
    // metadata empty.
    if (auto bytes = readFileBounded(a.input, kMaxInfoFile))
        carried = readPictureMetadata(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (Status written = writePicture(*result, a.output, carried); !written)
        return fail(err, kFileError, written.error().message);
    out << a.output << "\n";
    progress.say("done");
    return kDone;
}

// Strings print as they are, without JSON quotes. Other values print as JSON, so 7.5 prints as
// 7.5.
std::string settingText(const InfoValue& v)
{
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    return std::visit([](const auto& x) { return Json(x).dump(); }, v);
}

int info(const Arguments& a, std::ostream& out, std::ostream& err)
{
    auto bytes = readFileBounded(a.input, kMaxInfoFile);
    if (!bytes)
        return fail(err, kFileError, "cannot read " + a.input);
    std::span data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    if (sniffImageFormat(data) == ImageFormat::unknown)
        return fail(err, kFileError, a.input + " is not a picture");
    auto settings = pictureSettings(data);
    if (!settings)
        return fail(err, kFileError, a.input + " carries no generation settings");
    // Labels whether the settings came from the other tool's parameters or from this program's own
    // data.
    const char* source = settings->fromOtherTool ? "parameters" : "quillmere";
    if (a.json) {
        Json j = settings->info.toJson();
        j["negative_prompt"] = settings->negativePrompt;
        if (!settings->service.empty())
            j["service"] = settings->service;
        if (!settings->recordId.empty())
            j["record"] = settings->recordId;
        j["source"] = source;
        out << writeIndentedJson(j).valueOr("{}") << "\n";
        return kDone;
    }
    for (const auto& [key, value] : settings->info)
        out << key << ": " << settingText(value) << "\n";
    if (!settings->negativePrompt.empty())
        out << "negative_prompt: " << settings->negativePrompt << "\n";
    if (!settings->service.empty())
        out << "service: " << settings->service << "\n";
    if (!settings->recordId.empty())
        out << "record: " << settings->recordId << "\n";
    out << "source: " << source << "\n";
    return kDone;
}

int rebuild(std::ostream& out, std::ostream& err)
{
    HistoryStore& store = HistoryStore::shared();
    auto report = HistoryRebuild(store).run();
    if (!report)
        return fail(err, kFileError, report.error().message);
    for (const auto& id : report->recoveredIds)
        out << id << "\n";
    err << "recovered " << report->recoveredIds.size() << " record(s); " << report->alreadyKept
        << " still in the history, " << report->damaged << " damaged, " << report->withoutRecord
        << " file(s) without a record; no file was deleted\n";
    return kDone;
}

// The setting keys come from the item's info. image and input become null when there is no source
// file behind them.
Json recordJson(const std::string& id, const DiscoverValue::HistoryItem& item)
{
    Json j = Json::object();
    j["id"] = id;
    for (const auto& [key, value] : item.value->info().second)
        std::visit([&, &key = key](const auto& v) { j[key] = v; }, value);
    const auto& image = item.image.sourcePath();
    j["image"] = image ? Json(image->string()) : Json(nullptr);
    const auto& input = item.value->imageInput;
    j["input"] = input && input->sourcePath() ? Json(input->sourcePath()->string()) : Json(nullptr);
    return j;
}

void printRecord(std::ostream& out, const std::string& id, const DiscoverValue::HistoryItem& item)
{
    Json j = recordJson(id, item);
    for (const auto& [key, value] : j.items())
        out << key << ": " << (value.is_string() ? value.get<std::string>() : value.is_null() ? "none" : value.dump())
            << "\n";
}

// Oldest first: ids are start times.
std::vector<std::string> orderedIds(const DiscoverValue::HistoryMap& history)
{
    std::vector<std::string> ids;
    for (const auto& [id, _] : history)
        ids.push_back(id);
    // Ids are compared as numbers: "9.5" comes before "10.0", although as strings it would come
    // after. Ids that are not numbers read as 0, and stable_sort keeps equal ids in map order.
    std::stable_sort(ids.begin(), ids.end(), [](const std::string& x, const std::string& y) {
        return std::strtod(x.c_str(), nullptr) < std::strtod(y.c_str(), nullptr);
    });
    return ids;
}

// Stored ids are outside input: as a file name they must stay inside the export folder.
std::string exportName(const std::string& id, std::set<std::string>& used)
{
    std::string base;
    // Any character other than a letter, digit, '.', '-' or '_' becomes '_', so no slash is left
    // in the name. For example, "../x" becomes ".._x", then "_.._x" because of the leading dot.
    for (unsigned char ch : id)
        base += (std::isalnum(ch) || ch == '.' || ch == '-' || ch == '_') ? char(ch) : '_';
    if (base.empty() || base.front() == '.')
        base.insert(base.begin(), '_');
    std::string name = base + ".jpeg";
    // Names already used get -2, -3 and so on: a second "a.jpeg" becomes "a-2.jpeg".
    for (int n = 2; used.contains(name); ++n)
        name = base + "-" + std::to_string(n) + ".jpeg";
    used.insert(name);
    return name;
}

int history(const Arguments& a, std::ostream& out, std::ostream& err)
{
    HistoryStore& store = HistoryStore::shared();
    // delete goes through the model's history so the change is stored. The other subcommands read
    // a fresh copy from the store.
    if (a.command == Command::historyDelete) {
        Model& model = Model::shared();
        auto& history = setUpHistory(model, store);
        if (!history.find(a.id))
            return fail(err, kFileError, "no history record " + a.id);
        history.remove(a.id);
        if (!isStored(store, a.id, false))
            return fail(err, kFileError, "the history could not be stored");
        return kDone;
    }

    const DiscoverValue::HistoryMap records = store.loadHistory();
    switch (a.command) {
    case Command::historyList: {
        std::vector<std::string> ids = orderedIds(records);
        if (a.search) {
            // Search only narrows the ids; the oldest-first order stays.
            auto found = HistorySearch::of(records).matching(HistoryQuery::parse(*a.search));
            std::set<std::string> matching(found.begin(), found.end());
            std::erase_if(ids, [&](const std::string& id) { return !matching.contains(id); });
        }
        if (a.json) {
            Json list = Json::array();
            for (const auto& id : ids)
                list.push_back(recordJson(id, records.at(id)));
            out << writeIndentedJson(list).valueOr("[]") << "\n";
        } else {
            for (const auto& id : ids) {
                const auto& v = *records.at(id).value;
                out << id << "\t" << v.selectedWidth() << "x" << v.selectedHeight() << "\t" << v.prompt() << "\n";
            }
        }
        return kDone;
    }
    case Command::historyShow: {
        auto it = records.find(a.id);
        if (it == records.end())
            return fail(err, kFileError, "no history record " + a.id);
        if (a.json)
            out << writeIndentedJson(recordJson(it->first, it->second)).valueOr("{}") << "\n";
        else
            printRecord(out, it->first, it->second);
        return kDone;
    }
    case Command::historyExport: {
        std::error_code ec;
        fs::path folder(a.folder);
        // Any creation error is ignored here; whether the folder exists decides the outcome.
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec))
            return fail(err, kFileError, "cannot create " + a.folder);
        std::set<std::string> used;
        int code = kDone;
        for (const auto& id : orderedIds(records)) {
            const Picture& image = records.at(id).image;
            fs::path target = folder / exportName(id, used);
            // Stored pictures are copied as they are: encoding again would lose quality.
            bool copied = image.sourcePath() && fs::copy_file(*image.sourcePath(), target,
                                                              fs::copy_options::overwrite_existing, ec);
            if (!copied) {
                if (Status written = writePicture(image, target); !written) {
                    fail(err, kFileError, written.error().message);
                    code = kFileError;
                    // A record that fails is reported and skipped, the rest are still exported,
                    // and the command ends with kFileError.
                    continue;
                }
            }
            out << target.string() << "\n";
        }
        return code;
    }
    default:
        return kUsage;
    }
}

// The service's own page on what it reaches: its backend and that backend's models.
int status(std::ostream& out, std::ostream& err)
{
    Progress progress(err);
    Connection c = connect(true, err, progress);
    if (c.code != kDone)
        return c.code;
    std::optional<HttpResponse> answer;
    // Asks for "/status" on the generation host; the callback stores the response for the wait
    // below.
    HttpClient::shared().get(c.client->hostURL + "/status", [&](HttpResponse r) { answer = std::move(r); });
    RunLoop::main().runUntil([&] { return answer.has_value(); }, kAnswerWait);
    // answer is empty when the wait timed out, and status is empty when the request itself failed.
    if (!answer || !answer->status)
        return fail(err, kNoPicture, "no connection to the image service");
    if (*answer->status != 200)
        return fail(err, kServiceError, "the service answered " + std::to_string(*answer->status));
    // Parses without throwing; a discarded result means the body was not valid JSON.
    auto page = nlohmann::json::parse(answer->body, nullptr, false);
    if (page.is_discarded())
        return fail(err, kServiceError, "the service's status page is not JSON");
    out << page.dump(2) << "\n";
    return kDone;
}

} // namespace

int run(const Arguments& arguments, std::ostream& out, std::ostream& err)
{
    switch (arguments.command) {
    case Command::generate:
        return generate(arguments, out, err);
    case Command::upscale:
    case Command::fixFace:
    case Command::removeObject:
        return tool(arguments, out, err);
    case Command::status:
        return status(out, err);
    case Command::info:
        return info(arguments, out, err);
    case Command::historyRebuild:
        return rebuild(out, err);
    // The four remaining history commands (list, show, export and delete) go to history.
    default:
        return history(arguments, out, err);
    }
}

} // namespace qm::cli
