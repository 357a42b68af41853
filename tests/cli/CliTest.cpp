/*
 * Runs the built command-line binary as a child process against a loopback HTTP server, then
 * checks its exit code, stdout, stderr, the files it writes and the requests it sent. Each test
 * gets a fresh CliTest fixture whose temporary tree serves as home, documents, data and config.
 * The fixture registers two GET discovery routes that answer with this server's own base URL, and
 * preloads both generation routes with a 48×32 JPEG. run() builds the child's whole environment
 * itself, captures its output in files and waits for it to exit. Tests change a route by calling
 * answer() again before the run that should see it.
 */
#include "platform/crypto/Base64.h"
#include "platform/crypto/Hmac.h"
#include "platform/foundation/InfoDictionary.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Picture.h"

#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::LoopbackServer;
using test::RecordedRequest;

// Handed to the child through its environment. The generation key is also used below to recompute
// the request signature and to check that stderr never echoes it.
const std::string kGenerationKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
const std::string kToolKey = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

// Returns the whole file as raw bytes. If the file cannot be opened, the stream yields nothing and
// the result is an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Draws a w×h picture at scale 1 in one flat colour and encodes it at quality 95. Distinct sizes
// let a test tell which answer the CLI wrote to disk.
std::string jpegBytes(double w, double h)
{
    auto bytes = Picture::draw(Size{w, h}, 1, [](cairo_t* cr) {
                     cairo_set_source_rgb(cr, 0.9, 0.4, 0.1);
                     cairo_paint(cr);
                 }).jpegData(95);
    return std::string(bytes->begin(), bytes->end());
}

