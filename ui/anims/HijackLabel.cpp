/*
 * Builds a text view whose glyphs act as the mask of a gradient layer, so the characters show the
 * gradient's colours. Start and end points are kept in percent and handed to the layer scaled to 0
 * to 1. The constructor and setText both resize the view to the label's bounds and give the
 * gradient the same frame, leaving the origin where it was.
 */
#include "ui/anims/HijackLabel.h"

namespace qm {

namespace {
constexpr const char* kFontName = "VCROSDMono";
constexpr double kFontSize = 14;
} // namespace

HijackLabel::HijackLabel(Point origin) : View(Rect{origin, Size{}})
{
    label->setFont(kFontName, kFontSize);
    label->setTextColor(Color::rgb(1, 0, 0));
    layer().addSublayer(gradient);
    addSubview(label);
    setClipsToBounds(false);
    Rect own = frame();
    own.size = label->bounds().size;
    setFrame(own);
    gradient->setFrame(label->bounds());
    gradient->setColors(gradientColors_);
    gradient->setLocations({0, 1});
    // Percent becomes unit coordinates here: the default start {0, 25} reaches the layer as {0,
    // 0.25}.
    gradient->setStartPoint({startPoint_.x * 0.01, startPoint_.y * 0.01});
    gradient->setEndPoint({endPoint_.x * 0.01, endPoint_.y * 0.01});
    // The glyph's coverage decides where the gradient shows.
    setMaskView(label);
}

void HijackLabel::setStartPoint(Point percent)
{
    startPoint_ = percent;
    gradient->setStartPoint({percent.x * 0.01, percent.y * 0.01});
}

void HijackLabel::setEndPoint(Point percent)
{
    endPoint_ = percent;
    gradient->setEndPoint({percent.x * 0.01, percent.y * 0.01});
}

void HijackLabel::setGradientColors(std::vector<Color> colors)
{
    gradientColors_ = std::move(colors);
    gradient->setColors(gradientColors_);
}

void HijackLabel::setText(std::optional<std::string> text)
{
    text_ = std::move(text);
    label->setText(text_.value_or(""));
    // The label must be sized before its bounds are copied, or the view and gradient would keep
    // the previous text's size.
    label->sizeToFit();
    Rect own = frame();
    own.size = label->bounds().size;
    setFrame(own);
    gradient->setFrame(label->bounds());
}

} // namespace qm
