// quillmere-render-artwork RECIPES OUTDIR
// Paints every recipe of the artwork file into OUTDIR, then writes OUTDIR/manifest.json
// (the names and files, in recipe order), which the build uses as its stamp.

#include "tools/render-artwork/ArtworkRecipe.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

using namespace qm;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillmere-render-artwork RECIPES OUTDIR\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    auto recipes = readArtworkRecipes(argv[1]);
    if (!recipes) {
        std::fprintf(stderr, "%s\n", recipes.error().message.c_str());
        return 1;
    }
    std::filesystem::path folder = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }

    // The build runs with two jobs; two painters keep the step short without crowding it.
    std::atomic<std::size_t> next{0};
    std::mutex errorsMutex;
    std::vector<std::string> errors;
    auto work = [&] {
        for (std::size_t i; (i = next++) < recipes->size();)
            if (auto s = writeArtwork((*recipes)[i], folder); !s) {
                std::lock_guard lock(errorsMutex);
                errors.push_back(s.error().message);
            }
    };
    std::thread helper(work);
    work();
    helper.join();
    for (const auto& e : errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty())
        return 1;

    nlohmann::ordered_json manifest = nlohmann::ordered_json::array();
    for (const auto& r : *recipes)
        manifest.push_back({{"name", r.name}, {"file", r.fileName()}});
    {
        std::ofstream out(folder / "manifest.json", std::ios::trunc);
        out << manifest.dump(1) << '\n';
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot write the manifest\n", folder.c_str());
            return 1;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "rendered %zu pictures in %.2f s\n", recipes->size(), seconds);
    return 0;
}
