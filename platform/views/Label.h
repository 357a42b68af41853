#pragma once
// A view that shows one run of text: font, colour, alignment, a line limit, truncation,
// extra line spacing and optional shrinking of the font to fit the width.

#include "platform/layers/TextLayer.h"
#include "platform/views/View.h"

namespace qm {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font font);
    // An app font by its name in the fonts table (the system font when unknown).
    void setFont(std::string_view name, double size);
    Color textColor() const { return textLayer().foregroundColor(); }
    void setTextColor(Color c) { textLayer().setForegroundColor(c); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return breakMode_; }
    void setLineBreakMode(LineBreakMode m);
    double lineSpacing() const { return spacing_; }
    void setLineSpacing(double s);
    // Shrinks the font (down to minimumScaleFactor × size) until one line fits the width.
    bool adjustsFontSizeToFitWidth() const { return shrink_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumScaleFactor() const { return minScale_; }
    void setMinimumScaleFactor(double f);

    // The font size drawn now (smaller than font().size while shrunk).
    double effectiveFontSize() const { return textLayer().attributes().font.size; }
    // The size the text needs within `bounds` (width <= 0: unlimited), at the full font size.
    Size sizeThatFits(Size bounds) const;
    void sizeToFit();
    // Lines the text takes at the current width, within the line limit.
    int lineCount() const;
    // The lines as drawn at the current width and font size (a truncated one with "…").
    std::vector<std::string> visibleLines() const;

    std::string automationText() const override { return text_; }

protected:
    void layoutSubviews() override;

private:
    TextLayer& textLayer() const { return static_cast<TextLayer&>(layer()); }
    TextAttributes attributes(double size) const;
    void update();

    std::string text_;
    Font font_;
    TextAlignment alignment_ = TextAlignment::Natural;
    int lines_ = 1;
    LineBreakMode breakMode_ = LineBreakMode::TruncateTail;
    double spacing_ = 0;
    bool shrink_ = false;
    double minScale_ = 0;
};

} // namespace qm
