/*
 * Builds the rating pop-up's view tree in the constructor and positions it by hand in
 * layoutSubviews. The three button rows all sit in the same slot of the card, and the controller
 * hides all but one. popupView is placed by bounds and centre rather than by frame, so the slide
 * transform the controller applies does not disturb the layout. popupShadow is a separate sibling
 * behind the card so that it can cast a shadow while the card keeps its border and rounded
 * corners.
 */
#include "results/rating/RatingLayout.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {
namespace {

// One mood button. The emoji is its title, and the identifier lets it be found by name.
std::shared_ptr<Button> face(const char* emoji, const char* identifier)
{
    auto button = std::make_shared<Button>();
    button->setTitle(emoji);
    button->setFont(FontTable::shared().system(30));
    button->setBackgroundColor(paletteColor("Block 2"));
    // The radius is half of the 64-point side, so the square button is drawn as a circle.
    button->layer().setCornerRadius(RatingLayout::kFaceSide / 2);
    button->setRestorationIdentifier(identifier);
    return button;
}

// An equal-width horizontal row; with a single view, that view fills the whole row.
std::shared_ptr<StackView> row(std::vector<std::shared_ptr<View>> views, double spacing)
{
    auto stack = std::make_shared<StackView>();
    stack->setAxis(StackView::Axis::Horizontal);
    stack->setDistribution(StackView::Distribution::FillEqually);
    stack->setSpacing(spacing);
    for (auto& v : views)
        stack->addArrangedSubview(std::move(v));
    return stack;
}

} // namespace

RatingLayout::RatingLayout()
    : blurView(std::make_shared<BlurView>(BlurStyle::Regular)),
      blurMask(std::make_shared<View>()),
      gradient(std::make_shared<GradientLayer>()),
      popupShadow(std::make_shared<View>()),
      popupView(std::make_shared<View>()),
      question(std::make_shared<Label>()),
      subtitle(std::make_shared<Label>()),
      sadB(face("\xF0\x9F\x98\x9E", "sadB")),      // disappointed face
      normalB(face("\xF0\x9F\x98\x90", "normalB")), // neutral face
      happyB(face("\xF0\x9F\x98\x8A", "happyB")),   // smiling face
      emailB(std::make_shared<PrimaryPill>("Write to us")),
      rateB(std::make_shared<PrimaryPill>("Rate Quillmere")),
      dismissB(std::make_shared<Button>()),
      buttons1(row({sadB, normalB, happyB}, 16)),
      buttons2(row({emailB}, 0)),
      buttons3(row({rateB}, 0))
{
    setRestorationIdentifier("ratingView");
    emailB->setRestorationIdentifier("emailB");
    rateB->setRestorationIdentifier("rateB");
    dismissB->setRestorationIdentifier("dismissB");

    blurMask->setBackgroundColor(Color::clear());
    // Clear at 0 fading to white at 0.3, and white below that; as a mask, this hides the blur
    // along the top edge and shows it fully below 30 % of the height.
    gradient->setColors({Color::clear(), Color::white()});
    gradient->setLocations({0, 0.3});
    blurMask->layer().addSublayer(gradient);
    blurView->setMaskView(blurMask);

    popupShadow->setBackgroundColor(paletteColor("Block"));
    popupShadow->layer().setCornerRadius(16);
    popupShadow->layer().setContinuousCorners(true);
    popupShadow->layer().setShadowColor(Color::black());
    popupShadow->layer().setShadowOpacity(0.5);
    popupShadow->layer().setShadowRadius(24);
    popupShadow->layer().setShadowOffset({0, 8});
    popupView->setBackgroundColor(paletteColor("Block"));
    popupView->layer().setCornerRadius(16);
    popupView->layer().setContinuousCorners(true);
    popupView->layer().setBorderWidth(1);
    popupView->layer().setBorderColor(paletteColor("Stroke"));

    question->setFont(FontTable::shared().font("Gelion-SemiBold", 20));
    question->setTextColor(paletteColor("White"));
    question->setTextAlignment(TextAlignment::Center);
    question->setNumberOfLines(2);
    subtitle->setFont(FontTable::shared().font("Gelion Regular", 13));
    subtitle->setTextColor(paletteColor("Gray70"));
    subtitle->setTextAlignment(TextAlignment::Center);
    subtitle->setNumberOfLines(2);
    dismissB->setTitle("Not now");
    dismissB->setFont(FontTable::shared().font("Gelion-Medium", 15));
    dismissB->setTitleColor(paletteColor("Gray70"));

    addSubview(blurView);
    addSubview(popupShadow);
    addSubview(popupView);
    // The labels, all three button rows and the dismiss button live inside the card, so they move
    // and fade with it.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{question, subtitle, buttons1, buttons2, buttons3,
                                                                      dismissB})
        popupView->addSubview(v);
}

void RatingLayout::layoutSubviews()
{
    const Rect b = bounds();
    blurView->setFrame(b);
    blurMask->setFrame(blurView->bounds());
    gradient->setFrame(blurMask->bounds());

    // The card keeps 24 points clear on each side up to 320 points wide. For bounds 375 wide,
    // min(320, 327) = 320, so inner is 320 - 48 = 272.
    double width = std::min(kCardMaxWidth, b.width() - 2 * 24);
    double inner = width - 2 * kPadding;
    double y = kPadding;
    // The labels wrap to the inner width; a zero height asks for their natural height.
    double qh = question->sizeThatFits({inner, 0}).height;
    question->setFrame({kPadding, y, inner, qh});
    y += qh + 6;
    double sh = subtitle->sizeThatFits({inner, 0}).height;
    subtitle->setFrame({kPadding, y, inner, sh});
    y += sh + 20;
    // Three 64-point faces plus two 16-point gaps make 224. Inside a 272-point inner width, the
    // row is centred 24 points in, at x = 48.
    double faces = std::min(inner, 3 * kFaceSide + 2 * 16);
    buttons1->setFrame({kPadding + (inner - faces) / 2, y, faces, kFaceSide});
    // The pills are vertically centred on the face row, so each step's controls occupy the same
    // band.
    buttons2->setFrame({kPadding, y + (kFaceSide - PrimaryPill::kHeight) / 2, inner, PrimaryPill::kHeight});
    // buttons3 shares buttons2's frame; only one of the three rows is visible at a time.
    buttons3->setFrame(buttons2->frame());
    y += kFaceSide + 12;
    dismissB->setFrame({kPadding, y, inner, 40});
    // y now holds the card's total height: the bottom padding is 24 - 8 = 16 below the 40-point
    // dismiss button.
    y += 40 + kPadding - 8;

    // The card is centred in the bounds, both horizontally and vertically.
    Rect card{b.midX() - width / 2, b.midY() - y / 2, width, y};
    // The card moves by its transform: place it by bounds and centre.
    popupView->setBounds({0, 0, card.width(), card.height()});
    popupView->setCenter(card.center());
    popupShadow->setFrame(card);
}

} // namespace qm
