#pragma once
// Handing files to the user: on the desktop a "Save to..." dialog. One file: the user
// picks its new name; several: a folder that receives them all.

#include "platform/window/FileDialogs.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace qm {

class ShareSheet {
public:
    // completed: the user chose a destination and every file arrived there. Main queue.
    using Completion = std::function<void(bool completed)>;

    virtual ~ShareSheet() = default;
    virtual void share(std::vector<std::filesystem::path> files, Completion completion) = 0;

    // The next share takes this destination as if the user had chosen it in the dialog (a
    // file for one file, a folder for several); nothing: the next share is cancelled.
    // Answers queued by a script (the automation driver's saveFile, tests) come first.
    void enqueueScriptedAnswer(std::optional<std::filesystem::path> destination);
    size_t pendingScriptedAnswers() const { return scripted_.size(); }

protected:
    // The next scripted answer, when one is queued.
    std::optional<DialogAnswer> takeScriptedAnswer();

private:
    std::deque<std::optional<std::filesystem::path>> scripted_;
};

class DesktopShareSheet final : public ShareSheet {
public:
    // The app's own chooser, asked when no desktop dialog can be shown.
    using InAppChooser = std::function<void(DialogRequest, DialogCompletion)>;

    explicit DesktopShareSheet(EnvLookup env = processEnvironment());
    void setInAppChooser(InAppChooser chooser) { inApp_ = std::move(chooser); }

    void share(std::vector<std::filesystem::path> files, Completion completion) override;

    // The copies once a destination is known; runs off the main thread. A folder gets
    // each file under its own name, or a free variant of it: nothing there is replaced.
    static bool copyToFile(const std::filesystem::path& file, const std::filesystem::path& destination);
    static bool copyIntoFolder(const std::vector<std::filesystem::path>& files, const std::filesystem::path& folder);

private:
    FileDialogs dialogs_;
    InAppChooser inApp_;
};

// Records what it was given and answers as told.
class FakeShareSheet final : public ShareSheet {
public:
    bool completes = true;
    std::vector<std::vector<std::filesystem::path>> shared;

    void share(std::vector<std::filesystem::path> files, Completion completion) override;
};

} // namespace qm
