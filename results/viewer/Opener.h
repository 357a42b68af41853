#pragma once
// The full-screen viewer of one picture: its size, encoded size and prompt, zoom, copying the
// prompt, saving to the photo library or elsewhere, and the fly-in and fly-back between the
// picture and the place it was opened from. It shows what the shared OpenImageValue holds;
// the sample viewer and the result screen derive from it.

#include "platform/graphics/PictureMetadata.h"
#include "platform/views/AlertAction.h"
#include "platform/views/ImageView.h"
#include "platform/views/ViewController.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class AlertController;
class Model;
class OpenImageValue;
class OpenerLayout;
class ScrollView;
class SystemServices;
class UX;
class UIScrollViewPointOut;

// The shared objects a viewer works with.
struct ViewerContext {
    Model& model;
    SystemServices& services;
    UX& ux;
    // Where the temporary files of a save are written (the app folder).
    std::filesystem::path appFolder;
    // Saved and shared copies without the settings they were made with.
    bool stripMetadata = false;
};

class Opener : public ViewController {
public:
    static constexpr double kMaximumZoom = 5.0;
    static constexpr double kPictureCornerRadius = 8;
    static constexpr double kFlyDuration = 0.7;
    static constexpr double kFadeDuration = 0.5;
    static constexpr double kDismissDelay = 0.5;

    explicit Opener(ViewerContext context);
    ~Opener() override;

    // The layout's views (none before the view loads) and the views made in code.
    OpenerLayout* layout() const { return layout_.lock().get(); }
    ScrollView& scroll() const;
    ImageView& imageView() const { return *imageView_; }
    ImageView& previousImage() const { return *previousImage_; }
    // The shared value as it was when this screen was created.
    const std::shared_ptr<OpenImageValue>& model() const { return model_; }
    // The OpenImageValue the app model holds now (replaced whenever a viewer closes).
    OpenImageValue& currentOpenImage() const { return current(); }
    // The opening animation has run.
    bool didLoad() const { return didLoad_; }

    // --- actions ---
    // Closes with the fly-back.
    virtual void close();
    // The save flow: the "Save Image" choice, then the library or the save dialog.
    void save();
    // Copies the prompt and says so.
    void copyProm2();
    // Copies the picture shown, with the settings it was made with, and says so; nothing
    // while there is no picture yet.
    void copyPicture();

    // Ctrl+C copies the picture, Ctrl+Shift+C the prompt, Escape closes; only while this is
    // the screen the user sees.
    bool performKeyCommand(const KeyChord& chord) override;

    // --- shared with the result screen ---
    void refreshInfo();
    void layoutPicture();
    void playCloseTransition();
    void showSaveResult(bool success);

    // Resets what the next viewer opens with (the shared OpenImageValue and the generation
    // settings' input picture and quick preset), then dismisses.
    void dismiss(bool animated, std::function<void()> completion = {}) override;

    // The files the last save prepared (they are removed once it is over).
    const std::vector<std::filesystem::path>& saveFiles() const { return saveFiles_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The root view; subclasses give their own.
    virtual std::shared_ptr<OpenerLayout> makeLayout();
    // Runs once, when the screen first has its final size and before it shows.
    virtual void prepareGeometry();
    // What "OK" after a successful save leads to.
    virtual void afterSuccessfulSave();
    // What copies and saved copies of the shown picture carry: the settings of the history
    // record it belongs to (none for a sample), unless the settings say to strip them.
    virtual PictureMetadata shownPictureMetadata() const;
    // The picture is still on its way: there is nothing to copy or close yet.
    virtual bool isGenerating() const { return false; }
    // What Escape does: the close button's action, while it can be pressed.
    virtual void closeByKey();

    ViewerContext& context() { return context_; }
    const ViewerContext& context() const { return context_; }
    Model& appModel() const { return context_.model; }
    // The OpenImageValue the model holds now (replaced whenever a viewer closes).
    OpenImageValue& current() const;
    // The first picture of the current OpenImageValue, when there is one.
    std::optional<Picture> firstSharedPicture() const;
    // The picture this screen shows once any placeholder is over.
    const Picture& shownPicture() const { return shownPicture_; }
    void setShownPicture(Picture picture) { shownPicture_ = std::move(picture); }

    // A rectangle of the root view in previewView's coordinates.
    Rect toPreview(const Rect& rect) const;
    // `model().frame`, where the picture flies from and back to, in previewView.
    Rect sourceRectInPreview() const;
    // Fits a picture of `size` into previewView and applies the frame to `views`.
    void fitInPreview(Size size, const std::vector<View*>& views);

    // A tap on the prompt: copies it.
    virtual void promptTapped(View& label);
    // The copy of the prompt with its toast.
    void copyPrompt(View* flashed);

    // Alerts of this screen come one after another: each is shown once the one before it
    // has gone. Their actions are added through addAlertAction.
    static std::shared_ptr<AlertController> makeAlert(std::string title, std::string message = {});
    void addAlertAction(AlertController& alert, std::string title, AlertAction::Style style,
                        std::function<void()> handler);
    void presentAlert(std::shared_ptr<AlertController> alert);

private:
    class ZoomDelegate;
    void presentNextAlert();
    void alertClosed();
    void saveToLibrary(uint64_t saveId);
    void saveElsewhere(uint64_t saveId);
    void showPermissionAlert();
    // Removes the temporary files of save `saveId` unless a later save has replaced them.
    void removeSaveFiles(uint64_t saveId);
    void saveResultClosed(bool success);

    ViewerContext context_;
    std::weak_ptr<OpenerLayout> layout_;
    std::shared_ptr<UIScrollViewPointOut> scroll_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<ImageView> previousImage_;
    std::shared_ptr<ZoomDelegate> zoomDelegate_;
    std::shared_ptr<OpenImageValue> model_;
    Picture shownPicture_;
    bool didLoad_ = false;
    bool didPrepare_ = false;

    std::deque<std::shared_ptr<AlertController>> pendingAlerts_;
    bool showingAlert_ = false;
    std::vector<std::filesystem::path> saveFiles_;
    uint64_t saveId_ = 0;
    // Library additions still to answer, and whether a success waits for its follow-up.
    int pendingLibraryAdds_ = 0;
    int pendingSaveResults_ = 0;
    bool successWaiting_ = false;
};

} // namespace qm
