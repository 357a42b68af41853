#pragma once
// Asks the user for one picture file. Answers queued by a script (the automation driver's
// pickFile, tests) are used first, in order; otherwise the picker shows a dialog. The
// caller decodes the file with the bounded decoders.

#include "platform/window/FileDialogs.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

namespace qm {

class PicturePicker {
public:
    // The picked file, or nothing when the user cancelled or no picker could be shown.
    // Always called on the main queue, never before pick() returns.
    using Completion = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~PicturePicker() = default;

    void pick(Completion completion);

    // The next pick answers with this file (nothing: the next pick is cancelled).
    void enqueueScriptedAnswer(std::optional<std::filesystem::path> answer);
    size_t pendingScriptedAnswers() const { return scripted_.size(); }
    void clearScriptedAnswers() { scripted_.clear(); }

protected:
    // Shows the picker for real.
    virtual void present(Completion completion) = 0;

private:
    std::deque<std::optional<std::filesystem::path>> scripted_;
};

// Answers only from the script; with none queued, a pick is cancelled.
class ScriptedPicturePicker final : public PicturePicker {
public:
    int presentedCount() const { return presented_; }

protected:
    void present(Completion completion) override;

private:
    int presented_ = 0;
};

// The desktop's file dialog (portal, then zenity), then the app's own in-app picker when
// one is installed; with neither, the pick is cancelled.
class DesktopPicturePicker final : public PicturePicker {
public:
    using InAppPicker = std::function<void(Completion)>;

    explicit DesktopPicturePicker(EnvLookup env = processEnvironment());
    void setInAppPicker(InAppPicker picker) { inApp_ = std::move(picker); }

protected:
    void present(Completion completion) override;

private:
    FileDialogs dialogs_;
    InAppPicker inApp_;
};

} // namespace qm
