#pragma once
// The result screens in a window of their own, on the virtual clock: a model on a temporary
// history, the system services' fakes, a service client talking to a loopback server the
// test answers through, and the screens the result screens open registered as stand-ins.

#include "app/Notifications.h"
#include "app/OnboardingNavigationViewController.h"
#include "app/StoredKeys.h"
#include "app/Screens.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/graphics/Artwork.h"
#include "platform/net/HttpClient.h"
#include "platform/views/AlertController.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Storyboard.h"
#include "platform/views/Window.h"
#include "platform/window/SystemServices.h"
#include "results/flow/OpenSingleResult.h"
#include "results/flow/OpenSingleResultLayout.h"
#include "results/flow/ResultOpener.h"
#include "results/info/PictureInfo.h"
#include "results/rating/RatingViewController.h"
#include "results/rating/UX.h"
#include "service/StableDiffusion.h"
#include "ui/menus/AlertView.h"

#include "tests/platform/views/ScreensTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

inline constexpr double kNetLimit = 20; // real seconds; only reached when something is broken
inline const std::string kServiceKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
inline const std::string kFeedbackMail = "feedback@example.com";
inline const std::string kStoreUrl = "https://store.example.com/quillmere";

// A picture whose left half is dark and right half light: blurs show along the edge.
inline Picture edgePicture(double w, double h)
{
    return Picture::draw(Size{w, h}, 1.0, [w, h](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_rectangle(cr, w / 2, 0, w / 2, h);
        cairo_fill(cr);
    });
}

