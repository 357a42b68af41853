#pragma once
// The input picture page: choose a picture (through the system picture picker), which is
// stored with its shorter side at 600 points, remove it, and set how much of it the result
// keeps. Every change of the picture is announced ("discover.inputImage").

#include "compose/editing/InputPicture.h"
#include "compose/pages/DiscoverPopPage.h"
#include "compose/pages/DiscoverUploadLayout.h"
#include "service/DiscoverValue.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qm {

class PartialConvolution;
class SystemServices;

class DiscoverUpload : public DiscoverPopPage, public SliderGradientDelegate {
public:
    static constexpr double kShorterSide = kInputShorterSide;
    static constexpr double kFitDuration = 0.25;
    static constexpr std::string_view kUnreadableMessage = kNotAPictureMessage;

    // `model` is the shared composition state (Model.discover); the picker comes from
    // `services` when the user asks for it; `resizer` redraws the chosen picture.
    DiscoverUpload(std::shared_ptr<DiscoverValue> model, SystemServices& services, const PartialConvolution& resizer);
    ~DiscoverUpload() override;

    const std::shared_ptr<DiscoverValue> model;

    View* empty() const;
    View* uploaded() const;
    SliderGradient* slider() const;
    Label* strengthText() const;
    View* imagePreview() const;
    ImageView* imageView() const;

    // The size a picked picture is stored at: its shorter side 600, proportions kept.
    static Size storedSize(Size picked);
    // "50%" for 0.5: the value in percent, truncated.
    static std::string percentText(double value);

    // "Choose a picture", and a tap on the chosen picture: the picture picker.
    void upload();
    void pickAgain() { upload(); }
    // What the picker answered: a file, or nothing when the user cancelled.
    void didFinishPicking(std::optional<std::filesystem::path> file);
    // Stores `picture` (resized) as the input picture and shows it; a picture without a
    // size is not taken. Answers whether it was taken.
    bool setPicture(const Picture& picture);
    // "Remove": no input picture.
    void clear();
    // A picked picture that carried generation settings: offers to use them, as `apply` does.
    void offerCarriedSettings(const PictureSettings& carried);

    void sliderChanged(SliderGradient& slider) override;

protected:
    std::shared_ptr<DiscoverPopPageLayout> makeLayout() override;
    void viewDidLoad() override;

private:
    DiscoverUploadLayout* uploadLayout() const { return layout_.lock().get(); }
    // Shows `picture` in the frame, or the empty state for none.
    void show(const std::optional<Picture>& picture, bool animated);
    void showStrength(double strength);

    SystemServices& services_;
    const PartialConvolution& resizer_;
    std::weak_ptr<DiscoverUploadLayout> layout_;
    bool picking_ = false;
    // A picture taken elsewhere while the page is open (a paste, a drop) shows here too.
    NotificationCenter::Token inputToken_;
};

} // namespace qm
