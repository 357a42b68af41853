#pragma once
// A model of its own (catalogue, defaults and picture folder in a temporary folder) with
// helpers that keep pictures in its history, and a recorder for the result flow's entry.

#include "library/browse/ResultRoute.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Artwork.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// What the screens asked of the result flow.
struct ResultCalls {
    struct Open {
        ViewController* presenter;
        bool presentModally;
        ResultAnimation animation;
        bool isAgain, isOnboarding;
    };
    std::vector<Open> opened;
    std::vector<bool> advancedFromResult;

    static ResultRoute recorder(const std::shared_ptr<ResultCalls>& calls)
    {
        ResultRoute route;
        route.openResult = [calls](ViewController& presenter, bool modally, ResultAnimation animation, bool again,
                                   bool onboarding) {
            calls->opened.push_back({&presenter, modally, animation, again, onboarding});
            return std::shared_ptr<ViewController>();
        };
        route.setAdvancedFromResult = [calls](bool value) { calls->advancedFromResult.push_back(value); };
        return route;
    }
};

class ModelFixture : public VirtualClockTest {
protected:
    void makeModel(Catalogue::Lists lists)
    {
        catalogue = std::make_unique<Catalogue>(std::move(lists));
        defaults = std::make_unique<UserDefaults>(dir.path() / "defaults.json");
        store = std::make_unique<HistoryStore>(dir.path() / "Quillmere" / "ArtImages", *defaults);
        model = std::make_unique<Model>(*catalogue, *store, *artwork);
        // The launch's first assignment: from here on every change is saved.
        model->discover->historyInfo.assign({});
    }
    void TearDown() override
    {
        model.reset();
        store.reset();
        defaults.reset();
        VirtualClockTest::TearDown();
    }

    static Picture solid(Size size, Color color)
    {
        return Picture::draw(size, 1, [&](cairo_t* cr) {
            cairo_set_source_rgb(cr, color.r, color.g, color.b);
            cairo_paint(cr);
        });
    }
    // Keeps a picture under `id` with `prompt` and `seed`, as the result flow does.
    void keep(const std::string& id, const std::string& prompt, int64_t seed, Size size = {64, 48})
    {
        auto value = std::make_shared<DiscoverValue::Value>();
        value->setPrompt(prompt);
        value->seedNumber = seed;
        model->discover->historyInfo.insert(id, {solid(size, Color::rgb(0.2, 0.4, 0.8)), value});
    }
    // An artwork picture named `name` in the test's artwork folder.
    void addArtwork(const std::string& name, Size size)
    {
        ASSERT_TRUE(solid(size, Color::rgb(0.8, 0.3, 0.1)).writeJPEG(dir.path() / "artwork" / (name + ".jpg")));
    }

    TempDir dir;
    // Sample pictures of the test, in a folder of its own.
    std::unique_ptr<Artwork> artwork = [this] {
        std::filesystem::create_directories(dir.path() / "artwork");
        return std::make_unique<Artwork>(dir.path() / "artwork");
    }();
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<Model> model;
};

} // namespace qm::test
