#pragma once
// Laying out and drawing a run of text with Pango: one font and colour, wrapped to a
// width, limited to a number of lines (cut as the line-break mode says), aligned, with
// extra line spacing.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace qm {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

// How text that needs more lines than it may have is cut: wrapped at words or characters
// with the extra lines left out, or its last line clipped at the edge or truncated with an
// ellipsis at the start, the end or the middle.
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct TextAttributes {
    Font font;
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Natural;
    double lineSpacing = 0;
    int maxLines = 1; // 0: as many as the text needs
    LineBreakMode lineBreak = LineBreakMode::TruncateTail;
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

class Text {
public:
    // Size the text takes when wrapped at `maxWidth` (no wrapping when <= 0).
    static Size measure(const std::string& text, const TextAttributes& attrs, double maxWidth = 0);
    // The lines shown when wrapped at `maxWidth` (no wrapping when <= 0), after the line
    // limit and truncation; a truncated line carries its "…".
    static std::vector<std::string> lines(const std::string& text, const TextAttributes& attrs, double maxWidth = 0);
    // Draws the text in `rect`, wrapped at its width and centred vertically, as a label does.
    static void draw(cairo_t* cr, const std::string& text, const TextAttributes& attrs, const Rect& rect);
};

} // namespace qm
