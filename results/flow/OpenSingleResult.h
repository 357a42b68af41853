#pragma once
// The result screen: runs a generation when it is first shown (a flicker of prepared frames
// while waiting, then the picture un-blurring into focus), turns the answer into the picture
// or an error alert with retry, and offers the follow-ups: edit, adjust the settings, run
// again, keep in the history, save, close. Also shows a history picture with its settings.

#include "platform/foundation/InfoDictionary.h"
#include "platform/foundation/NotificationCenter.h"
#include "results/viewer/Opener.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class Artwork;
class HistoryStore;
class OpenSingleResultLayout;
class StableDiffusion;

class OpenSingleResult : public Opener {
public:
    // Starting radius of the un-blur; it drops by BLUR / 15 every step.
    static constexpr double BLUR = 30.0;
    // Seconds before the cancel button fades in during a generation.
    static constexpr double CANCEL_DELAY = 5.0;
    static constexpr double kFlickerInterval = 0.1;
    static constexpr double kUnblurInterval = 0.01;
    static constexpr int kFlickerFrames = 15;
    static constexpr double kGeneratingScale = 0.8;
    static constexpr double kSettleDuration = 1.5;
    static constexpr double kCancelFade = 0.25;
    // Text shown when a kept picture could not be written to disk.
    static constexpr const char* kHistorySaveFailed = "Could not save to history";

    OpenSingleResult(ViewerContext context, StableDiffusion& client, HistoryStore& history, Artwork& artwork);
    ~OpenSingleResult() override;

    // Set by the opener before the screen shows.
    bool isOnboarding = false; // no cancel button; closing ends the onboarding
    bool isHistory = false;    // shows a history picture instead of generating
    bool isAgain = false;      // started by again: errors offer Cancel instead of leaving

    OpenSingleResultLayout* resultLayout() const;
    // The placeholder must stop at its next step.
    bool isFlickerOff() const { return isFlickerOff_; }
    // The generation has been started.
    bool didStartGeneration() const { return didStart_; }
    // The parameters of the picture shown (the generation's, or the history record's).
    const InfoDictionary& datas() const { return datas_; }
    // The id a fresh generation's picture gets: its start time in seconds since 1970.
    const std::string& generationStamp() const { return stamp_; }
    const std::vector<Picture>& flickerImages() const { return flickerImages_; }
    const std::vector<Picture>& flickerImagesBG() const { return flickerImagesBG_; }
    ImageView& backImageView() const { return *backImageView_; }

    // --- actions ---
    void editImage(View& sender);
    void adjust(View& sender);
    void again(View& sender);
    void doneHistory();
    void close() override;
    void cancel();
    void finishOnboarding();
    // A history picture gives way to the record next to it in the history grid (`newer`:
    // the card before it), shown as if opened from that card; nothing at either end.
    void showNeighbour(bool newer);

    // Besides the viewer's shortcuts: Left and Right step through the history.
    bool performKeyCommand(const KeyChord& chord) override;

    // --- the flow ---
    void retry();
    void leaveAfterError();
    void rerun(bool again);
    void applyGenerate();
    void editDone();
    // Puts the shown picture into the history under the current id; answers whether the
    // history reached the disk.
    Status saveToHistory();
    void finish();
    // Shows the picture blurred by BLUR and sharpens it step by step, as after an answer.
    void startUnblur();

protected:
    std::shared_ptr<OpenerLayout> makeLayout() override;
    void viewDidLoad() override;
    void prepareGeometry() override;
    void viewDidAppear(bool animated) override;
    void afterSuccessfulSave() override;
    // The settings of the picture shown: those it was generated or kept with.
    PictureMetadata shownPictureMetadata() const override;
    bool isGenerating() const override;
    // While generating, Escape is the cancel button (once it shows).
    void closeByKey() override;

private:
    void startGeneration();
    void answer(std::optional<Picture> picture, int status);
    void showErrorAlert(int status);
    void cancelAfterError();
    void applyRecorded();
    void flicker(size_t index);
    // Step `step` of the un-blur, at `radius`.
    void unblur(double radius, int step);
    // What the un-blur shows for `radius`: the picture blurred at the size it is shown.
    std::optional<Picture> blurredFrame(double radius);
    void layoutBySize();
    void restoreHistorySettings();
    void openAdvanced();
    // The live settings' prompt becomes the prompt shown; a new seed first when asked for.
    void takeShownPromptForNextRun();
    std::weak_ptr<OpenSingleResult> weakSelf();

    StableDiffusion& client_;
    HistoryStore& history_;
    Artwork& artwork_;
    std::shared_ptr<ImageView> backImageView_;
    std::vector<Picture> flickerImages_;
    std::vector<Picture> flickerImagesBG_;
    InfoDictionary datas_;
    InfoDictionary recorded_;
    std::string stamp_;
    bool isFlickerOff_ = false;
    bool didStart_ = false;
    // Bumped when a running generation is given up, so its late answer finds it stale.
    uint64_t generation_ = 0;
    // The picture the un-blur runs on, scaled down to the size it is shown at.
    Picture unblurSource_;
    double unblurStart_ = 0;
    NotificationCenter::Token editDoneToken_;
    NotificationCenter::Token applyGenerateToken_;
};

} // namespace qm
