// quillmere-service [--config FILE] [--host H] [--port N]
// The local image service. Keys come from the settings or QUILLMERE_GENERATION_KEY /
// QUILLMERE_TOOL_KEY; without both it refuses to start.
#include "server/Service.h"
#include "server/backends/SdApiBackend.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

constexpr const char* kUsage = "usage: quillmere-service [--config FILE] [--host H] [--port N]\n";

// Text settings; a value of another kind is reported and ends the start.
std::optional<std::string> textSetting(const qm::Settings& settings, const char* key, bool& bad)
{
    // On an error the message is printed and `bad` is set instead of ending at once, so main can
    // report every faulty setting before it refuses to start; otherwise the value goes back for
    // the caller's value_or default.
    auto v = settings.stringValue(key);
    if (!v) {
        std::cerr << "quillmere-service: " << v.error().message << "\n";
        bad = true;
        return std::nullopt;
    }
    return *v;
}

// A key that is not set reaches here as the empty string from value_or, so this refuses a missing
// key.
bool validKey(const std::string& key) { return !key.empty(); }

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> configFile, host, port;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value by advancing i, so the loop skips it; at
        // the end of argv it yields nothing, which the check below turns into a usage error.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--config")
            configFile = value();
        else if (arg == "--host")
            host = value();
        else if (arg == "--port")
            port = value();
        else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << kUsage;
            return 2;
        }
        // An option given as the last argument has no value: `--port` alone leaves port empty and
        // ends with status 2.
        if ((arg == "--config" && !configFile) || (arg == "--host" && !host) || (arg == "--port" && !port)) {
            std::cerr << kUsage;
            return 2;
        }
    }

    // --config names the file to read; without it Settings::load picks its own source.
    auto loaded = configFile ? qm::Settings::loadFile(*configFile) : qm::Settings::load();
    if (!loaded) {
        std::cerr << "quillmere-service: " << loaded.error().message << "\n";
        return 2;
    }
    const qm::Settings& settings = *loaded;
    bool bad = false;

    qm::server::ServiceConfig config;
    // A --host argument wins over the setting, and the setting wins over the loopback default.
    config.host = host ? *host : textSetting(settings, "service.host", bad).value_or("127.0.0.1");
    if (port) {
        try {
            size_t used = 0;
            // stoi throws for text without a leading number or for a number beyond int, and `used`
            // catches trailing text: "80x" parses 80 with used 2 of 3 and is refused. Every
            // failure becomes -1, which then fails the range check below.
            int p = std::stoi(*port, &used);
            if (used != port->size())
                throw std::invalid_argument("port");
            config.port = p;
        } catch (const std::exception&) {
            config.port = -1;
        }
    } else if (auto p = settings.integerValue("service.port"); !p) {
        std::cerr << "quillmere-service: " << p.error().message << "\n";
        return 2;
    } else {
        // Clamping to -1..65536 before the int cast keeps a huge value from wrapping while it
        // still fails the check below. A setting that is not present gives 0, which passes the
        // check.
        config.port = int(std::clamp<int64_t>(p->value_or(0), -1, 65536));
    }
    if (config.port < 0 || config.port > 65535) {
        std::cerr << "quillmere-service: the port must be a number from 0 to 65535\n";
        return 2;
    }
    config.generationKey = settings.generationKey().value_or("");
    config.toolKey = settings.toolKey().value_or("");
    if (!validKey(config.generationKey) || !validKey(config.toolKey)) {
        std::cerr << "quillmere-service: both signing keys are needed: set generation_key and tool_key in the "
                     "config file or QUILLMERE_GENERATION_KEY and QUILLMERE_TOOL_KEY\n";
        return 2;
    }
    config.generationBase = textSetting(settings, "service.generation_base", bad).value_or("");
    config.toolBase = textSetting(settings, "service.tool_base", bad).value_or("");
    std::string words = textSetting(settings, "service.refusal_words", bad)
                            .value_or((qm::Paths().resourceDir() / "refusal-words.txt").string());
    config.faceCascade = textSetting(settings, "service.face_cascade", bad).value_or(QUILLMERE_FACE_CASCADE);
    // Deadlines in seconds: how long a connection may sit idle, send its head, send a whole request.
    const std::pair<const char*, double*> deadlines[] = {
        {"service.idle_timeout", &config.limits.idleTimeout},
        {"service.header_timeout", &config.limits.headerTimeout},
        {"service.request_timeout", &config.limits.requestTimeout},
    };
    // Each deadline is optional: a missing setting keeps the ServiceConfig default, and a present
    // one must be above 0 and at most 3600. A bad one only sets `bad`, so the later deadlines are
    // still checked.
    for (const auto& [key, field] : deadlines) {
        auto v = settings.numberValue(key);
        if (!v) {
            std::cerr << "quillmere-service: " << v.error().message << "\n";
            bad = true;
        } else if (*v) {
            if (!(**v > 0 && **v <= 3600)) {
                std::cerr << "quillmere-service: " << key << " must be seconds from 0 to 3600\n";
                bad = true;
            } else {
                *field = **v;
            }
        }
    }
    // The picture source: the painter, or the base address of an /sdapi/v1 server.
    std::string backend = textSetting(settings, "service.backend", bad).value_or("painter");
    // The SdApi backend is built only when no setting has failed so far. An empty value or
    // "painter" leaves config.backend as ServiceConfig sets it.
    if (!bad && backend != "painter" && !backend.empty()) {
        qm::server::SdApiSettings sd;
        sd.base = backend;
        sd.auth = textSetting(settings, "service.backend_auth", bad).value_or("");
        sd.upscaler = textSetting(settings, "service.backend_upscaler", bad).value_or(sd.upscaler);
        sd.face = textSetting(settings, "service.backend_face", bad).value_or(sd.face);
        if (auto t = settings.numberValue("service.backend_timeout"); !t) {
            std::cerr << "quillmere-service: " << t.error().message << "\n";
            bad = true;
        } else if (*t) {
            sd.timeout = **t;
        }
        // The settings read just above can set bad too; then nothing is created and the start ends
        // at the check below.
        if (!bad) {
            auto bridge = qm::server::SdApiBackend::create(std::move(sd));
            if (!bridge) {
                std::cerr << "quillmere-service: " << bridge.error().message << "\n";
                return 2;
            }
            config.backend = std::move(*bridge);
        }
    }
    if (bad)
        return 2;
    auto refusals = qm::server::RefusalList::load(words);
    if (!refusals) {
        std::cerr << "quillmere-service: " << refusals.error().message << "\n";
        return 2;
    }
    config.refusals = std::move(*refusals);
    config.requestLog = &std::cerr;

    // Signals are taken by one thread that stops the server; every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocking is done before any thread below is created, so those threads inherit the mask, and
    // SIGINT and SIGTERM stay pending until the watcher's sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, a write to a peer that has closed returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    qm::server::Service service(std::move(config));
    // A bind failure ends with status 1, unlike the status 2 of a bad command line or bad
    // settings.
    auto bound = service.bind();
    if (!bound) {
        std::cerr << "quillmere-service: " << bound.error().message << "\n";
        return 1;
    }
    // The watcher holds service by reference; it is joined before main returns, so service
    // outlives it.
    std::thread watcher([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        service.stop();
    });
    std::cout << "listening on " << service.baseAddress() << std::endl;
    service.run();
    // run() also ends when the server fails; wake the watcher so it can be joined.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    return 0;
}
