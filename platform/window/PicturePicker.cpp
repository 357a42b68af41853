/*
 * Serves picks from the scripted queue first, oldest first, and calls the subclass's present only
 * when the queue is empty. Scripted answers are posted to the main queue. The desktop picker maps
 * dialog answers and uses the in-app picker only when no dialog could be shown.
 */
#include "platform/window/PicturePicker.h"

#include "platform/foundation/RunLoop.h"

#include <memory>

namespace qm {

void PicturePicker::pick(Completion completion)
{
    if (!scripted_.empty()) {
        auto answer = std::move(scripted_.front());
        scripted_.pop_front();
        // An empty answer in the script reports a cancel.
        RunLoop::main().async([completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
        return;
    }
    present(std::move(completion));
}

void PicturePicker::enqueueScriptedAnswer(std::optional<std::filesystem::path> answer)
{
    scripted_.push_back(std::move(answer));
}

void ScriptedPicturePicker::present(Completion completion)
{
    // Counts real presentations, which a pick reaches only once the script is empty.
    ++presented_;
    RunLoop::main().async([completion = std::move(completion)] { completion(std::nullopt); });
}

DesktopPicturePicker::DesktopPicturePicker(EnvLookup env) : dialogs_(std::move(env)) {}

void DesktopPicturePicker::present(Completion completion)
{
    DialogRequest request{DialogKind::openPicture, "Choose a Picture", {}};
    // Captured by value: the picker may be replaced or gone before the dialog answers.
    dialogs_.run(std::move(request), [inApp = inApp_, completion = std::move(completion)](DialogAnswer answer) {
        switch (answer.kind) {
        case DialogAnswer::Kind::chosen: return completion(answer.path);
        case DialogAnswer::Kind::cancelled: return completion(std::nullopt);
        // Only "unavailable" falls through: a user who cancels the desktop dialog is not shown the
        // in-app picker.
        case DialogAnswer::Kind::unavailable:
            if (inApp)
                return inApp(completion);
            return completion(std::nullopt);
        }
    });
}

} // namespace qm
