/*
 * Share sheets. The base hands out scripted answers in the order queued. DesktopShareSheet asks
 * for a file name when given one file and for a folder when given several, then copies off the
 * main thread. The in-app chooser takes over when the desktop dialog is unavailable.
 * FakeShareSheet records each call and answers from a scripted answer or from completes.
 */
#include "platform/window/ShareSheet.h"

#include "platform/foundation/RunLoop.h"
#include "platform/window/ProcessLauncher.h"
#include "platform/window/SafeCopy.h"

#include <memory>

namespace qm {
namespace fs = std::filesystem;

void ShareSheet::enqueueScriptedAnswer(std::optional<fs::path> destination)
{
    scripted_.push_back(std::move(destination));
}

std::optional<DialogAnswer> ShareSheet::takeScriptedAnswer()
{
    if (scripted_.empty())
        return std::nullopt;
    auto destination = std::move(scripted_.front());
    scripted_.pop_front();
    // A queued nullopt becomes a cancelled answer.
    return destination ? DialogAnswer::chosen(*destination) : DialogAnswer::cancelled();
}

DesktopShareSheet::DesktopShareSheet(EnvLookup env) : dialogs_(std::move(env)) {}

bool DesktopShareSheet::copyToFile(const fs::path& file, const fs::path& destination)
{
    return copyReplacing(file, destination).ok();
}

bool DesktopShareSheet::copyIntoFolder(const std::vector<fs::path>& files, const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    // One unreadable or unwritable file marks the result false but does not stop the others.
    bool all = true;
    for (const auto& file : files) {
        auto bytes = readRegularFile(file);
        if (!bytes.ok()) {
            all = false;
            continue;
        }
        std::string ext = file.extension().string();
        std::string stem = file.stem().string();
        // A file with no stem is saved as "Picture" plus its extension.
        if (stem.empty())
            stem = "Picture";
        // writeUniqueFile runs before && so a failure earlier in the loop never skips later
        // writes.
        all = writeUniqueFile(folder, stem, ext, *bytes).ok() && all;
    }
    return all;
}

void DesktopShareSheet::share(std::vector<fs::path> files, Completion completion)
{
    if (files.empty()) {
        // An empty list still answers false through the main queue.
        RunLoop::main().async([completion = std::move(completion)] { completion(false); });
        return;
    }
    DialogRequest request;
    if (files.size() == 1) {
        request.kind = DialogKind::saveFile;
        request.suggestedName = files.front().filename().string();
    } else {
        request.kind = DialogKind::chooseFolder;
    }
    request.title = "Save to...";

    // finish keeps its own copy of the files, since it runs after share returns. The off-thread
    // copy matches the dialog kind chosen above: one file goes to the chosen path, several go into
    // the chosen folder.
    auto finish = [files, completion = std::move(completion)](DialogAnswer answer) {
        if (answer.kind != DialogAnswer::Kind::chosen)
            return completion(false);
        runOffMainThread<bool>(
            [files, destination = answer.path] {
                return files.size() == 1 ? copyToFile(files.front(), destination) : copyIntoFolder(files, destination);
            },
            completion);
    };
    // A scripted answer skips every dialog and is posted to the main queue.
    if (auto scripted = takeScriptedAnswer()) {
        RunLoop::main().async([finish, answer = std::move(*scripted)] { finish(answer); });
        return;
    }
    dialogs_.run(request, [inApp = inApp_, request, finish](DialogAnswer answer) {
        // An unavailable desktop dialog passes the same request and finish to the in-app chooser
        // when one is set. Otherwise finish receives the answer and reports false for anything but
        // chosen.
        if (answer.kind == DialogAnswer::Kind::unavailable && inApp)
            return inApp(request, finish);
        finish(std::move(answer));
    });
}

void FakeShareSheet::share(std::vector<fs::path> files, Completion completion)
{
    shared.push_back(std::move(files));
    bool done = completes;
    if (auto scripted = takeScriptedAnswer())
        done = scripted->kind == DialogAnswer::Kind::chosen;
    RunLoop::main().async([completion = std::move(completion), done] { completion(done); });
}

} // namespace qm
