#pragma once
// The screen on which the user changes a result's picture: removes objects by painting
// over them with the brush, upscales it or restores faces in it, with undo and redo over
// the results. Each tool sends the shown picture to the tool host and shows the answer in
// its place; "Done" hands the picture back to the result screen through the shared
// OpenImageValue and "edit.done".
//
// Tool requests are not cancelled and may overlap: each answer is applied when it arrives,
// and the loading overlay stays until the last one is in. Answers that arrive after the
// screen closed are dropped.

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PictureMetadata.h"
#include "platform/views/ImageView.h"
#include "platform/views/ViewController.h"
#include "results/edit/BrushFlow.h"
#include "service/StableDiffusion.h"
#include "ui/styled/TransparentView.h"
#include "ui/touch/UIScrollViewMultitouch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

class BlurView;
class Button;
class EditBrushValue;
class EditLayout;
class Label;
class Loader;
class Model;
class OpenEditValue;
class SliderView;
class SystemServices;

class Edit : public ViewController, public ScrollViewDelegate, public BrushFlowDelegate {
public:
    static constexpr double kMaxZoom = 5.0;
    static constexpr double kSpringDuration = 0.25;
    static constexpr double kToolSwitchDuration = 0.5;
    static constexpr double kLoaderSize = 20;
    static constexpr double kPictureCornerRadius = 8;
    static constexpr double kSliderOffset = 10;
    static constexpr double kSliderLength = 150;
    // The size preview's centre from the size button's top-right corner.
    static constexpr double kPreviewRight = 60, kPreviewAbove = 100;
    static Color brushColor() { return Color::rgb(1.0, 0.271, 0.227, 1.0); }

    // `app` gives the picture to edit and the brush settings (openEditValue), the edit list
    // and the result screen's OpenImageValue; `service` runs the tools; `loader` is the
    // app's loading overlay; `services` holds the clipboard.
    Edit(Model& app, StableDiffusion& service, std::shared_ptr<Loader> loader, SystemServices& services);
    ~Edit() override;

    // The picture to edit and the brush settings.
    const std::shared_ptr<OpenEditValue> model;

    // Views of the layout (weak; none before the view loads).
    View* gallery() const;
    Button* sizeB() const;
    View* enhanceB() const;
    Label* imageSizeText() const;
    Label* dataText() const;
    BlurView* undoB() const;
    BlurView* redoB() const;

    // Views made here.
    const std::shared_ptr<UIScrollViewMultitouch> scroll = std::make_shared<UIScrollViewMultitouch>();
    const std::shared_ptr<View> imageHandle = std::make_shared<View>();
    const std::shared_ptr<TransparentView> backEmpty = std::make_shared<TransparentView>();
    const std::shared_ptr<ImageView> imageView;
    const std::shared_ptr<BrushFlow> brushFlow = std::make_shared<BrushFlow>();
    const std::shared_ptr<View> sizePreview = std::make_shared<View>();

    // The picture on screen; none when there is nothing to edit.
    std::optional<Picture> shownPicture() const;
    // Tool requests sent and not yet answered.
    int pendingRequests() const { return pending_; }
    // The settings the picture was made with, which a copy carries (none: unknown); set by
    // the screen that opens this one.
    void setPictureMetadata(PictureMetadata metadata) { pictureMetadata_ = std::move(metadata); }

    // --- actions ---
    // The tool bar's choice: 1 the brush, 2 the enhance menu, anything else one-finger pan.
    void changeTool(int index);
    void sizeChange();
    void done();
    void close();
    void undo();
    void redo();
    // Copies the picture on screen with its settings, and says so.
    void copyPicture();
    // Makes the brush `steps` slider steps larger (negative: smaller), within its range; the
    // size button, an open slider and the next stroke follow.
    void stepBrushSize(int steps);

    // Ctrl+C copies, Ctrl+Z and Ctrl+Shift+Z undo and redo, [ and ] size the brush, Escape
    // closes an open menu or slider first, then the screen.
    bool performKeyCommand(const KeyChord& chord) override;
    // The enhance menu's entries.
    void upscale();
    void fixFace();

    // --- scroll view ---
    View* viewForZooming(ScrollView&) override { return imageHandle.get(); }
    void scrollViewDidZoom(ScrollView&) override { updateCrop(); }
    void scrollViewDidScroll(ScrollView&) override { updateCrop(); }

    // --- brush ---
    void brushDidBegin() override {}
    void brushDidMove(const PathRef&) override {}
    // Removes what the stroke covers.
    void brushDidFinish(const PathRef& maskPath) override;
    void brushDidCancel(const PathRef&) override {}

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    using Apply = std::function<void(Edit&, std::optional<Picture>)>;

    EditLayout* layout() const;
    // The brush's drawing surface covers the picture as shown.
    void updateCrop();
    // Undo and redo availability and the info labels.
    void refreshState();
    void show(const Picture& picture);
    void openEnhanceMenu();
    // Where the size preview circle goes for a brush of `size`.
    void placeSizePreview(double size);
    void sendFixFace(const Picture& picture);
    void presentFailure(const std::string& title, const std::string& message);
    // Shows the overlay for a new request and wraps its answer so that it reaches this
    // screen only while it is open.
    StableDiffusion::ToolCompletion startRequest(Apply apply);
    void showOverlay();
    void hideOverlay();
    static void fadeOut(const std::shared_ptr<Loader>& loader);

    Model& app_;
    StableDiffusion& service_;
    std::shared_ptr<Loader> loader_;
    SystemServices& services_;
    PictureMetadata pictureMetadata_;
    // The enhance menu and the size slider while open (they remove themselves).
    std::weak_ptr<View> enhanceMenu_;
    std::weak_ptr<SliderView> sizeSlider_;
    std::shared_ptr<EditBrushValue> brushValue_;
    std::weak_ptr<EditLayout> layout_;
    NotificationCenter::Token toolToken_;
    int pending_ = 0;
    // Counts the times the screen went away; an answer from an earlier showing is dropped.
    uint64_t session_ = 0;
    bool isOpen_ = false;
};

} // namespace qm