inline std::string jpegOf(const Picture& picture)
{
    auto bytes = picture.jpegData(95);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class ResultsTest : public VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        fakes = SystemServices::shared().installFakes();
        fakes.photoLibrary->folder = home.path() / "Pictures" / "Quillmere";
        // The launch's first change only sets the history up; keeps save from then on.
        model.discover->historyInfo.assign(store.loadHistory());
        client.hostURL = server.baseUrl();
        client.enhanceHostURL = server.baseUrl();
        server.on("POST", "/txt2img", [this](const RecordedRequest&, httplib::Response& res) {
            if (holdAnswers)
                gate.wait();
            res.status = answerStatus;
            res.set_content(answerBody, "image/jpeg");
        });
        registerStandIns();
        window = std::make_shared<Window>(Size{390, 844}, 2);
        nav = std::make_shared<NavigationController>(host);
        window->setRootViewController(nav);
        window->prepareFrame();
    }

    void TearDown() override
    {
        gate.open();
        loop().runUntil([&] { return http.activeCount() == 0; }, kNetLimit);
        for (auto id : {screens::resultGen, screens::resultNavi, screens::ratingView, screens::edit, screens::advanced})
            Storyboard::unregisterScreen(std::string(id.storyboard), std::string(id.identifier));
        window.reset();
        nav.reset();
        SystemServices::shared().reset();
        setAdvancedFromResult(false);
        VirtualClockTest::TearDown();
    }

    ViewerContext context() { return {model, SystemServices::shared(), ux, home.path() / "app"}; }

    std::shared_ptr<OpenSingleResult> makeResult()
    {
        auto result = std::make_shared<OpenSingleResult>(context(), client, store, Artwork::shared());
        ++resultsMade;
        return result;
    }

    void registerStandIns()
    {
        auto add = [](screens::ScreenId id, Storyboard::Factory factory) {
            Storyboard::registerScreen(std::string(id.storyboard), std::string(id.identifier), std::move(factory));
        };
        add(screens::resultGen, [this] { return makeResult(); });
        add(screens::resultNavi, [this] {
            auto container = std::make_shared<NavigationController>(makeResult());
            container->setModalPresentationStyle(PresentationStyle::OverCurrentContext);
            return container;
        });
        add(screens::ratingView,
            [this] { return std::make_shared<RatingViewController>(ux, defaults, SystemServices::shared()); });
        add(screens::edit, [this] { return std::make_shared<LoggingController>("edit", log); });
        add(screens::advanced, [this] { return std::make_shared<LoggingController>("advanced", log); });
    }

    // Fills the shared value as the prompt screen's create button does.
    void prepareGeneration(const std::string& prompt)
    {
        auto& settings = *model.discover->value;
        settings.setPrompt(prompt);
        settings.isQuick = true;
        auto fresh = std::make_shared<OpenImageValue>();
        fresh->keywords = prompt;
        fresh->imageSize = {512, 512};
        fresh->isAnimate = false;
        fresh->isGen = true;
        model.openImageValue = fresh;
    }

    // A generation opened from the host screen as the prompt screen opens it.
    std::shared_ptr<OpenSingleResult> startGeneration(const std::string& prompt = "a lighthouse at dusk")
    {
        prepareGeneration(prompt);
        auto shown = openResult(*host, false, ResultAnimation::unlessFlyIn, false, false);
        auto result = std::dynamic_pointer_cast<OpenSingleResult>(shown);
        // The push slides for its duration.
        step(NavigationController::kTransitionDuration + 0.01);
        return result;
    }

    // Waits (in real time, the clock standing still) until the service has answered every
    // request so far and the answers were handed over.
    void waitForAnswers(size_t requests = 1)
    {
        ASSERT_TRUE(loop().runUntil([&] { return server.requestCount() >= requests && http.activeCount() == 0; },
                                    kNetLimit))
            << server.requestCount() << " requests, " << http.activeCount() << " transfers running";
        loop().drain();
        window->prepareFrame();
    }

    void step(double seconds)
    {
        loop().advance(seconds);
        window->prepareFrame();
    }

    void answerWith(int status, std::string body)
    {
        answerStatus = status;
        answerBody = std::move(body);
    }

    // A finger down and up on the middle of `view`.
    void tap(const View& view)
    {
        Point p = view.convert(view.bounds().center(), nullptr);
        window->touchDispatcher().began({{7, p}});
        window->touchDispatcher().ended({{7, p}});
        window->prepareFrame();
    }

    // The alert shown over the window's screens, if any.
    AlertController* shownAlert() const
    {
        for (ViewController* c = nav.get(); c; c = c->presentedViewController())
            if (auto* alert = dynamic_cast<AlertController*>(c))
                return alert;
        return nullptr;
    }
    std::vector<std::string> actionTitles(const AlertController& alert) const
    {
        std::vector<std::string> titles;
        for (const auto& a : alert.actions())
            titles.push_back(a->title());
        return titles;
    }
    // Chooses the action with that title on the shown alert; false when there is none.
    bool choose(const std::string& title)
    {
        // An alert still sliding in takes no taps.
        step(ViewController::kPresentDuration + 0.01);
        AlertController* alert = shownAlert();
        if (!alert)
            return false;
        for (const auto& a : alert->actions())
            if (a->title() == title) {
                alert->performAction(*a);
                step(ViewController::kDismissDuration + 0.01);
                loop().drain();
                return true;
            }
        return false;
    }

    // The toasts over `view`, by their text.
    static std::vector<std::string> toasts(const View& view)
    {
        std::vector<std::string> texts;
        for (const auto& s : view.subviews())
            if (auto* toast = dynamic_cast<AlertView*>(s.get()))
                texts.push_back(toast->content->text());
        return texts;
    }

    OpenImageValue& shared() const { return *model.openImageValue; }
    DiscoverValue::Value& settings() const { return *model.discover->value; }

    TempDir home;
    UserDefaults defaults{home.path() / "defaults.json"};
    HistoryStore store{home.path() / "ArtImages", defaults};
    Model model{Catalogue(), store};
    UX ux{defaults, SystemServices::shared(), kFeedbackMail, kStoreUrl};
    LoopbackServer server;
    Gate gate;
    std::atomic<bool> holdAnswers{false};
    std::atomic<int> answerStatus{200};
    std::string answerBody = jpegOf(edgePicture(512, 512));
    HttpClient http;
    StableDiffusion client{ServiceConfig{server.baseUrl(), kServiceKey, kServiceKey}, http};
    FakeSystemServices fakes;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<LoggingController> host = std::make_shared<LoggingController>("host", log);
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<Window> window;
    int resultsMade = 0;
};

} // namespace qm::test
