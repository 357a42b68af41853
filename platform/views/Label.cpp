/*
 * Keeps the label's text settings and pushes them into its text layer. Every setter ends in
 * update, which measures the text and, when shrinking is on, picks a smaller font size before
 * handing the text and attributes to the layer. sizeThatFits measures at the full font size, while
 * lineCount and visibleLines read the attributes the layer holds now.
 */
#include "platform/views/Label.h"

#include "platform/graphics/FontTable.h"

#include <algorithm>
#include <cmath>

namespace qm {

Label::Label() : View(std::make_shared<TextLayer>())
{
    font_ = FontTable::shared().system(17);
    update();
}

Label::Label(const Rect& frame) : Label() { setFrame(frame); }

void Label::setText(std::string text)
{
    text_ = std::move(text);
    update();
}

void Label::setFont(Font font)
{
    font_ = std::move(font);
    update();
}

void Label::setFont(std::string_view name, double size) { setFont(FontTable::shared().font(name, size)); }

void Label::setTextAlignment(TextAlignment a)
{
    alignment_ = a;
    update();
}

void Label::setNumberOfLines(int n)
{
    // Negative limits become 0, which means no line limit.
    lines_ = std::max(0, n);
    update();
}

void Label::setLineBreakMode(LineBreakMode m)
{
    breakMode_ = m;
    update();
}

void Label::setLineSpacing(double s)
{
    spacing_ = std::max(0.0, s);
    update();
}

void Label::setAdjustsFontSizeToFitWidth(bool on)
{
    shrink_ = on;
    update();
}

void Label::setMinimumScaleFactor(double f)
{
    minScale_ = std::clamp(f, 0.0, 1.0);
    update();
}

TextAttributes Label::attributes(double size) const
{
    TextAttributes a;
    a.font = font_;
    a.font.size = size;
    a.alignment = alignment_;
    a.lineSpacing = spacing_;
    a.maxLines = lines_;
    a.lineBreak = breakMode_;
    return a;
}

void Label::update()
{
    double size = font_.size;
    double width = bounds().width();
    if (shrink_ && width > 0 && !text_.empty()) {
        // Text width grows linearly with the size, so one measure gives the scale; a
        // second pass corrects for rounding and hinting.
        double lowest = std::max(1.0, font_.size * (minScale_ > 0 ? minScale_ : 0.01));
        for (int pass = 0; pass < 3; ++pass) {
            double w = Text::measure(text_, attributes(size), 0).width;
            if (w <= width)
                break;
            // The size is scaled by the width over the measured width and rounded down to a tenth.
            // Size 17 measuring 150 in a width of 100 gives 11.3. There are at most three passes.
            size = std::max(lowest, std::floor(size * width / w * 10) / 10);
            if (size <= lowest)
                break;
        }
    }
    textLayer().setText(text_);
    textLayer().setAttributes(attributes(size));
}

// Layout reruns update because the width the shrinking depends on may have changed.
void Label::layoutSubviews() { update(); }

Size Label::sizeThatFits(Size limit) const
{
    Size s = Text::measure(text_, attributes(font_.size), limit.width > 0 ? limit.width : 0);
    if (limit.height > 0)
        s.height = std::min(s.height, limit.height);
    return s;
}

void Label::sizeToFit()
{
    Size s = sizeThatFits({0, 0});
    Rect f = frame();
    setFrame({f.x(), f.y(), s.width, s.height});
}

int Label::lineCount() const
{
    if (text_.empty())
        return 0;
    TextAttributes a = textLayer().attributes();
    double one = Text::measure("X", a, 0).height;
    double all = Text::measure(text_, a, bounds().width() > 0 ? bounds().width() : 0).height;
    if (one <= 0)
        return 1;
    // Each further line adds its height plus the spacing.
    return std::max(1, int(std::lround((all + a.lineSpacing) / (one + a.lineSpacing))));
}

std::vector<std::string> Label::visibleLines() const
{
    return Text::lines(text_, textLayer().attributes(), bounds().width());
}

} // namespace qm
