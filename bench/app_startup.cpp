// The whole app, headless, from its start to the first drawn frame of the prompt screen, with
// an empty history and with 1 000 kept pictures (real 512² JPEG files); also the peak resident
// memory and CPU time of the process by then. A process is started for every iteration.

#include "library/store/HistoryStore.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/e2e/DriverProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A home folder (defaults, settings, documents, pictures) shared by the iterations of one size.
class Home {
public:
    explicit Home(int records)
    {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("quillmere-bench-home-" + std::to_string(rd()));
        fs::create_directories(path_);
        // Onboarding shown already: the prompt screen is what the launch ends on.
        qm::UserDefaults defaults(path_ / "data" / "defaults.json");
        (void)defaults.set("didOnboard", qm::DefaultsValue(true));
        if (records > 0)
            keep(records, defaults);
    }
    ~Home()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::vector<std::pair<std::string, std::string>> environment() const
    {
        return {{"QUILLMERE_DATA_HOME", (path_ / "data").string()},
                {"QUILLMERE_CONFIG_HOME", (path_ / "config").string()},
                {"QUILLMERE_DOCUMENTS_DIR", (path_ / "Documents").string()},
                {"QUILLMERE_PICTURES_DIR", (path_ / "Pictures").string()},
                {"QUILLMERE_LOG_LEVEL", "error"}};
    }
    fs::path screenshot() const { return path_ / "first-frame.png"; }

private:
    void keep(int records, qm::UserDefaults& defaults)
    {
        qm::HistoryStore store(path_ / "Documents" / "Quillmere" / "ArtImages", defaults);
        qm::DiscoverValue::HistoryMap history;
        for (int n = 0; n < records; ++n) {
            auto value = std::make_shared<qm::DiscoverValue::Value>();
            value->setPrompt("kept result number " + std::to_string(n));
            qm::Picture picture = qm::Picture::draw(qm::Size{512, 512}, 1, [n](cairo_t* cr) {
                cairo_set_source_rgb(cr, (n % 7) / 7.0, (n % 5) / 5.0, (n % 3) / 3.0);
                cairo_paint(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_arc(cr, 256, 256, 40 + n % 200, 0, 6.283);
                cairo_fill(cr);
            });
            history.emplace(std::to_string(1700000000 + n) + ".5", qm::DiscoverValue::HistoryItem{picture, value});
        }
        (void)store.saveHistory(history);
    }
    fs::path path_;
};

// Peak resident memory of `pid` in MB.
double peakResidentMB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Whether the prompt screen is on screen. A dead or silent app answers nothing (not an
// object), which is "not yet" to the caller's bounded loop.
bool promptShown(qm::DriverProcess& app)
{
    auto found = app.send({{"cmd", "find"}, {"restorationIdentifier", "discover"}});
    return found.is_object() && found.value("ok", false) && found.contains("frames") && !found["frames"].empty();
}

// CPU seconds (user + system) `pid` has used so far.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The command name may hold spaces: fields are counted after its closing parenthesis.
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void BM_StartToFirstPromptFrame(benchmark::State& state)
{
    // Run outside ctest (`make bench`), the app is found in this build's folder.
    setenv("QUILLMERE_BINARY_DIR", QUILLMERE_BUILD_DIR, 0);
    // An app that dies must fail the iteration, not end the benchmark on a write to its pipe.
    std::signal(SIGPIPE, SIG_IGN);
    Home home(static_cast<int>(state.range(0)));
    double peak = 0, appCpu = 0;
    int iterations = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        qm::DriverProcess app("quillmere", {}, home.environment());
        if (!app.started()) {
            state.SkipWithError("the app did not start");
            break;
        }
        // On the virtual clock the loading screen's hand-over waits for time to move: the
        // clock goes forward in small steps, with the main queue drained after each, until
        // the prompt screen is the root. Bounded by real time.
        bool shown = promptShown(app);
        const auto deadline = start + std::chrono::seconds(60);
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            auto advanced = app.send({{"cmd", "advance"}, {"seconds", 0.05}});
            if (!advanced.is_object())
                break; // the app is gone
            app.send({{"cmd", "idle"}});
            shown = promptShown(app);
        }
        // A screenshot draws the first frame.
        auto shot = app.send({{"cmd", "screenshot"}, {"path", home.screenshot().string()}});
        auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!shown || !shot.is_object() || !shot.value("ok", false)) {
            state.SkipWithError(shown ? "the first frame was not drawn" : "the prompt screen never showed");
            break;
        }
        state.SetIterationTime(elapsed);
        peak = std::max(peak, peakResidentMB(app.pid()));
        appCpu += cpuSeconds(app.pid());
        ++iterations;
        app.send({{"cmd", "quit"}});
        app.wait();
    }
    state.counters["peak_rss_MB"] = peak;
    // The app's own CPU time by its first frame: the wall time also holds waits.
    if (iterations > 0)
        state.counters["app_cpu_ms"] = 1000 * appCpu / iterations;
}
BENCHMARK(BM_StartToFirstPromptFrame)->Arg(0)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
