/*
 * Exercises the discover settings value and the edit history: defaults, the request payload built
 * for each variant, the prompt suffix rule, info export, apply import, and undo/redo. Tests set
 * public fields directly, then read payload(), info() or the fields back. PromptWatcher observes
 * the default notification center to check when the prompt change is posted relative to the stored
 * values. Pictures come from solid(), and comparisons use isSameAs against the exact picture
 * passed in.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Graphemes.h"
#include "service/DiscoverValue.h"
#include "service/EditValue.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using Value = DiscoverValue::Value;

// Builds a w by h picture painted with one gray level; the gray argument lets a test make pictures
// that differ, as the edit history test does with 0.1 to 0.4.
Picture solid(double w, double h, double gray = 0.5)
{
    return Picture::draw(Size{w, h}, 1.0, [gray](cairo_t* cr) {
        cairo_set_source_rgb(cr, gray, gray, gray);
        cairo_paint(cr);
    });
}

// Counts "discover.prompt.change" and records the prompt seen at each post.
struct PromptWatcher {
    explicit PromptWatcher(const Value* value = nullptr)
        : token(NotificationCenter::defaultCenter().addObserver(std::string(PROMPT_CHANGE_NOTIFICATION),
                                                                [this, value](const Notification&) {
                                                                    // Reads the prompt from the watched value at the
                                                                    // moment of posting, so the recorded text shows
                                                                    // whether the new prompt was already stored; with no
                                                                    // value it records an empty string.
                                                                    seen.push_back(value ? value->prompt() : "");
                                                                    if (value)
                                                                        stepAtPost.push_back(value->step);
                                                                }))
    {
    }
    // One entry per post, in posting order.
    std::vector<std::string> seen;
    // Parallel to seen, filled only when a value is watched; the step recorded shows which other
    // fields had already changed when the post happened.
    std::vector<int64_t> stepAtPost;
    NotificationCenter::Token token;
};

// Pins both constants byte for byte, so any edit to either text fails here before it changes what
// the service sends.
TEST(Constants, AreTheExactTexts)
{
    const std::string_view suffix = " highly detailed, digital painting, trending on artstation, concept art, smooth, "
                                    "sharp focus, backlit, rim light, illustration, 5, 8 k";
    const std::string_view negative = "cropped, out of frame, watermark, bad artist, blur, blurry, text, b&w, bad art, "
                                      "poorly drawn, blurry, disfigured, deformed, extra limbs, ugly hands, extra fingers";
    EXPECT_EQ(PROMPT_SUFFIX, suffix);
    EXPECT_EQ(NEGATIVE_PROMPT, negative);
    // Their lengths in user-perceived characters, the unit the prompt rules count in.
    EXPECT_EQ(graphemeCount(PROMPT_SUFFIX), 134u);
    EXPECT_EQ(graphemeCount(NEGATIVE_PROMPT), 162u);
}

TEST(Value, StartsWithTheDefaults)
{
    Value v;
    EXPECT_FALSE(v.imageInput);
    EXPECT_EQ(v.prompt(), "");
    EXPECT_EQ(v.imageStrength, 0.5);
    EXPECT_EQ(v.promptStrength, 7);
    EXPECT_EQ(v.step, 35);
    EXPECT_GE(v.seedNumber, 0);
    EXPECT_LE(v.seedNumber, 1000000);
    EXPECT_EQ(v.sampling, "k_lms");
    // Both size lists hold the same five sizes in steps of 64, and index 4 selects 512; the seed
    // is only range-checked because it is drawn at random.
    for (const auto* list : {v.imageSize.first.get(), v.imageSize.second.get()}) {
        EXPECT_EQ(list->trueDatas, (std::vector<double>{256, 320, 384, 448, 512}));
        EXPECT_EQ(list->indexSelect, 4);
        EXPECT_EQ(list->defaultIndex, 4);
    }
    EXPECT_TRUE(v.isQuick);
    EXPECT_TRUE(v.isSeedAuto);
}

// The variant is chosen from isQuick first and the input picture second: quick wins even with a
// picture; otherwise a picture gives picture and no picture gives text. Every case sets the same
// non-default settings, so each expected dictionary shows which settings that variant actually
// sends.
TEST(Value, PayloadFollowsTheVariantTable)
{
    const double t = 1700000000.25;
    const std::string sent = "a red fox" + std::string(PROMPT_SUFFIX);
    const std::string negative(NEGATIVE_PROMPT);
    struct Case {
        const char* label;
        bool quick;
        bool input;
        Value::Variant variant;
        InfoDictionary expected;
    };
    // Quick replaces every setting with fixed ones (strength 0.9, scale 7.5, 30 steps, 512 by 512,
    // euler_a) and uses the seed argument 4242; text sends the stored 77 and omits strength;
    // picture omits width and height.
    const Case cases[] = {
        {"quick ignores the settings and the input picture", true, true, Value::Variant::quick,
         {{"prompt", sent}, {"negative_prompt", negative}, {"strength", 0.9}, {"scale", 7.5},
          {"num_inference_steps", int64_t(30)}, {"seed", int64_t(4242)}, {"width", int64_t(512)},
          {"height", int64_t(512)}, {"scheduler", std::string("euler_a")}, {"iat", t - 30}, {"exp", t + 60}}},
        {"text sends the settings and the selected size", false, false, Value::Variant::text,
         {{"prompt", sent}, {"negative_prompt", negative}, {"scale", int64_t(9)},
          {"num_inference_steps", int64_t(42)}, {"seed", int64_t(77)}, {"width", int64_t(384)},
          {"height", int64_t(320)}, {"scheduler", std::string("ddim")}, {"iat", t - 30}, {"exp", t + 60}}},
        {"picture sends the strength and leaves the size to the client", false, true, Value::Variant::picture,
         {{"prompt", sent}, {"negative_prompt", negative}, {"strength", 0.3}, {"scale", int64_t(9)},
          {"num_inference_steps", int64_t(42)}, {"seed", int64_t(77)}, {"scheduler", std::string("ddim")},
          {"iat", t - 30}, {"exp", t + 60}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Value v;
        v.setPrompt("a red fox");
        v.isQuick = c.quick;
        if (c.input)
            v.imageInput = solid(8, 8);
        v.imageStrength = 0.3;
        v.promptStrength = 9;
        v.step = 42;
        v.seedNumber = 77;
        v.sampling = "ddim";
        v.imageSize.first->indexSelect = 2;  // 384
        v.imageSize.second->indexSelect = 1; // 320
        EXPECT_EQ(v.variant(), c.variant);
        // payload(t, seed) stamps iat at t - 30 and exp at t + 60 in every variant.
        InfoDictionary p = v.payload(t, 4242);
        // The indented dump is printed on failure so the differing key is visible.
        EXPECT_EQ(p, c.expected) << p.indented().valueOr("?");
        // Building the payload changes nothing on the settings.
        EXPECT_EQ(v.seedNumber, 77);
        EXPECT_EQ(v.imageInput.has_value(), c.input);
    }
}

// A prompt shorter than 30 user-perceived characters gets PROMPT_SUFFIX appended; at 30 or more it
// is sent as typed. Counting bytes or code points would put the multi-code-point cases on the
// wrong side: 28 letters plus one cluster is 29 characters and is suffixed, while 29 plus one is
// 30 and is not.
TEST(Value, ShortPromptsGetTheSuffixCountedInUserPerceivedCharacters)
{
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // ZWJ family
    const std::string eAcute = "e\xCC\x81"; // e + combining acute
    struct Case {
        std::string prompt;
        bool suffixed;
    };
    const Case cases[] = {
        {"", true},
        {std::string(29, 'a'), true},
        {std::string(30, 'a'), false},
        {std::string(28, 'a') + family, true},  // 29 characters, many code points
        {std::string(29, 'a') + family, false}, // 30 characters
        {std::string(28, 'a') + eAcute, true},
        {std::string(29, 'a') + eAcute, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        std::string sent = Value::sentPrompt(c.prompt);
        EXPECT_EQ(sent, c.suffixed ? c.prompt + std::string(PROMPT_SUFFIX) : c.prompt);
    }
    // An empty prompt becomes the suffix alone.
    EXPECT_EQ(Value::sentPrompt(""), std::string(PROMPT_SUFFIX));
}

// Assigning the same text twice still posts twice, so duplicates are not filtered; each recorded
// prompt already holds the new text.
TEST(Value, PromptAssignmentPostsAfterStoring)
{
    Value v;
    PromptWatcher watcher(&v);
    v.setPrompt("first");
    v.setPrompt("first");
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"first", "first"}));
}

TEST(Value, InfoDescribesTheSelectedSettings)
{
    Value v;
    v.setPrompt("moon");
    v.imageInput = solid(4, 4);
    v.imageSize.first->indexSelect = 0;
    v.imageSize.second->indexSelect = 3;
    v.seedNumber = 5;
    // Here index 0 gives width 256 and index 3 gives height 448. Unlike payload, info has no
    // negative prompt, no suffix and no time stamps.
    auto [picture, info] = v.info();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isSameAs(*v.imageInput));
    InfoDictionary expected{{"prompt", std::string("moon")}, {"strength", 0.5},        {"scale", int64_t(7)},
                            {"num_inference_steps", int64_t(35)}, {"seed", int64_t(5)},
                            {"scheduler", std::string("k_lms")},  {"width", int64_t(256)}, {"height", int64_t(448)}};
    EXPECT_EQ(info, expected);
}

// Copies source's info into a fresh value and checks that info() then matches exactly, so apply
// reads back every key that info writes. When the prompt change posts, the watched step is still
// the target's old 1, not source's 50.
TEST(Value, ApplyRoundTripsInfoAndPostsBeforeTheOtherFieldsChange)
{
    Value source;
    source.setPrompt("a lighthouse at dusk");
    source.imageStrength = 0.8;
    source.promptStrength = 12;
    source.step = 50;
    source.seedNumber = 31337;
    source.sampling = "euler";
    source.imageSize.first->indexSelect = 2;
    source.imageSize.second->indexSelect = 1;
    Picture input = solid(5, 5);

    Value target;
    target.step = 1;
    PromptWatcher watcher(&target);
    // apply hands back the picture it was given.
    auto answered = target.apply(source.info().second, input);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(answered->isSameAs(input));
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"a lighthouse at dusk"}));
    EXPECT_EQ(watcher.stepAtPost, (std::vector<int64_t>{1})) << "posted after the other fields changed";
    EXPECT_EQ(target.info().second, source.info().second);
    ASSERT_TRUE(target.imageInput);
}

// Each missing or wrongly typed key falls back on its own: prompt to empty, scale to 7, steps to
// 20, scheduler to k_lms and seed to a fresh random draw. Strength and the size keep their current
// values.
TEST(Value, ApplyFallsBackKeyByKey)
{
    Value v;
    v.setPrompt("keep?");
    v.imageStrength = 0.25;
    v.promptStrength = 11;
    v.step = 99;
    v.seedNumber = 123;
    v.sampling = "ddim";
    v.imageSize.first->indexSelect = 1;
    v.imageSize.second->indexSelect = 1;
    v.imageInput = solid(3, 3);

    // Every key missing or of another kind: a whole "strength", real "scale", text "seed".
    InfoDictionary wrongKinds{{"prompt", int64_t(4)},       {"scale", 7.5},           {"num_inference_steps", 3.0},
                              {"seed", std::string("12")},  {"scheduler", 1.0},       {"strength", int64_t(1)},
                              {"width", 384.0},             {"height", int64_t(256)}};
    // With no picture, apply returns empty and clears imageInput.
    EXPECT_FALSE(v.apply(wrongKinds, std::nullopt));
    EXPECT_EQ(v.prompt(), "");
    EXPECT_EQ(v.promptStrength, 7);
    EXPECT_EQ(v.step, 20) << "not the settings default 35";
    EXPECT_EQ(v.sampling, "k_lms");
    EXPECT_EQ(v.imageStrength, 0.25) << "a missing strength keeps its value";
    EXPECT_EQ(v.imageSize.first->indexSelect, 1) << "a real width leaves the size alone";
    EXPECT_EQ(v.imageSize.second->indexSelect, 1);
    EXPECT_FALSE(v.imageInput) << "no picture clears the input";
    EXPECT_GE(v.seedNumber, 0);
    EXPECT_LE(v.seedNumber, 1000000);

    // The seed is a fresh draw each time it is missing; two draws agreeing on 1000001
    // values three times over is not going to happen.
    std::vector<int64_t> seeds;
    for (int i = 0; i < 3; ++i) {
        // An empty dictionary leaves every key missing, so each call draws a new seed.
        v.apply({}, std::nullopt);
        seeds.push_back(v.seedNumber);
    }
    EXPECT_FALSE(seeds[0] == seeds[1] && seeds[1] == seeds[2]);
}

// Width and height are looked up in their lists together. If either value is absent, neither
// selection moves, so a 384 by 500 request leaves both at 0.
TEST(Value, ApplySizeNeedsBothEntries)
{
    struct Case {
        int64_t width, height;
        int expectW, expectH;
    };
    const Case cases[] = {
        {384, 320, 2, 1},
        {384, 500, 0, 0}, // no such height: neither selection moves
        {300, 256, 0, 0}, // no such width
        {512, 512, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Value v;
        v.imageSize.first->indexSelect = 0;
        v.imageSize.second->indexSelect = 0;
        v.apply({{"width", c.width}, {"height", c.height}}, std::nullopt);
        EXPECT_EQ(v.imageSize.first->indexSelect, c.expectW);
        EXPECT_EQ(v.imageSize.second->indexSelect, c.expectH);
    }
}

// A quick payload fed back in: its real scale 7.5 is not an integer, so promptStrength falls back
// to 7 instead of keeping 15. The real strength 0.9, the integer steps, seed 1 and the scheduler
// are taken.
TEST(Value, ApplyingAQuickResultTakesTheRealStrengthButNotTheRealScale)
{
    Value quick;
    quick.setPrompt("x");
    InfoDictionary payload = quick.payload(10, 1);
    Value v;
    v.promptStrength = 15;
    v.apply(payload, std::nullopt);
    EXPECT_EQ(v.promptStrength, 7);
    EXPECT_EQ(v.imageStrength, 0.9);
    EXPECT_EQ(v.step, 30);
    EXPECT_EQ(v.seedNumber, 1);
    EXPECT_EQ(v.sampling, "euler_a");
}

// Undone entries stay in imagesEdit flagged isUndo, and adding an edit keeps them. undoCount
// counts live entries and redoCount undone ones; currentEdit is the newest live entry. Trace:
// after a, b and c and two undos, b and c are undone and a shows; adding d gives four entries, two
// live and two undone.
TEST(EditValue, UndoRedoScenario)
{
    EditValue edits;
    EXPECT_FALSE(edits.currentEdit());
    edits.undoEdit(); // nothing live: no change
    edits.redoEdit(); // nothing undone: no change
    EXPECT_EQ(edits.undoCount(), 0);
    EXPECT_EQ(edits.redoCount(), 0);

    Picture a = solid(2, 2, 0.1), b = solid(2, 2, 0.2), c = solid(2, 2, 0.3), d = solid(2, 2, 0.4);
    edits.addEdit(a);
    edits.addEdit(b);
    edits.addEdit(c);
    edits.undoEdit();
    edits.undoEdit();
    ASSERT_TRUE(edits.currentEdit());
    EXPECT_TRUE(edits.currentEdit()->isSameAs(a));
    edits.addEdit(d);
    EXPECT_EQ(edits.imagesEdit.size(), 4u);
    EXPECT_EQ(edits.undoCount(), 2);
    EXPECT_EQ(edits.redoCount(), 2);
    EXPECT_TRUE(edits.currentEdit()->isSameAs(d));

    // Redo revives the oldest undone entry (b): the counts move, the picture shown does not.
    edits.redoEdit();
    EXPECT_FALSE(edits.imagesEdit[1].isUndo);
    EXPECT_TRUE(edits.imagesEdit[2].isUndo);
    EXPECT_EQ(edits.undoCount(), 3);
    EXPECT_EQ(edits.redoCount(), 1);
    EXPECT_TRUE(edits.currentEdit()->isSameAs(d));

    // Undo takes the newest live entry.
    edits.undoEdit();
    EXPECT_TRUE(edits.imagesEdit[3].isUndo);
    EXPECT_TRUE(edits.currentEdit()->isSameAs(b));
    edits.undoEdit();
    edits.undoEdit();
    EXPECT_FALSE(edits.currentEdit());
    EXPECT_EQ(edits.redoCount(), 4);
}

} // namespace
} // namespace qm
