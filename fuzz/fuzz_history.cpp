// Feeds arbitrary bytes as the stored defaults file to the history loader: records of
// any shape must load or be skipped without a crash, and every loaded entry must carry
// settings that describe themselves.

#include "library/store/HistoryStore.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace {

std::filesystem::path scratch()
{
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("quillmere-fuzz-history-" + std::to_string(getpid()));
        std::filesystem::create_directories(d / "ArtImages");
        // One real picture, so records that name it take the whole path.
        auto picture = qm::Picture::draw(qm::Size{4, 4}, 1, [](cairo_t* cr) { cairo_paint(cr); });
        (void)picture.writeJPEG(d / "ArtImages" / "a.jpeg");
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto values = qm::UserDefaults::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!values)
        return 0;
    auto text = qm::UserDefaults::encode(*values);
    if (!text)
        return 0;
    const auto dir = scratch();
    {
        std::ofstream out(dir / "defaults.json", std::ios::binary | std::ios::trunc);
        out << *text;
    }
    qm::UserDefaults defaults(dir / "defaults.json", [](const std::filesystem::path&, std::string_view) {
        return qm::success(); // never touch the picture folder's neighbour on disk
    });
    qm::HistoryStore store(dir / "ArtImages", defaults);
    auto history = store.loadHistory();
    for (const auto& [id, item] : history) {
        if (!item.value)
            std::abort();
        (void)item.value->info();
    }
    return 0;
}