// code stays -1 when the child did not exit normally, for example when a signal killed it.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    // CTest supplies QUILLMERE_BINARY_DIR. A failed ASSERT here stops the test before any run()
    // call.
    void SetUp() override
    {
        const char* binaryDir = std::getenv("QUILLMERE_BINARY_DIR");
        ASSERT_NE(binaryDir, nullptr) << "CTest sets QUILLMERE_BINARY_DIR";
        binary = fs::path(binaryDir) / "cli" / "quillmere-cli";
        ASSERT_TRUE(fs::exists(binary)) << binary;
        for (const char* sub : {"docs", "data", "config", "home"})
            fs::create_directories(dir.path() / sub);
        // The handler runs on the server's thread and reads generationHost under the mutex,
        // because a test may repoint it mid-test to an unreachable address.
        server.on("GET", "/endpoint/quillmere/", [this](const RecordedRequest&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(generationHost, "text/plain");
        });
        server.on("GET", "/endpoint/enhance/", [this](const RecordedRequest&, httplib::Response& res) {
            res.set_content(server.baseUrl(), "text/plain");
        });
        // Set after the routes are registered. No child exists yet, so no request can race this
        // write.
        generationHost = server.baseUrl();
        answer("/txt2img", 200, jpegBytes(48, 32));
        answer("/img2img", 200, jpegBytes(48, 32));
    }

    // status and body are captured by value so the handler stays valid after this call returns.
    // The content type is image/jpeg even for the JSON or HTML bodies some tests send.
    void answer(const std::string& path, int status, std::string body)
    {
        server.on("POST", path, [status, body](const RecordedRequest&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "image/jpeg");
        });
    }

    // `embedded`: no discovery base or keys, so the CLI starts the local service itself.
    Outcome run(const std::vector<std::string>& args, bool embedded = false,
                const std::map<std::string, std::string>& extraEnv = {})
    {
        // The child sees only these variables, so the caller's own home and config never leak in.
        // HOME and QUILLMERE_PICTURES_DIR both point at the same "home" folder.
        std::map<std::string, std::string> env{
            {"HOME", (dir.path() / "home").string()},
            {"PATH", "/usr/bin:/bin"},
            {"QUILLMERE_DOCUMENTS_DIR", (dir.path() / "docs").string()},
            {"QUILLMERE_DATA_HOME", (dir.path() / "data").string()},
            {"QUILLMERE_CONFIG_HOME", (dir.path() / "config").string()},
            {"QUILLMERE_PICTURES_DIR", (dir.path() / "home").string()},
            {"QUILLMERE_DISCOVERY_BASE", server.baseUrl()},
            {"QUILLMERE_GENERATION_KEY", kGenerationKey},
            {"QUILLMERE_TOOL_KEY", kToolKey},
        };
        // Passed through only when the runner defines it. Otherwise the variable is absent in the
        // child.
        if (const char* resources = std::getenv("QUILLMERE_RESOURCE_DIR"))
            env["QUILLMERE_RESOURCE_DIR"] = resources;
        // Without a discovery base and keys the CLI starts its own service. The service path is
        // derived from the CLI's location: B/cli/quillmere-cli gives B/server/quillmere-service.
        if (embedded) {
            env.erase("QUILLMERE_DISCOVERY_BASE");
            env.erase("QUILLMERE_GENERATION_KEY");
            env.erase("QUILLMERE_TOOL_KEY");
            env["QUILLMERE_SERVICE_BIN"] = (binary.parent_path().parent_path() / "server" / "quillmere-service").string();
        }
        // Applied after the embedded erasures, so extraEnv can add or override any variable.
        for (const auto& [k, v] : extraEnv)
            env[k] = v;
        std::vector<std::string> envText;
        for (const auto& [k, v] : env)
            envText.push_back(k + "=" + v);
        // Pointers are taken only after envText is complete, so no later push_back can reallocate
        // the strings they point into. The same holds for argText and argv.
        std::vector<char*> envp;
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText{binary.string()};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argText)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        // Output goes to files rather than pipes, so the child never blocks on a full pipe. Stderr
        // is also not a terminal, which the no-progress check relies on.
        const fs::path outFile = dir.path() / "stdout.txt";
        const fs::path errFile = dir.path() / "stderr.txt";
        // O_TRUNC empties the files on every run, so readFile sees only this child's output.
        int outFd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // In the child, fds 1 and 2 are replaced by the capture files before execve. _exit skips
        // the parent's atexit handlers and stdio flushing in the forked copy.
        pid_t pid = fork();
        if (pid == 0) {
            dup2(outFd, 1);
            dup2(errFd, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        ::close(outFd);
        ::close(errFd);
        Outcome r;
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        // Only a normal exit yields the program's own code. A signalled child reports -1.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(outFile);
        r.err = readFile(errFile);
        return r;
    }

    // Keeps only POST requests and drops the GET discovery calls, so indices count generation and
    // tool calls in the order the server recorded them.
    std::vector<RecordedRequest> posts()
    {
        std::vector<RecordedRequest> out;
        for (auto& r : server.requests())
            if (r.method == "POST")
                out.push_back(r);
        return out;
    }

    // Constructed before SetUp runs. Every test therefore starts with an empty directory tree and
    // a server with no recorded requests.
    test::TempDir dir;
    LoopbackServer server;
    // Guards generationHost between the test thread and the discovery handler.
    std::mutex mutex;
    std::string generationHost;
    fs::path binary;
};

// Both runs are embedded: the CLI must paint through its local service, not the loopback routes.
TEST_F(CliTest, WithoutADiscoveryBaseTheLocalServicePaintsAndRefuses)
{
    const fs::path first = dir.path() / "first.jpeg", second = dir.path() / "second.jpeg";
    Outcome a = run({"generate", "a lighthouse at dusk", "--seed", "42", "-o", first.string()}, true);
    ASSERT_EQ(a.code, 0) << a.err;
    Outcome b = run({"generate", "a lighthouse at dusk", "--seed", "42", "-o", second.string()}, true);
    ASSERT_EQ(b.code, 0) << b.err;
    auto picture = Picture::decodeFile(first);
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture->pixelWidth(), 512);
    EXPECT_EQ(picture->pixelHeight(), 512);
    // Byte-equal files show that the seed fully fixes the output.
    EXPECT_EQ(readFile(first), readFile(second)); // the same seed paints the same picture
    EXPECT_TRUE(posts().empty());                  // nothing went to the configured fake

    const auto keys = dir.path() / "config" / "local-keys.toml";
    ASSERT_TRUE(fs::exists(keys));
    // Masking with perms::all drops special bits, so the check requires exactly owner read and
    // write (0600).
    EXPECT_EQ(fs::status(keys).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Exit code 3 is also what a 403 from the service maps to in ServiceOutcomesMapToExitCodes. No
    // output file may be left behind.
    Outcome refused = run({"generate", "nsfw lighthouse", "-o", (dir.path() / "no.jpeg").string()}, true);
    EXPECT_EQ(refused.code, 3) << refused.err;
    EXPECT_FALSE(fs::exists(dir.path() / "no.jpeg"));
}

