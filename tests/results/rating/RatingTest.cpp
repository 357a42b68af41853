/*
 * Drives the review pop-up through the fixture's host and simulated clock. It covers the
 * three-step card and how it moves between steps, the final choices that set didRate and stop any
 * later ask, the feedback form used when mail is missing or fails, and sharing the app's store
 * link. Each check follows a step() past the named durations, because presentations and card
 * animations only advance on that clock.
 */
#include "results/rating/RatingLayout.h"
#include "results/rating/RatingViewController.h"
#include "results/rating/UX.h"

#include "tests/results/ResultsFixture.h"

namespace qm::test {
namespace {

class RatingTest : public ResultsTest {
protected:
    // The pop-up as the review ask shows it, once its card is in.
    RatingViewController* askAndShow()
    {
        ux.askForReview(*host);
        // The wait covers the modal presentation and then the card's own show animation, so the
        // pop-up returned is fully in and not mid-animation.
        step(ViewController::kPresentDuration + RatingViewController::kShowDuration + 0.05);
        return popup();
    }
    // Null when nothing, or something other than the rating pop-up, is presented over the
    // navigation controller.
    RatingViewController* popup() const { return dynamic_cast<RatingViewController*>(nav->presentedViewController()); }

    // The step's texts and which stack shows.
    void expectStep(RatingViewController& rating, int step)
    {
        RatingLayout& layout = *rating.layout();
        // questions and subs are indexed by step, so step must be 0, 1 or 2, and exactly one
        // button stack is visible: the one matching the step.
        EXPECT_EQ(layout.question->text(), rating.questions[size_t(step)]);
        EXPECT_EQ(layout.subtitle->text(), rating.subs[size_t(step)]);
        EXPECT_EQ(layout.buttons1->isHidden(), step != 0);
        EXPECT_EQ(layout.buttons2->isHidden(), step != 1);
        EXPECT_EQ(layout.buttons3->isHidden(), step != 2);
        // A settled card is opaque and untransformed, so checking right after a transition catches
        // one that has not finished.
        EXPECT_EQ(layout.popupView->alpha(), 1);
        EXPECT_TRUE(layout.popupView->transform().isIdentity());
    }
    bool didRate() const { return keys::read(keys::didRate, defaults); }
};

TEST_F(RatingTest, EachAnswerHidesTheCardBrieflyAndBringsInItsStep)
{
    RatingViewController* rating = askAndShow();
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->view()->restorationIdentifier(), "ratingView");
    expectStep(*rating, 0);
    EXPECT_EQ(rating->layout()->question->text(), "Please rate your experience");

    // A pointer to member picks the button to tap, so one loop covers every face: sad and normal
    // lead to step 1, happy to step 2.
    struct Case {
        const std::shared_ptr<Button> RatingLayout::*control;
        int step;
    } cases[] = {{&RatingLayout::sadB, 1}, {&RatingLayout::normalB, 1}, {&RatingLayout::happyB, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Each case goes back to step 0 and waits out a full hide and show, so the tap starts from
        // a settled first step.
        rating->show(0);
        step(RatingViewController::kHideDuration + RatingViewController::kShowDuration + 0.05);
        RatingLayout& layout = *rating->layout();
        tap(*(layout.*c.control));
        // The card goes 30 points down and out over 0.05 s, with the old texts...
        EXPECT_EQ(layout.popupView->transform().ty, RatingViewController::kHiddenOffset);
        EXPECT_EQ(layout.popupView->alpha(), 0);
        EXPECT_EQ(layout.question->text(), rating->questions[0]);
        // ...then comes back with the new step's over 0.3 s.
        step(RatingViewController::kHideDuration + 0.001);
        EXPECT_EQ(layout.question->text(), rating->questions[size_t(c.step)]);
        EXPECT_LT(std::get<double>(*layout.popupView->layer().presentationValue("opacity")), 0.1);
        step(RatingViewController::kShowDuration);
        expectStep(*rating, c.step);
    }
    EXPECT_FALSE(didRate()) << "moving between steps is no answer";
}

TEST_F(RatingTest, EveryFinalChoiceEndsTheAskingForGood)
{
    struct Case {
        const char* name;
        int step;
        // A function rather than a member pointer, because the button must come from the layout of
        // the pop-up opened in that iteration.
        std::function<std::shared_ptr<View>(RatingLayout&)> control;
    } cases[] = {
        {"dismiss on step 0", 0, [](RatingLayout& l) { return l.dismissB; }},
        {"dismiss on step 2", 2, [](RatingLayout& l) { return l.dismissB; }},
        {"rate", 2, [](RatingLayout& l) { return l.rateB; }},
        {"write", 1, [](RatingLayout& l) { return l.emailB; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing didRate lets each case ask again; otherwise the first case's answer would keep
        // every later pop-up from showing.
        ASSERT_TRUE(defaults.remove("didRate").ok());
        RatingViewController* rating = askAndShow();
        ASSERT_NE(rating, nullptr);
        rating->show(c.step);
        step(RatingViewController::kHideDuration + RatingViewController::kShowDuration + 0.05);
        tap(*c.control(*rating->layout()));
        step(ViewController::kDismissDuration + 0.05);
        EXPECT_TRUE(didRate());
        EXPECT_EQ(popup(), nullptr);
        // Asked again, nothing shows.
        ux.askForReview(*host);
        step(ViewController::kPresentDuration + 0.05);
        EXPECT_EQ(popup(), nullptr);
    }
    // These counts are over all four cases: only rate opens a review and only write composes a
    // mail, to the feedback address, with a fixed subject and an empty body.
    EXPECT_EQ(fakes.urlOpener->reviewRequests, 1) << "rate opens the store's review";
    ASSERT_EQ(fakes.mailComposer->composed.size(), 1u) << "write opens the feedback mail";
    EXPECT_EQ(fakes.mailComposer->composed[0].recipient, kFeedbackMail);
    EXPECT_EQ(fakes.mailComposer->composed[0].subject, "Quillmere Feedback");
    EXPECT_EQ(fakes.mailComposer->composed[0].body, "");
}

// Without a mail program the form's text must still go somewhere, and only then thank.
TEST_F(RatingTest, TheFeedbackFormHandsItsTextOnOrSaysNothingWentAnywhere)
{
    fakes.mailComposer->available = false;
    ux.writeFeedback(*host);
    step(ViewController::kPresentDuration + 0.05);
    AlertController* form = shownAlert();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "Write a Feedback");
    ASSERT_EQ(form->textFields().size(), 1u);
    EXPECT_EQ(actionTitles(*form), (std::vector<std::string>{"Cancel", "Send"}));

    // Nothing typed: the form comes back, no thanks.
    ASSERT_TRUE(choose("Send"));
    step(ViewController::kPresentDuration + 0.05);
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), "Write a Feedback");
    EXPECT_FALSE(fakes.pasteboard->string());

