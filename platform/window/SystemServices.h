#pragma once
// The app's one registry of system services (clipboard, picture picker, photo library,
// share sheet, mail, opening addresses). Each is created on first use with its desktop
// implementation (the clipboard starts in memory until a window back end installs its
// own); tests and the automation driver install fakes. Main thread only.

#include "platform/window/MailComposer.h"
#include "platform/window/Pasteboard.h"
#include "platform/window/PhotoLibrary.h"
#include "platform/window/PicturePicker.h"
#include "platform/window/ShareSheet.h"
#include "platform/window/UrlOpener.h"

#include <memory>

namespace qm {

// The fakes installFakes() put in place, for the caller to steer and inspect.
struct FakeSystemServices {
    std::shared_ptr<MemoryPasteboard> pasteboard;
    std::shared_ptr<ScriptedPicturePicker> picturePicker;
    std::shared_ptr<FakePhotoLibrary> photoLibrary;
    std::shared_ptr<FakeShareSheet> shareSheet;
    std::shared_ptr<FakeMailComposer> mailComposer;
    std::shared_ptr<FakeUrlOpener> urlOpener;
};

class SystemServices {
public:
    static SystemServices& shared();

    std::shared_ptr<Pasteboard> pasteboard();
    std::shared_ptr<PicturePicker> picturePicker();
    std::shared_ptr<PhotoLibrary> photoLibrary();
    std::shared_ptr<ShareSheet> shareSheet();
    std::shared_ptr<MailComposer> mailComposer();
    std::shared_ptr<UrlOpener> urlOpener();

    void setPasteboard(std::shared_ptr<Pasteboard> service) { pasteboard_ = std::move(service); }
    void setPicturePicker(std::shared_ptr<PicturePicker> service) { picker_ = std::move(service); }
    void setPhotoLibrary(std::shared_ptr<PhotoLibrary> service) { photos_ = std::move(service); }
    void setShareSheet(std::shared_ptr<ShareSheet> service) { share_ = std::move(service); }
    void setMailComposer(std::shared_ptr<MailComposer> service) { mail_ = std::move(service); }
    void setUrlOpener(std::shared_ptr<UrlOpener> service) { urls_ = std::move(service); }

    // Replaces every service with a fresh fake.
    FakeSystemServices installFakes();
    // Forgets every service; the next use creates the defaults again.
    void reset();

private:
    SystemServices() = default;

    std::shared_ptr<Pasteboard> pasteboard_;
    std::shared_ptr<PicturePicker> picker_;
    std::shared_ptr<PhotoLibrary> photos_;
    std::shared_ptr<ShareSheet> share_;
    std::shared_ptr<MailComposer> mail_;
    std::shared_ptr<UrlOpener> urls_;
};

} // namespace qm