// The flags request 384×320, but the loopback answer is 48×32. The decoded size therefore proves
// the CLI writes the service's picture unchanged.
TEST_F(CliTest, GenerateKeepListAndDeleteEndToEnd)
{
    const fs::path out = dir.path() / "fox.jpeg";
    Outcome r = run({"generate", "a fox", "-o", out.string(), "--steps", "20", "--seed", "7", "--width", "384",
                 "--height", "320", "--sampler", "ddim", "--keep"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress when stderr is not a terminal";
    auto picture = Picture::decodeFile(out);
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture->size(), (Size{48, 32}));

    auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/txt2img");
    ASSERT_EQ(sent[0].parts.size(), 1u);
    // The text variant sends a single multipart part holding the settings dictionary.
    auto data = InfoDictionary::parse(sent[0].parts[0].content);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data->integer("num_inference_steps"), 20);
    EXPECT_EQ(data->integer("seed"), 7);
    // No option sets scale here, so this value comes from the CLI's own settings.
    EXPECT_EQ(data->integer("scale"), 7);
    EXPECT_EQ(data->integer("width"), 384);
    EXPECT_EQ(data->integer("height"), 320);
    EXPECT_EQ(data->string("scheduler"), "ddim");
    EXPECT_FALSE(data->contains("strength")) << "the text variant";
    // Signed with the configured key.
    std::string auth = sent[0].header("Authorization").substr(7);
    std::string input = auth.substr(0, auth.rfind('.'));
    Sha256Digest mac = hmacSha256(kGenerationKey, input);
    EXPECT_EQ(auth.substr(auth.rfind('.') + 1), base64Encode(std::string_view(reinterpret_cast<const char*>(mac.data()), 32)));

    // stdout: the output path, then the new record's id.
    auto newline = r.out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_EQ(r.out.substr(0, newline), out.string());
    std::string id = r.out.substr(newline + 1);
    ASSERT_FALSE(id.empty());
    id.pop_back();
    EXPECT_NE(id.find('.'), std::string::npos) << "seconds with a fraction: " << id;
    // The id must parse as a number of seconds larger than 1.6e9.
    EXPECT_GT(std::strtod(id.c_str(), nullptr), 1.6e9);

    Outcome list = run({"history", "list", "--json"});
    ASSERT_EQ(list.code, 0) << list.err;
    auto json = parseJson(list.out);
    ASSERT_TRUE(json.ok()) << list.out;
    ASSERT_TRUE(json->is_array());
    ASSERT_EQ(json->size(), 1u);
    const Json& rec = (*json)[0];
    EXPECT_EQ(rec["id"], id);
    EXPECT_EQ(rec["prompt"], "a fox") << "the user's own prompt is kept";
    EXPECT_EQ(rec["seed"], 7);
    EXPECT_EQ(rec["num_inference_steps"], 20);
    EXPECT_EQ(rec["width"], 384);
    ASSERT_TRUE(rec["image"].is_string());
    EXPECT_TRUE(fs::exists(rec["image"].get<std::string>()));
    // Kept pictures are copies stored in an ArtImages folder, not the -o file.
    EXPECT_TRUE(fs::path(rec["image"].get<std::string>()).parent_path().filename() == "ArtImages");

    Outcome show = run({"history", "show", id});
    EXPECT_EQ(show.code, 0);
    EXPECT_NE(show.out.find("prompt: a fox"), std::string::npos) << show.out;

    const fs::path exported = dir.path() / "export";
    // Export names each file by record id, so the expected file is "<id>.jpeg" with the same bytes
    // as the kept image.
    Outcome exp = run({"history", "export", exported.string()});
    ASSERT_EQ(exp.code, 0) << exp.err;
    EXPECT_EQ(readFile(exported / (id + ".jpeg")), readFile(rec["image"].get<std::string>()));

    EXPECT_EQ(run({"history", "delete", id}).code, 0);
    // A second delete of the same id finds no record. The tests expect code 6 for any unknown id
    // or unreadable input.
    EXPECT_EQ(run({"history", "delete", id}).code, 6);
    Outcome empty = run({"history", "list", "--json"});
    // valueOr(Json()) turns a parse failure into null, which fails the comparison instead of
    // dereferencing an error.
    EXPECT_EQ(parseJson(empty.out).valueOr(Json()), Json::array());
}

