#pragma once
// What the sessions of the prompt-composing screens share: a home whose onboarding was
// completed (so a launch ends on the prompt screen) and readers of the automation tree.

#include "platform/foundation/UserDefaults.h"
#include "tests/e2e/AppProcess.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm {

// A home whose onboarding was completed, so a launch ends on the prompt screen.
class OnboardedHome {
public:
    OnboardedHome()
    {
        UserDefaults defaults(dir_.path() / "defaults.json");
        (void)defaults.set("didOnboard", DefaultsValue(true));
    }
    std::vector<std::pair<std::string, std::string>> environment() const
    {
        return {{"QUILLMERE_DATA_HOME", dir_.path().string()}};
    }

private:
    test::TempDir dir_;
};

// The text of the topmost view with `identifier` in the automation tree.
inline std::optional<std::string> textOf(AppProcess& app, const std::string& identifier)
{
    Json tree = app.send({{"cmd", "tree"}});
    if (!tree.value("ok", false))
        return std::nullopt;
    std::optional<std::string> found;
    std::function<void(const Json&)> walk = [&](const Json& node) {
        if (node.value("hidden", false) || node.value("alpha", 1.0) <= 0.01)
            return;
        if (node.value("restorationIdentifier", std::string()) == identifier)
            found = node.value("text", std::string());
        if (node.contains("children"))
            for (const auto& child : node["children"])
                walk(child);
    };
    walk(tree["root"]);
    return found;
}

// The text of the first view inside the topmost `identifier` that has any.
inline std::optional<std::string> innerTextOf(AppProcess& app, const std::string& identifier)
{
    Json tree = app.send({{"cmd", "tree"}});
    std::optional<std::string> found;
    std::function<std::optional<std::string>(const Json&)> firstText = [&](const Json& node) -> std::optional<std::string> {
        if (!node.value("text", std::string()).empty())
            return node["text"].get<std::string>();
        if (node.contains("children"))
            for (const auto& child : node["children"])
                if (auto t = firstText(child))
                    return t;
        return std::nullopt;
    };
    std::function<void(const Json&)> walk = [&](const Json& node) {
        if (node.value("restorationIdentifier", std::string()) == identifier)
            found = firstText(node);
        if (node.contains("children"))
            for (const auto& child : node["children"])
                walk(child);
    };
    walk(tree["root"]);
    return found;
}

// The record ids the history grid's cards carry, in grid order (cards the grid keeps
// hidden for reuse are not counted).
inline std::vector<std::string> historyCards(AppProcess& app)
{
    std::vector<std::string> ids;
    std::function<void(const Json&, bool)> walk = [&](const Json& node, bool inGrid) {
        if (node.value("hidden", false) || node.value("alpha", 1.0) <= 0.01)
            return;
        const std::string id = node.value("restorationIdentifier", std::string());
        if (inGrid && node.value("class", std::string()) == "ImageCollectionCell" && !id.empty())
            ids.push_back(id);
        for (const auto& child : node["children"])
            walk(child, inGrid || id == "historyCol");
    };
    walk(app.send({{"cmd", "tree"}})["root"], false);
    return ids;
}

} // namespace qm
