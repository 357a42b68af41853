#pragma once
// Leaving the app for an address, the store's review page or the app's settings: on the
// desktop through xdg-open. Only web and mail addresses are opened.

#include "platform/foundation/Environment.h"
#include "platform/foundation/Result.h"
#include "platform/window/ProcessLauncher.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// http and https addresses with a host, and mailto addresses without attachments;
// printable ASCII only (anything else must arrive percent-encoded).
Status checkExternalUrl(std::string_view url);

class UrlOpener {
public:
    // Whether the opener program ran successfully. Main queue.
    using Completion = std::function<void(Status)>;

    virtual ~UrlOpener() = default;
    // A refused address answers here, before anything runs; then `completion` is not called.
    virtual Status openURL(const std::string& url, Completion completion = {}) = 0;
    // Opens the store page when one is configured; nothing otherwise.
    virtual void requestReview() = 0;
    // Opens the folder of the settings file, creating it when missing.
    virtual void openAppSettings() = 0;
    // Shows a local folder in the file manager: `folder`, or the nearest folder above it
    // that exists (a folder that cannot be created is still worth pointing at).
    virtual void openFolder(const std::filesystem::path& folder) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    DesktopUrlOpener(std::optional<std::string> storeUrl, std::filesystem::path settingsFolder,
                     EnvLookup env = processEnvironment());

    Status openURL(const std::string& url, Completion completion = {}) override;
    void requestReview() override;
    void openAppSettings() override;
    void openFolder(const std::filesystem::path& folder) override;

private:
    void launchOpener(std::string target, Completion completion);

    std::optional<std::string> storeUrl_;
    std::filesystem::path settingsFolder_;
    ProcessLauncher launcher_;
};

class FakeUrlOpener final : public UrlOpener {
public:
    std::vector<std::string> opened;
    int reviewRequests = 0;
    int settingsOpened = 0;
    std::vector<std::filesystem::path> foldersOpened;

    Status openURL(const std::string& url, Completion completion = {}) override;
    void requestReview() override { ++reviewRequests; }
    void openAppSettings() override { ++settingsOpened; }
    void openFolder(const std::filesystem::path& folder) override { foldersOpened.push_back(folder); }
};

} // namespace qm