// Seed 12 writes a PNG and the others write JPEG, so embedded settings are checked in both
// formats.
TEST_F(CliTest, PicturesCarryTheirSettingsAndTheHistoryRebuildsFromThem)
{
    std::vector<std::string> ids;
    for (int seed : {11, 12, 13}) {
        const fs::path out = dir.path() / ("p" + std::to_string(seed) + (seed == 12 ? ".png" : ".jpeg"));
        Outcome r = run({"generate", "seed " + std::to_string(seed), "-o", out.string(), "--steps", "21", "--seed",
                         std::to_string(seed), "--sampler", "ddim", "--keep"});
        ASSERT_EQ(r.code, 0) << r.err;
        // Takes the second stdout line and strips its newline, as in
        // GenerateKeepListAndDeleteEndToEnd.
        ids.push_back(r.out.substr(r.out.find('\n') + 1));
        ids.back().pop_back();

        Outcome info = run({"info", out.string(), "--json"});
        ASSERT_EQ(info.code, 0) << info.err;
        auto j = parseJson(info.out);
        ASSERT_TRUE(j.ok()) << info.out;
        EXPECT_EQ((*j)["prompt"], "seed " + std::to_string(seed));
        EXPECT_EQ((*j)["seed"], seed);
        EXPECT_EQ((*j)["num_inference_steps"], 21);
        EXPECT_EQ((*j)["scheduler"], "ddim");
        EXPECT_EQ((*j)["source"], "quillmere");
    }
    Outcome text = run({"info", (dir.path() / "p11.jpeg").string()});
    EXPECT_NE(text.out.find("prompt: seed 11\n"), std::string::npos) << text.out;

    Outcome before = run({"history", "list", "--json"});
    auto kept = parseJson(before.out);
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept->size(), 3u);

    // The defaults file is lost; the pictures are still there.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "data"))
        if (entry.path().filename() == "defaults.json")
            fs::remove(entry.path());
    EXPECT_EQ(parseJson(run({"history", "list", "--json"}).out).valueOr(Json()), Json::array());

    // Rebuild reports its count on stderr and each recovered id on stdout. The rebuilt list must
    // then equal the earlier one exactly.
    Outcome rebuilt = run({"history", "rebuild"});
    ASSERT_EQ(rebuilt.code, 0) << rebuilt.err;
    EXPECT_NE(rebuilt.err.find("recovered 3 record(s)"), std::string::npos) << rebuilt.err;
    for (const auto& id : ids)
        EXPECT_NE(rebuilt.out.find(id + "\n"), std::string::npos) << rebuilt.out;
    auto after = parseJson(run({"history", "list", "--json"}).out);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(*after, *kept) << "the same records, settings and files";

    // The history page's query grammar, from the command line.
    Outcome found = run({"history", "list", "--search", "seed:12 sampler:DDIM"});
    ASSERT_EQ(found.code, 0) << found.err;
    EXPECT_EQ(found.out, ids[1] + "\t512x512\tseed 12\n");
    // Bare words: only the prompt "seed 13" contains both "13" and "seed".
    auto words = parseJson(run({"history", "list", "--json", "--search", "13 seed"}).out);
    ASSERT_TRUE(words.ok());
    ASSERT_EQ(words->size(), 1u);
    EXPECT_EQ((*words)[0]["id"], ids[2]);
    // A non-numeric steps value matches nothing rather than failing. A --search with no value is a
    // usage error (2).
    EXPECT_EQ(run({"history", "list", "--search", "steps:x"}).out, "");
    EXPECT_EQ(run({"history", "list", "--search"}).code, 2);
}

