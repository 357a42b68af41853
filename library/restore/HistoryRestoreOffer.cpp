#include "library/restore/HistoryRestoreOffer.h"

#include "library/store/HistoryRebuild.h"
#include "platform/foundation/Log.h"
#include "platform/views/AlertController.h"

namespace qm {
namespace {

// Over whatever start-up already shows (the onboarding on a first start).
void presentOnTop(ViewController& presenter, std::shared_ptr<ViewController> alert)
{
    ViewController* top = &presenter;
    while (ViewController* shown = top->presentedViewController())
        top = shown;
    top->present(std::move(alert), true);
}

} // namespace

std::shared_ptr<HistoryRestoreOffer> HistoryRestoreOffer::prepare(HistoryStore& store,
                                                                  const DiscoverValue::HistoryInfo& loaded)
{
    if (!loaded.empty())
        return nullptr;
    int count = HistoryRebuild(store).recoverableCount();
    if (count == 0)
        return nullptr;
    store.setKeepsUnreferencedFiles(true);
    return std::make_shared<HistoryRestoreOffer>(store, count);
}

void HistoryRestoreOffer::present(ViewController& presenter, DiscoverValue::HistoryInfo& history)
{
    const std::string title = count_ == 1 ? "Restore 1 picture to your history?"
                                          : "Restore " + std::to_string(count_) + " pictures to your history?";
    auto alert = AlertController::make(title, "Their settings were kept in the pictures.");
    // Declining keeps the files for a later start.
    alert->addAction("Not now", AlertAction::Style::Cancel);
    auto self = shared_from_this();
    std::weak_ptr<ViewController> weakPresenter = presenter.weak_from_this(); // for a failure's alert
    alert->addAction("Restore", AlertAction::Style::Default, [self, weakPresenter, &history](AlertAction&) {
        auto shown = weakPresenter.lock();
        self->restore(shown.get(), history);
    });
    presentOnTop(presenter, std::move(alert));
}

void HistoryRestoreOffer::restore(ViewController* presenter, DiscoverValue::HistoryInfo& history)
{
    auto report = HistoryRebuild(store_).run();
    if (!report) {
        logError("history restore failed: " + report.error().message);
        if (presenter) {
            auto failed = AlertController::make("Could not restore the history", report.error().message);
            failed->addAction("OK", AlertAction::Style::Cancel);
            presentOnTop(*presenter, std::move(failed));
        }
        return;
    }
    // Files stay for the rest of the run: the folder may still hold pictures without a
    // record, and the next start decides about them with a history in place.
    history.assign(store_.loadHistory());
}

} // namespace qm