    // The surrounding spaces are trimmed before the text reaches the pasteboard.
    shownAlert()->textFields().front()->setText("  The again button forgets my style.  ");
    ASSERT_TRUE(choose("Send"));
    step(ViewController::kPresentDuration + 0.05);
    EXPECT_EQ(fakes.pasteboard->string(), "The again button forgets my style.");
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), "Thank you!");
    EXPECT_NE(shownAlert()->message().find(kFeedbackMail), std::string::npos) << shownAlert()->message();
    // No mail was composed, so the pasteboard is the only place the text went.
    EXPECT_TRUE(fakes.mailComposer->composed.empty());
}

TEST_F(RatingTest, AMailProgramThatWillNotOpenFallsBackToTheFormWhoseTextGoesIntoAMail)
{
    // The composer says it can send, but showing it fails; then it works for the form.
    struct FlakyMail : MailComposer {
        int calls = 0;
        std::vector<std::string> bodies;
        bool canSendMail() const override { return true; }
        using MailComposer::compose;
        void compose(const std::string&, const std::string&, const std::string& body, Completion completion) override
        {
            bodies.push_back(body);
            // The first compose fails and every later one succeeds, each reported later on the
            // main run loop, so the test must step before the form shows.
            bool ok = ++calls > 1;
            RunLoop::main().async([completion, ok] { completion(ok ? success() : Status::failure("no window")); });
        }
    };
    auto mail = std::make_shared<FlakyMail>();
    SystemServices::shared().setMailComposer(mail);
    ux.writeFeedback(*host);
    step(ViewController::kPresentDuration + 0.05);
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), "Write a Feedback");
    shownAlert()->textFields().front()->setText("Lovely app");
    ASSERT_TRUE(choose("Send"));
    step(ViewController::kPresentDuration + 0.05);
    // The empty first body is the direct mail attempt; the second carries the form's text, once
    // composing works.
    EXPECT_EQ(mail->bodies, (std::vector<std::string>{"", "Lovely app"}));
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), "Thank you!");
    EXPECT_FALSE(fakes.pasteboard->string()) << "the mail took it";
}

TEST_F(RatingTest, SharingTheAppCopiesTheStorePage)
{
    ux.shareApp(*host, nullptr);
    EXPECT_EQ(fakes.pasteboard->string(), kStoreUrl);
    EXPECT_EQ(toasts(*host->view()), std::vector<std::string>{"Copied to clipboard!"});

    // A UX built without a store URL copies nothing; the pasteboard is cleared first so a leftover
    // string cannot pass the check.
    UX unset(defaults, SystemServices::shared(), kFeedbackMail, std::nullopt);
    fakes.pasteboard->clear();
    unset.shareApp(*host, nullptr);
    EXPECT_FALSE(fakes.pasteboard->string());
}

} // namespace
} // namespace qm::test