TEST_F(CliTest, InfoReadsOtherToolsTextAndStripMetadataWritesNone)
{
    // Another tool's settings text in a PNG tEXt chunk, made by hand.
    auto png = *Picture::draw(Size{4, 4}, 1, [](cairo_t* cr) { cairo_paint(cr); }).pngData();
    std::string chunkData = std::string("parameters") + '\0' + "a heron\nSteps: 30, Sampler: Euler a, Seed: 5, Size: 512x512";
    std::string chunk;
    // Shifts 24, 16, 8, then 0, emitting the most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char(chunkData.size() >> shift & 0xFF);
    chunk += "tEXt" + chunkData + std::string(4, '\0'); // readers of settings do not check the CRC
    std::string file(png.begin(), png.end());
    // Offset 33 is the 8-byte PNG signature plus the 25-byte IHDR chunk (4 length, 4 type, 13
    // data, 4 CRC), so the new chunk follows IHDR directly.
    file.insert(33, chunk);
    const fs::path other = dir.path() / "other.png";
    std::ofstream(other, std::ios::binary) << file;
    Outcome info = run({"info", other.string(), "--json"});
    ASSERT_EQ(info.code, 0) << info.err;
    auto j = parseJson(info.out);
    ASSERT_TRUE(j.ok());
    EXPECT_EQ((*j)["prompt"], "a heron");
    EXPECT_EQ((*j)["scheduler"], "Euler a");
    EXPECT_EQ((*j)["width"], 512);
    // source reports the keyword the settings were read from.
    EXPECT_EQ((*j)["source"], "parameters");

    const fs::path plain = dir.path() / "plain.jpeg";
    // With QUILLMERE_STRIP_METADATA set, the written file carries no settings, so info fails with
    // 6 just as it does for a file that does not exist.
    Outcome r = run({"generate", "a fox", "-o", plain.string()}, false, {{"QUILLMERE_STRIP_METADATA", "true"}});
    ASSERT_EQ(r.code, 0) << r.err;
    Outcome none = run({"info", plain.string()});
    EXPECT_EQ(none.code, 6);
    EXPECT_NE(none.err.find("carries no generation settings"), std::string::npos) << none.err;
    EXPECT_EQ(run({"info", (dir.path() / "missing.jpeg").string()}).code, 6);
    EXPECT_EQ(run({"info"}).code, 2);
}

// A 1024×512 input with --strength 0.8 must go to /img2img as strength 0.2, that is 1 − 0.8. The
// size sent is 512×256, half the input, not the defaults.
TEST_F(CliTest, PictureVariantSendsTheInvertedStrength)
{
    const fs::path input = dir.path() / "in.jpeg";
    {
        std::ofstream f(input, std::ios::binary);
        f << jpegBytes(1024, 512);
    }
    Outcome r = run({"generate", "sea", "-o", (dir.path() / "o.png").string(), "--input", input.string(), "--strength",
                 "0.8"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Picture::decodeFile(dir.path() / "o.png").ok());
    auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/img2img");
    // The settings are in the second part, so at() fails loudly if only one part was sent.
    auto data = InfoDictionary::parse(sent[0].parts.at(1).content);
    ASSERT_TRUE(data.ok());
    EXPECT_NEAR(data->real("strength").value_or(-1), 0.2, 1e-9);
    EXPECT_EQ(data->real("width"), 512.0);
    EXPECT_EQ(data->real("height"), 256.0);
}

// Each case makes /txt2img answer with a status and body. The CLI must exit with the mapped code,
// print nothing on stdout and explain on stderr.
TEST_F(CliTest, ServiceOutcomesMapToExitCodes)
{
    struct Case {
        const char* label;
        int status;
        std::string body;
        int code;
    };
    const Case cases[] = {
        {"refused", 403, R"({"error":"unsafe"})", 3},
        {"server error", 500, jpegBytes(4, 4), 5},
        {"not a picture", 200, "<html>no</html>", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Registers a new /txt2img handler for this case's answer before the run.
        answer("/txt2img", c.status, c.body);
        Outcome r = run({"generate", "x", "-o", (dir.path() / "x.jpeg").string(), "--quick"});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(r.err.empty());
    }
    {
        SCOPED_TRACE("no connection to the generation host");
        std::lock_guard lock(mutex);
        generationHost = "http://127.0.0.1:1";
    }
    Outcome r = run({"generate", "x", "-o", (dir.path() / "x.jpeg").string()});
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_EQ(r.err.find(kGenerationKey), std::string::npos);
}

// The tool routes answer with sizes unlike the 10×10 input, so the written upscale can be told
// apart from the input.
TEST_F(CliTest, ToolsSendThePictureAndWriteTheAnswer)
{
    answer("/enhance_image", 200, jpegBytes(40, 40));
    answer("/remove_object", 200, jpegBytes(10, 10));
    const fs::path in = dir.path() / "in.jpeg";
    const fs::path mask = dir.path() / "mask.jpeg";
    std::ofstream(in, std::ios::binary) << jpegBytes(10, 10);
    std::ofstream(mask, std::ios::binary) << jpegBytes(5, 5);

    Outcome up = run({"upscale", in.string(), "-o", (dir.path() / "up.jpeg").string()});
    ASSERT_EQ(up.code, 0) << up.err;
    EXPECT_EQ(Picture::decodeFile(dir.path() / "up.jpeg")->size(), (Size{40, 40}));
    Outcome removed = run({"remove-object", in.string(), "--mask", mask.string(), "-o", (dir.path() / "r.jpeg").string()});
    ASSERT_EQ(removed.code, 0) << removed.err;
    auto sent = posts();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, "/enhance_image");
    // The upscale request carries an outscale part whose content is "4".
    EXPECT_EQ(sent[0].part("outscale")->content, "4");
    EXPECT_EQ(sent[1].path, "/remove_object");
    ASSERT_NE(sent[1].part("mask"), nullptr);

    Outcome noPicture = run({"fix-face", in.string(), "-o", (dir.path() / "f.jpeg").string()});
    // No route is registered for this tool, so the answer is not a picture and the exit code is 4.
    EXPECT_EQ(noPicture.code, 4) << "the fake has no /restore_face: its 404 page is no picture";
}

// The first argument has byte 0xE9 with nothing after it. The second ends a three-byte sequence
// after one continuation byte. The third puts 0xFF, never valid in UTF-8, in the sampler name.
TEST_F(CliTest, APromptThatIsNotUtf8IsAUsageErrorAndSendsNothing)
{
    const std::string out = (dir.path() / "o.jpeg").string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"generate", "caf\xE9", "-o", out},
          std::vector<std::string>{"generate", "ok \xE2\x82", "-o", out, "--quick"},
          std::vector<std::string>{"generate", "fine", "-o", out, "--sampler", "k_\xFFlms"}}) {
        SCOPED_TRACE(args[1]);
        Outcome r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("not valid UTF-8"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(out));
    }
    // Zero requests of any kind: validation must finish before discovery is contacted.
    EXPECT_EQ(server.requestCount(), 0u) << "not even discovery";
}

