// The bridge to an /sdapi/v1 server, against a fake one on loopback: what each of our
// endpoints sends there, sampler names, the inverted mask, the secret auth, and every way
// the other server can fail answering 502 in time.
#include "ImageFixtures.h"
#include "RawHttp.h"
#include "ServiceFixture.h"
#include "platform/crypto/Base64.h"
#include "server/Codec.h"
#include "server/backends/SdApiBackend.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qm::server;
using namespace qm::server::test;
using json = nlohmann::json;
using ordered = nlohmann::ordered_json;

namespace {

constexpr const char* kAuth = "painter:s3cret-Pass";

std::string base64Png(const RgbImage& image) { return qm::base64Encode(encodePng(image)); }

// A fake WebUI: samplers, models, and pictures of a size no other path gives (80 x 48).
class FakeSdApi {
public:
    FakeSdApi()
    {
        server.on("GET", "/sdapi/v1/samplers", [](const qm::test::RecordedRequest&, httplib::Response& res) {
            res.set_content(R"([{"name":"Euler a","aliases":["k_euler_a"]},{"name":"LMS","aliases":["k_lms"]},
                               {"name":"DPM++ 2M","aliases":[]},{"name":"DDIM","aliases":[]}])",
                            "application/json");
        });
        server.on("GET", "/sdapi/v1/sd-models", [](const qm::test::RecordedRequest&, httplib::Response& res) {
            res.set_content(R"([{"title":"sd_xl_base_1.0.safetensors [31e35c80fc]"},{"title":"v1-5 [e1441589a6]"}])",
                            "application/json");
        });
        for (const char* path : {"/sdapi/v1/txt2img", "/sdapi/v1/img2img", "/sdapi/v1/extra-single-image"})
            server.on("POST", path, [this](const qm::test::RecordedRequest& req, httplib::Response& res) {
                answer(req, res);
            });
    }

    std::string base() const { return server.baseUrl(); }
    // The JSON body the fake got at `path`, the last time.
    json received(const std::string& path) const
    {
        json last;
        for (const auto& r : server.requests())
            if (r.path == path)
                last = json::parse(r.body, nullptr, false);
        return last;
    }

    qm::test::LoopbackServer server;
    // What the picture routes answer; a fixture picture when empty.
    std::function<void(httplib::Response&)> failure;
    qm::test::Gate stall; // waited on when `stalls`
    bool stalls = false;

private:
    void answer(const qm::test::RecordedRequest& req, httplib::Response& res)
    {
        if (stalls)
            stall.wait(30);
        if (failure)
            return failure(res);
        const std::string picture = base64Png(solid(80, 48, 20, 200, 90));
        res.set_content(req.path == "/sdapi/v1/extra-single-image" ? json{{"image", picture}}.dump()
                                                                    : json{{"images", {picture}}, {"info", "{}"}}.dump(),
                        "application/json");
    }
};

class SdApiBridgeTest : public ServiceTest {
protected:
    void SetUp() override { startWith(5); }
    void startWith(double timeout)
    {
        TearDown();
        SdApiSettings settings;
        settings.base = fake.base() + "/";
        settings.auth = kAuth;
        settings.timeout = timeout;
        auto backend = SdApiBackend::create(settings);
        ASSERT_TRUE(backend.ok()) << backend.error().message;
        ServiceConfig config;
        config.backend = std::move(*backend);
        config.requestLog = &log;
        start(std::move(config));
    }
    RgbImage picture(const httplib::Result& res)
    {
        if (!res || res->status != 200)
            return {};
        auto image = decodePicture(res->body);
        return image ? *image : RgbImage{};
    }

    FakeSdApi fake;
    std::ostringstream log;
};

} // namespace

