// quillmere-service [--config FILE] [--host H] [--port N]
// The local image service. Keys come from the settings or QUILLMERE_GENERATION_KEY /
// QUILLMERE_TOOL_KEY; without both it refuses to start.
#include "server/Service.h"

#include <toml++/toml.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

constexpr const char* kUsage = "usage: quillmere-service [--config FILE] [--host H] [--port N]\n";

// TEMPORARY seam until the shared Settings land: the config file's keys, then the
// QUILLMERE_* environment variables.
struct SettingsSeam {
    toml::table file;
    std::optional<std::string> text(const std::string& key, const char* env) const
    {
        if (const char* v = std::getenv(env); v && *v)
            return std::string(v);
        if (auto node = file.at_path(key); node && node.is_string())
            return node.value<std::string>();
        if (auto node = file.at_path(key); node && node.is_integer())
            return std::to_string(*node.value<int64_t>());
        return std::nullopt;
    }
};

bool validKey(const std::string& key) { return !key.empty(); }

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> configFile, host, port;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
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
        if ((arg == "--config" && !configFile) || (arg == "--host" && !host) || (arg == "--port" && !port)) {
            std::cerr << kUsage;
            return 2;
        }
    }

    SettingsSeam settings;
    if (configFile) {
        try {
            settings.file = toml::parse_file(*configFile);
        } catch (const toml::parse_error& e) {
            std::cerr << "quillmere-service: cannot read " << *configFile << ": " << e.description() << "\n";
            return 2;
        }
    }

    qm::server::ServiceConfig config;
    config.host = host ? *host : settings.text("service.host", "QUILLMERE_SERVICE_HOST").value_or("127.0.0.1");
    std::string portText = port ? *port : settings.text("service.port", "QUILLMERE_SERVICE_PORT").value_or("0");
    try {
        size_t used = 0;
        int p = std::stoi(portText, &used);
        if (used != portText.size() || p < 0 || p > 65535)
            throw std::out_of_range("port");
        config.port = p;
    } catch (const std::exception&) {
        std::cerr << "quillmere-service: the port must be a number from 0 to 65535\n";
        return 2;
    }
    config.generationKey = settings.text("generation_key", "QUILLMERE_GENERATION_KEY").value_or("");
    config.toolKey = settings.text("tool_key", "QUILLMERE_TOOL_KEY").value_or("");
    if (!validKey(config.generationKey) || !validKey(config.toolKey)) {
        std::cerr << "quillmere-service: both signing keys are needed: set generation_key and tool_key in the "
                     "config file or QUILLMERE_GENERATION_KEY and QUILLMERE_TOOL_KEY\n";
        return 2;
    }
    config.generationBase = settings.text("service.generation_base", "QUILLMERE_SERVICE_GENERATION_BASE").value_or("");
    config.toolBase = settings.text("service.tool_base", "QUILLMERE_SERVICE_TOOL_BASE").value_or("");
    std::string words = settings.text("service.refusal_words", "QUILLMERE_SERVICE_REFUSAL_WORDS")
                            .value_or(QUILLMERE_RESOURCE_DIR "/refusal-words.txt");
    auto refusals = qm::server::RefusalList::load(words);
    if (!refusals) {
        std::cerr << "quillmere-service: " << refusals.error().message << "\n";
        return 2;
    }
    config.refusals = std::move(*refusals);
    config.faceCascade = settings.text("service.face_cascade", "QUILLMERE_SERVICE_FACE_CASCADE")
                             .value_or(QUILLMERE_FACE_CASCADE);
    config.requestLog = &std::cerr;

    // Signals are taken by one thread that stops the server; every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    qm::server::Service service(std::move(config));
    auto bound = service.bind();
    if (!bound) {
        std::cerr << "quillmere-service: " << bound.error().message << "\n";
        return 1;
    }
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