TEST_F(CliTest, BadFilesAndUsage)
{
    const std::string out = (dir.path() / "o.jpeg").string();
    const fs::path text = dir.path() / "notes.txt";
    std::ofstream(text) << "not a picture";
    // Code 6 covers a missing input, a text file given as a picture, an unknown history id and an
    // output folder that does not exist.
    EXPECT_EQ(run({"generate", "x", "-o", out, "--input", (dir.path() / "missing.png").string()}).code, 6);
    EXPECT_EQ(run({"upscale", text.string(), "-o", out}).code, 6);
    EXPECT_EQ(run({"history", "show", "nope"}).code, 6);
    EXPECT_EQ(run({"generate", "x", "-o", (dir.path() / "no" / "such" / "dir" / "o.jpeg").string()}).code, 6);

    // The bad-file runs above may already have contacted the server, so the count is taken here.
    const size_t requestsBefore = server.requestCount();
    // Each entry must fail with 2 before any request. Examples are a missing prompt or -o,
    // --strength without --input or above 1, --quick with --seed, and an extra positional
    // argument.
    const std::vector<std::vector<std::string>> usage = {
        {},
        {"paint"},
        {"generate", "-o", out},
        {"generate", "x"},
        {"generate", "x", "-o", out, "--steps", "many"},
        {"generate", "x", "-o", out, "--steps", "0"},
        {"generate", "x", "-o", out, "--width", "384"},
        {"generate", "x", "-o", out, "--width", "300", "--height", "256"},
        {"generate", "x", "-o", out, "--strength", "0.5"},
        {"generate", "x", "-o", out, "--input", text.string(), "--strength", "1.5"},
        {"generate", "x", "-o", out, "--quick", "--seed", "3"},
        {"generate", "x", "y", "-o", out},
        {"generate", "x", "-o"},
        {"remove-object", text.string(), "-o", out},
        {"history"},
        {"history", "show"},
        {"history", "list", "extra"},
        {"history", "export", "--json", "dir"},
    };
    for (const auto& args : usage) {
        std::string line;
        // Joins the arguments into one trace label, so a failure names its case.
        for (const auto& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        Outcome r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage: quillmere-cli"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(server.requestCount(), requestsBefore) << "nothing goes out for bad usage";
}

// The embedded service bridged to an /sdapi/v1 server: what it paints is kept, and status
// shows what is connected.
TEST_F(CliTest, EmbeddedServiceBridgesToAnSdApiServerAndReportsIt)
{
    // A second loopback server answers the /sdapi/v1 routes the embedded service uses when
    // QUILLMERE_SERVICE_BACKEND points at it.
    LoopbackServer sdapi;
    sdapi.on("GET", "/sdapi/v1/samplers", [](const RecordedRequest&, httplib::Response& res) {
        res.set_content(R"([{"name":"DDIM","aliases":[]}])", "application/json");
    });
    sdapi.on("GET", "/sdapi/v1/sd-models", [](const RecordedRequest&, httplib::Response& res) {
        res.set_content(R"([{"title":"v1-5 [e1441589a6]"}])", "application/json");
    });
    auto pngBytes = Picture::draw(Size{80, 48}, 1, [](cairo_t* cr) {
                        cairo_set_source_rgb(cr, 0.1, 0.7, 0.3);
                        cairo_paint(cr);
                    }).pngData();
    ASSERT_TRUE(pngBytes.ok());
    const std::string png(pngBytes->begin(), pngBytes->end());
    // Returns the 80×48 PNG Base64-encoded inside an "images" array.
    sdapi.on("POST", "/sdapi/v1/txt2img", [&png](const RecordedRequest&, httplib::Response& res) {
        res.set_content(nlohmann::json{{"images", {base64Encode(png)}}}.dump(), "application/json");
    });
    const std::map<std::string, std::string> bridge{{"QUILLMERE_SERVICE_BACKEND", sdapi.baseUrl()}};

    const fs::path out = dir.path() / "real.jpeg";
    Outcome r = run({"generate", "a fox in snow", "--sampler", "ddim", "-o", out.string(), "--keep"}, true, bridge);
    ASSERT_EQ(r.code, 0) << r.err;
    auto picture = Picture::decodeFile(out);
    ASSERT_TRUE(picture.ok());
    // The written JPEG has the bridge's 80×48 size, not the local painter's 512×512.
    EXPECT_EQ(picture->size(), (Size{80, 48}));
    Outcome listed = run({"history", "list", "--json"}, true, bridge);
    ASSERT_EQ(listed.code, 0) << listed.err;
    // Parsing without exceptions gives a discarded value on bad text, so is_array() fails and the
    // raw output is shown.
    auto records = nlohmann::json::parse(listed.out, nullptr, false);
    ASSERT_TRUE(records.is_array()) << listed.out;
    EXPECT_EQ(records.size(), 1u);
    bool sawGeneration = false;
    for (const auto& req : sdapi.requests())
        if (req.path == "/sdapi/v1/txt2img") {
            auto body = nlohmann::json::parse(req.body);
            // rfind(prefix, 0) == 0 checks only that the prompt starts with the user's text.
            EXPECT_EQ(body["prompt"].get<std::string>().rfind("a fox in snow", 0), 0u) << body["prompt"];
            // The option was lowercase "ddim". The request carries the spelling "DDIM" that
            // /sdapi/v1/samplers listed.
            EXPECT_EQ(body["sampler_name"], "DDIM");
            sawGeneration = true;
        }
    EXPECT_TRUE(sawGeneration);

    Outcome status = run({"status"}, true, bridge);
    ASSERT_EQ(status.code, 0) << status.err;
    auto page = nlohmann::json::parse(status.out, nullptr, false);
    ASSERT_TRUE(page.is_object()) << status.out;
    EXPECT_EQ(page["kind"], "sdapi");
    EXPECT_EQ(page["reachable"], true);
    EXPECT_EQ(page["models"][0], "v1-5 [e1441589a6]");

    // Without the bridge the embedded service reports kind "painter".
    Outcome painter = run({"status"}, true);
    ASSERT_EQ(painter.code, 0) << painter.err;
    EXPECT_EQ(nlohmann::json::parse(painter.out, nullptr, false)["kind"], "painter") << painter.out;
    // Not embedded: a trailing argument to status is a usage error.
    EXPECT_EQ(run({"status", "extra"}).code, 2);
}

} // namespace
} // namespace qm