TEST_F(SdApiBridgeTest, EachEndpointMapsOntoTheOtherServer)
{
    ordered payload = generationPayload("a lighthouse at dusk", 1234, 512, 384);
    payload["scheduler"] = "k_lms";
    payload["scale"] = 9.0;
    payload["num_inference_steps"] = 25;
    RgbImage out = picture(postGeneration("/txt2img", payload));
    EXPECT_EQ(out.width, 80);
    EXPECT_EQ(out.height, 48);
    json t = fake.received("/sdapi/v1/txt2img");
    EXPECT_EQ(t["prompt"], "a lighthouse at dusk");
    EXPECT_EQ(t["negative_prompt"], "blurry");
    EXPECT_EQ(t["steps"], 25);
    EXPECT_EQ(t["cfg_scale"], 9.0);
    EXPECT_EQ(t["sampler_name"], "LMS");
    EXPECT_EQ(t["width"], 512);
    EXPECT_EQ(t["height"], 384);
    EXPECT_EQ(t["seed"], 1234);
    EXPECT_EQ(t["batch_size"], 1);
    EXPECT_EQ(t["send_images"], true);
    EXPECT_EQ(t["save_images"], false);

    ordered picturePayload = generationPayload("the same, in oil", 5, 512, 512);
    picturePayload["strength"] = 0.3;
    const std::string input = encodeJpeg(gradient(512, 512));
    EXPECT_EQ(picture(postGeneration("/img2img", picturePayload, kGenerationKey, nullptr, &input)).width, 80);
    json i = fake.received("/sdapi/v1/img2img");
    EXPECT_EQ(i["denoising_strength"], 0.3);
    EXPECT_EQ(i["init_images"][0], qm::base64Encode(input)); // the upload as it came
    EXPECT_EQ(i["sampler_name"], "Euler a");

    const std::string jpeg = encodeJpeg(gradient(64, 64));
    EXPECT_EQ(picture(postTool("/enhance_image", {{"img", jpeg, "test.jpeg", "image/jpeg"}, {"outscale", "4", "", ""}}))
                  .width,
              80);
    json e = fake.received("/sdapi/v1/extra-single-image");
    EXPECT_EQ(e["image"], qm::base64Encode(jpeg));
    EXPECT_EQ(e["upscaling_resize"], 4.0);
    EXPECT_EQ(e["upscaler_1"], "R-ESRGAN 4x+");

    EXPECT_EQ(picture(postTool("/restore_face", {{"img", jpeg, "test.jpeg", "image/jpeg"}})).height, 48);
    json f = fake.received("/sdapi/v1/extra-single-image");
    EXPECT_EQ(f["upscaling_resize"], 1);
    EXPECT_EQ(f["codeformer_visibility"], 1);
    EXPECT_FALSE(f.contains("upscaler_1"));

    // Basic auth on every call; the secret never reaches the log.
    for (const auto& r : fake.server.requests())
        EXPECT_EQ(r.header("Authorization"), "Basic " + qm::base64Encode(kAuth)) << r.path;
    TearDown();
    EXPECT_EQ(log.str().find("s3cret"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find(qm::base64Encode(kAuth)), std::string::npos);
}

TEST_F(SdApiBridgeTest, RemovalSendsTheMaskInvertedAtThePictureSize)
{
    RgbImage mask = solid(100, 100, 255, 255, 255);
    fillRect(mask, 20, 30, 60, 70, 0, 0, 0); // the stroke: dark in ours
    const std::string jpeg = encodeJpeg(gradient(200, 100));
    EXPECT_EQ(picture(postTool("/remove_object", {{"img", jpeg, "image.jpeg", "image/jpeg"},
                                                  {"mask", encodeJpeg(mask), "mask.jpeg", "image/jpeg"}}))
                  .width,
              80);
    json body = fake.received("/sdapi/v1/img2img");
    EXPECT_EQ(body["init_images"][0], qm::base64Encode(jpeg));
    EXPECT_EQ(body["inpainting_fill"], 1);
    EXPECT_EQ(body["inpaint_full_res"], true);
    EXPECT_EQ(body["denoising_strength"], 0.75);
    EXPECT_EQ(body["prompt"], "");
    auto sent = decodePicture(*qm::base64Decode(body["mask"].get<std::string>()));
    ASSERT_TRUE(sent.ok());
    ASSERT_EQ(sent->width, 200); // stretched to the picture
    ASSERT_EQ(sent->height, 100);
    auto at = [&](int x, int y) { return sent->row(y)[x * 3]; };
    EXPECT_EQ(at(80, 50), 255); // inside the stroke: white, repaint
    EXPECT_EQ(at(10, 10), 0);   // elsewhere: black, keep
    EXPECT_EQ(at(190, 90), 0);
}

TEST(SdApiBridge, SamplerNamesMatchIgnoringCaseAndPunctuation)
{
    const std::vector<std::vector<std::string>> samplers = {
        {"Euler a", "k_euler_a"}, {"Euler"}, {"LMS", "k_lms"}, {"DPM++ 2M Karras"}, {"DPM++ SDE"}, {"DDIM"}};
    const std::pair<const char*, const char*> cases[] = {
        {"k_lms", "LMS"}, {"LMS", "LMS"},   {"euler_a", "Euler a"}, {"k_euler", "Euler"},
        {"dpm++", "DPM++ 2M Karras"},       {"DDIM", "DDIM"},       {"pndm", ""}, {"", ""},
    };
    for (const auto& [ours, theirs] : cases)
        EXPECT_EQ(matchSampler(ours, samplers), theirs) << ours;
}

TEST(SdApiBridge, PlainHttpOnlyToLoopbackAndPrivateAddresses)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:7860", true},   {"http://localhost:7860", true},   {"http://[::1]:7860", true},
        {"http://192.168.1.20:7860", true}, {"http://10.0.0.5", true},         {"http://172.20.1.1:7860", true},
        {"https://gpu.example.org", true},  {"http://172.32.0.1", false},      {"http://gpu.example.org", false},
        {"http://8.8.8.8:7860", false},     {"ftp://127.0.0.1", false},        {"not an address", false},
        {"http://user:pw@127.0.0.1:7860", false},
    };
    for (const auto& [base, ok] : cases)
        EXPECT_EQ(checkBackendAddress(base).ok(), ok) << base;
    auto refused = checkBackendAddress("http://user:pw@127.0.0.1:7860");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message.find("pw"), std::string::npos);
}

