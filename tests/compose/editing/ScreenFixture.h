#pragma once
// A prompt-composing screen in a headless phone window inside a navigation stack, on the
// virtual clock, over a model of its own, with fake system services and helpers that
// touch, type and look for views the way a user (or a script) finds them.

#include "platform/views/Keyboard.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Storyboard.h"
#include "platform/views/TextInputRouting.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/window/SystemServices.h"
#include "tests/library/browse/BrowseFixture.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// A screen registered under a (storyboard, identifier) pair for one test, counting how
// often it was made.
class ScreenDouble : public ViewController {
public:
    explicit ScreenDouble(std::string name) : name(std::move(name)) {}
    std::string name;
};

class ScreenFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        fakes = SystemServices::shared().installFakes();
        installTextInputRouting(*host);
    }
    void TearDown() override
    {
        for (const auto& [storyboard, identifier] : registered_)
            Storyboard::unregisterScreen(storyboard, identifier);
        if (auto* root = host->window().rootViewController())
            endEditing(*root->view());
        navigation.reset();
        host.reset();
        Keyboard::shared().setHeight(0);
        SystemServices::shared().reset();
        ModelFixture::TearDown();
    }

    // Shows `screen` as the root of a navigation stack.
    void showInNavigation(std::shared_ptr<ViewController> screen)
    {
        navigation = std::make_shared<NavigationController>(std::move(screen));
        host->window().setRootViewController(navigation);
        settle();
    }
    void resize(Size size)
    {
        host = std::make_unique<HeadlessWindowHost>(size, 2);
        installTextInputRouting(*host);
    }

    // Registers a double under the pair; `made` counts the doubles made.
    void registerDouble(std::string storyboard, std::string identifier, int& made)
    {
        registered_.emplace_back(storyboard, identifier);
        std::string name = storyboard + "/" + identifier;
        Storyboard::registerScreen(storyboard, identifier, [&made, name] {
            ++made;
            return std::make_shared<ScreenDouble>(name);
        });
    }

    void settle(double seconds = 0)
    {
        if (seconds > 0)
            loop().advance(seconds);
        loop().drain();
        host->window().prepareFrame();
    }
    void tap(Point p)
    {
        host->pointerDown(p);
        host->pointerUp(p);
        settle();
    }
    Point centerOf(const View& view) const { return view.convert(view.bounds().center(), nullptr); }
    void tapView(const View& view) { tap(centerOf(view)); }
    void longPress(Point p)
    {
        host->pointerDown(p);
        settle(0.6);
        host->pointerUp(p);
        settle();
    }
    void drag(Point from, Point to, int steps = 10)
    {
        host->pointerDown(from);
        for (int i = 1; i <= steps; ++i) {
            loop().advance(0.016);
            host->pointerMove(from + (to - from) * (double(i) / steps));
            loop().drain();
        }
        host->pointerUp(to);
        settle();
    }
    void typeText(const std::string& text)
    {
        ASSERT_TRUE(host->onTextInput(text)) << "no input takes the keyboard";
        settle();
    }

    // The visible views in the window whose restoration identifier (or automation text)
    // is `key`, front-most last.
    std::vector<View*> findAll(const std::string& key, bool byText = false) const
    {
        std::vector<View*> found;
        std::function<void(View&)> walk = [&](View& v) {
            if (v.isHidden() || v.alpha() <= 0.01)
                return;
            if ((byText ? v.automationText() : v.restorationIdentifier()) == key)
                found.push_back(&v);
            for (const auto& child : v.subviews())
                walk(*child);
        };
        walk(host->window());
        return found;
    }
    View* find(const std::string& id) const
    {
        auto all = findAll(id);
        return all.empty() ? nullptr : all.back();
    }
    View* findText(const std::string& text) const
    {
        auto all = findAll(text, true);
        return all.empty() ? nullptr : all.back();
    }

    FakeSystemServices fakes;
    std::unique_ptr<HeadlessWindowHost> host = std::make_unique<HeadlessWindowHost>(Size{390, 844}, 2);
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<ResultCalls> calls = std::make_shared<ResultCalls>();
    std::deque<uint32_t> draws;

    RandomSource scriptedRandom()
    {
        return [this] {
            uint32_t word = draws.empty() ? 0 : draws.front();
            if (!draws.empty())
                draws.pop_front();
            return word;
        };
    }

private:
    std::vector<std::pair<std::string, std::string>> registered_;
};

} // namespace qm::test
