#pragma once
// The edit screen presented over a plain screen in a phone-sized window, on the virtual
// clock, with its own model and a loopback tool service whose answers the test controls:
// by default every tool answers a solid picture of a new colour (the n-th answer gets
// colour n), 4 times larger for an upscale.

#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/graphics/Artwork.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/views/AlertController.h"
#include "platform/views/Window.h"
#include "platform/window/SystemServices.h"
#include "results/edit/Edit.h"
#include "results/edit/EditLayout.h"
#include "service/StableDiffusion.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"
#include "ui/anims/Loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qm::test {

inline constexpr double kNetLimit = 20; // real seconds; reached only when something is broken

inline Picture solid(Size size, Color colour)
{
    return Picture::draw(size, 1.0, [&](cairo_t* cr) {
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 1);
        cairo_paint(cr);
    });
}

// The colour of the n-th answer.
inline Color answerColour(int n)
{
    static const Color colours[] = {Color::rgb(0.9, 0.1, 0.1), Color::rgb(0.1, 0.8, 0.2), Color::rgb(0.1, 0.2, 0.9),
                                    Color::rgb(0.9, 0.9, 0.1), Color::rgb(0.1, 0.9, 0.9), Color::rgb(0.9, 0.1, 0.9)};
    return colours[n % 6];
}

// Whether the picture's middle pixel shows `colour` (within JPEG tolerance).
inline bool shows(const Picture& picture, Color colour)
{
    Rgba8 p = picture.pixel(picture.pixelWidth() / 2, picture.pixelHeight() / 2);
    auto near = [](uint8_t v, double c) { return std::abs(int(v) - int(c * 255 + 0.5)) <= 12; };
    return near(p.r, colour.r) && near(p.g, colour.g) && near(p.b, colour.b);
}

inline Picture decodePart(const RecordedPart* part)
{
    if (!part)
        return Picture();
    auto picture = Picture::decode(std::span(reinterpret_cast<const uint8_t*>(part->content.data()), part->content.size()));
    return picture ? *picture : Picture();
}

inline std::string jpeg(const Picture& picture)
{
    auto bytes = picture.jpegData(95);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class EditFixture : public VirtualClockTest {
public:
    TempDir home;
    UserDefaults defaults{home.path() / "defaults.json"};
    HistoryStore store{home.path() / "ArtImages", defaults};
    Artwork artwork{home.path()};
    Model model{Catalogue(), store, artwork};
    LoopbackServer server;
    HttpClient http;
    std::unique_ptr<StableDiffusion> client;
    std::shared_ptr<Loader> loader = std::make_shared<Loader>();
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<Edit> edit;
    std::atomic<int> answers{0};
    // For handlers that hold their answer until the test opens them; opened at the end.
    Gate gates[2];
    std::vector<std::string> posted;
    NotificationCenter::Token doneToken;

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        client = std::make_unique<StableDiffusion>(ServiceConfig{server.baseUrl(), "g", "t"}, http);
        client->enhanceHostURL = server.baseUrl();
        answerWithPictures();
        doneToken = NotificationCenter::defaultCenter().addObserver(
            "edit.done", [this](const Notification& n) { posted.push_back(n.name); });
        makeWindow({390, 844});
    }
    void TearDown() override
    {
        for (Gate& g : gates)
            g.open();
        server.stop();
        edit.reset();
        VirtualClockTest::TearDown();
    }

    void makeWindow(Size size)
    {
        window = std::make_shared<Window>(size, 2);
        window->setRootViewController(root);
        window->prepareFrame();
    }

    // Every tool answers a solid picture of the next colour; an upscale 4 times as large.
    void answerWithPictures()
    {
        auto handler = [this](double factor) {
            return [this, factor](const RecordedRequest& r, httplib::Response& res) {
                Picture in = decodePart(r.part("img"));
                Size size = in.isEmpty() ? Size{8, 8} : in.size();
                res.set_content(jpeg(solid({size.width * factor, size.height * factor}, answerColour(answers++))),
                                "image/jpeg");
            };
        };
        server.on("POST", "/remove_object", handler(1));
        server.on("POST", "/restore_face", handler(1));
        server.on("POST", "/enhance_image", handler(4));
    }

    // Presents a new edit screen for `picture` and lets it settle.
    void open(std::optional<Picture> picture)
    {
        model.openEditValue->image = std::move(picture);
        edit = std::make_shared<Edit>(model, *client, loader, SystemServices::shared());
        root->present(edit, false);
        settle();
    }

    void settle(double seconds = 0.6)
    {
        window->prepareFrame();
        loop().advance(seconds);
        window->prepareFrame();
    }

    EditLayout& views() { return static_cast<EditLayout&>(*edit->view()); }

    // Waits until every tool request has been answered and applied.
    void waitForAnswers()
    {
        ASSERT_TRUE(loop().runUntil([&] { return edit->pendingRequests() == 0 && http.activeCount() == 0; }, kNetLimit))
            << "no answer";
        loop().drain();
        settle(0.3);
    }

    // --- touches, in window points ---
    void tap(Point p)
    {
        window->touchDispatcher().began({{9, p}});
        window->touchDispatcher().ended({{9, p}});
    }
    void tapCenter(const View& v)
    {
        tap(v.convert(v.bounds().center(), nullptr));
        settle();
    }
    void drag(Point from, Point to, int steps = 6)
    {
        window->touchDispatcher().began({{1, from}});
        for (int i = 1; i <= steps; ++i) {
            loop().advance(0.016);
            window->touchDispatcher().moved({{1, from + (to - from) * (double(i) / steps)}});
        }
        window->touchDispatcher().ended({{1, to}});
        loop().advance(0.016);
    }
    // A stroke across the middle of the shown picture, with the brush chosen.
    void stroke()
    {
        Rect r = edit->scroll->convert(edit->scroll->bounds(), nullptr);
        drag({r.midX() - 20, r.midY()}, {r.midX() + 20, r.midY()});
    }
    void chooseTool(int index) { tapCenter(*views().tools.at(size_t(index))); }

    bool overlayShown() const { return loader->superview() == edit->view().get() && loader->alpha() == 1; }
    std::shared_ptr<AlertController> alert() const
    {
        return std::dynamic_pointer_cast<AlertController>(
            edit->presentedViewController() ? edit->presentedViewController()->shared_from_this() : nullptr);
    }
    template <class T>
    std::shared_ptr<T> overlay() const
    {
        for (const auto& v : edit->view()->subviews())
            if (auto t = std::dynamic_pointer_cast<T>(v))
                return t;
        return nullptr;
    }
};

} // namespace qm::test
