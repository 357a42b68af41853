/*
 * Keeps one instance per system service in a process-wide registry. Each getter builds the desktop
 * implementation only when its slot is empty, so a setter or installFakes called before first use
 * decides what every later caller gets. Getters hand out shared pointers, so a caller holding one
 * keeps that instance after a set, installFakes or reset.
 */
#include "platform/window/SystemServices.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"

namespace qm {

SystemServices& SystemServices::shared()
{
    // Allocated once and never deleted, so no destructor runs for it at exit.
    static SystemServices* services = new SystemServices(); // lives for the whole run
    return *services;
}

std::shared_ptr<Pasteboard> SystemServices::pasteboard()
{
    if (!pasteboard_)
        pasteboard_ = std::make_shared<MemoryPasteboard>();
    return pasteboard_;
}

std::shared_ptr<PicturePicker> SystemServices::picturePicker()
{
    if (!picker_)
        picker_ = std::make_shared<DesktopPicturePicker>();
    return picker_;
}

std::shared_ptr<PhotoLibrary> SystemServices::photoLibrary()
{
    if (!photos_)
        photos_ = std::make_shared<DesktopPhotoLibrary>(DesktopPhotoLibrary::defaultFolder());
    return photos_;
}

std::shared_ptr<ShareSheet> SystemServices::shareSheet()
{
    if (!share_)
        share_ = std::make_shared<DesktopShareSheet>();
    return share_;
}

std::shared_ptr<MailComposer> SystemServices::mailComposer()
{
    if (!mail_)
        mail_ = std::make_shared<DesktopMailComposer>();
    return mail_;
}

std::shared_ptr<UrlOpener> SystemServices::urlOpener()
{
    if (!urls_) {
        // A settings file that does not load leaves the store page unset; the app
        // reports that file's problem where it loads settings itself.
        auto settings = Settings::load();
        // Any failure to load settings leaves the store address empty.
        std::optional<std::string> store = settings.ok() ? settings->storeUrl() : std::nullopt;
        urls_ = std::make_shared<DesktopUrlOpener>(store, Paths().configDir());
    }
    return urls_;
}

FakeSystemServices SystemServices::installFakes()
{
    // Keeps each fake's concrete type, so the caller can steer and inspect it.
    FakeSystemServices fakes{std::make_shared<MemoryPasteboard>(),  std::make_shared<ScriptedPicturePicker>(),
                             std::make_shared<FakePhotoLibrary>(),  std::make_shared<FakeShareSheet>(),
                             std::make_shared<FakeMailComposer>(), std::make_shared<FakeUrlOpener>()};
    pasteboard_ = fakes.pasteboard;
    picker_ = fakes.picturePicker;
    photos_ = fakes.photoLibrary;
    share_ = fakes.shareSheet;
    mail_ = fakes.mailComposer;
    urls_ = fakes.urlOpener;
    return fakes;
}

// Assigns a default-constructed registry, emptying every slot at once.
void SystemServices::reset()
{
    *this = SystemServices();
}

} // namespace qm