TEST_F(SdApiBridgeTest, EveryFailureOfTheOtherServerIs502InTime)
{
    startWith(0.5);
    const struct {
        const char* name;
        std::function<void(httplib::Response&)> answer;
        const char* note;
    } cases[] = {
        {"500", [](httplib::Response& r) { r.status = 500; r.set_content("boom", "text/plain"); }, "backend 500"},
        {"garbage JSON", [](httplib::Response& r) { r.set_content("{\"images\": [", "application/json"); },
         "not JSON"},
        {"no image", [](httplib::Response& r) { r.set_content(R"({"images":[]})", "application/json"); }, "no picture"},
        {"truncated base64 picture",
         [](httplib::Response& r) {
             std::string b = base64Png(gradient(64, 64));
             r.set_content(json{{"images", {b.substr(0, b.size() / 2)}}}.dump(), "application/json");
         },
         "backend picture"},
        {"60000² picture",
         [](httplib::Response& r) {
             r.set_content(json{{"images", {qm::base64Encode(pngHeaderDeclaring(60000, 60000))}}}.dump(),
                           "application/json");
         },
         "too large"},
    };
    for (const auto& c : cases) {
        fake.failure = c.answer;
        auto res = postGeneration("/txt2img", generationPayload("a failing call", 1));
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, 502) << c.name;
    }
    // A server that stalls past the time-out.
    fake.failure = nullptr;
    fake.stalls = true;
    auto t0 = std::chrono::steady_clock::now();
    auto res = postTool("/restore_face", {{"img", encodeJpeg(gradient(64, 64)), "test.jpeg", "image/jpeg"}});
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fake.stall.open();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 502);
    EXPECT_LT(took, 0.5 + 2.0);
    TearDown();
    std::string text = log.str();
    for (const auto& c : cases)
        EXPECT_NE(text.find(c.note), std::string::npos) << c.note << "\n" << text;
    EXPECT_NE(text.find("timed out"), std::string::npos) << text;
}

TEST_F(SdApiBridgeTest, UnreachableServerAnswers502AndStatusSaysSo)
{
    // The status page while the other server answers: its models.
    auto page = client().Get("/status");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    json status = json::parse(page->body);
    EXPECT_EQ(status["kind"], "sdapi");
    EXPECT_EQ(status["reachable"], true);
    EXPECT_EQ(status["models"][1], "v1-5 [e1441589a6]");
    EXPECT_EQ(page->body.find("s3cret"), std::string::npos);

    fake.server.stop();
    auto res = postGeneration("/txt2img", generationPayload("nobody home", 2));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 502);
    status = json::parse(client().Get("/status")->body);
    EXPECT_EQ(status["reachable"], false);
}

TEST(SdApiBridge, TheServiceProgramPicksUpTheSetting)
{
    if (ServiceProcess::binary().empty() || !std::filesystem::exists(ServiceProcess::binary()))
        GTEST_SKIP() << "QUILLMERE_BINARY_DIR does not hold the service";
    FakeSdApi fake;
    ServiceProcess service({{"QUILLMERE_SERVICE_BACKEND", fake.base()},
                            {"QUILLMERE_SERVICE_BACKEND_AUTH", kAuth},
                            {"QUILLMERE_SERVICE_BACKEND_TIMEOUT", "10"}});
    ASSERT_TRUE(service.running());
    httplib::Client client("127.0.0.1", service.port());
    ordered payload = generationPayload("through the bridge", 3);
    auto res = client.Post("/txt2img", httplib::Headers{{"Authorization", "Bearer " + makeToken(payload, kGenerationKey)}},
                           httplib::MultipartFormDataItems{{"data", payload.dump(2), "", ""}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(decodePicture(res->body)->width, 80);
    auto status = client.Get("/status");
    ASSERT_TRUE(status);
    EXPECT_EQ(json::parse(status->body)["kind"], "sdapi");
    EXPECT_EQ(service.log().find("s3cret"), std::string::npos) << service.log();

    // A bad address stops the start, and the message does not carry the secret.
    ServiceProcess refused({{"QUILLMERE_SERVICE_BACKEND", "http://8.8.8.8:7860"}, {"QUILLMERE_SERVICE_BACKEND_AUTH", kAuth}});
    EXPECT_FALSE(refused.running());
    EXPECT_NE(refused.log().find("plain http"), std::string::npos) << refused.log();
    EXPECT_EQ(refused.log().find("s3cret"), std::string::npos);
}
