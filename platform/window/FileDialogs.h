#pragma once
// The desktop's native file dialogs, used by the picture picker and the share sheet: the
// desktop portal (org.freedesktop.portal.FileChooser over D-Bus, through GIO) when the
// session has one, else zenity, else "unavailable" so the caller can fall back in-app.

#include "platform/foundation/Environment.h"
#include "platform/window/ProcessLauncher.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qm {

struct DialogAnswer {
    enum class Kind { chosen, cancelled, unavailable };
    Kind kind = Kind::unavailable;
    std::filesystem::path path; // set when chosen

    static DialogAnswer chosen(std::filesystem::path p) { return {Kind::chosen, std::move(p)}; }
    static DialogAnswer cancelled() { return {Kind::cancelled, {}}; }
    static DialogAnswer unavailable() { return {Kind::unavailable, {}}; }
};

enum class DialogKind { openPicture, saveFile, chooseFolder };

struct DialogRequest {
    DialogKind kind = DialogKind::openPicture;
    std::string title;
    std::string suggestedName; // saveFile: the file name offered
};

using DialogCompletion = std::function<void(DialogAnswer)>;

// One file dialog through the desktop portal. Only answers that come from the portal's
// current owner on the session bus count.
class PortalFileChooser {
public:
    explicit PortalFileChooser(EnvLookup env = processEnvironment());
    // DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when that socket exists.
    std::optional<std::string> sessionBusAddress() const;
    // Completion on the main queue.
    void run(DialogRequest request, DialogCompletion completion) const;

private:
    EnvLookup env_;
};

// One file dialog through zenity found on PATH.
class ZenityFileChooser {
public:
    explicit ZenityFileChooser(ProcessLauncher launcher) : launcher_(std::move(launcher)) {}
    static std::vector<std::string> arguments(const DialogRequest& request);
    void run(DialogRequest request, DialogCompletion completion) const;

private:
    ProcessLauncher launcher_;
};

// The portal first, then zenity.
class FileDialogs {
public:
    explicit FileDialogs(EnvLookup env = processEnvironment());
    void run(DialogRequest request, DialogCompletion completion) const;

private:
    PortalFileChooser portal_;
    ZenityFileChooser zenity_;
};

} // namespace qm
