#pragma once
// Laying out and drawing a run of text with Pango: one font and colour, wrapped to a
// width, limited to a number of lines (ellipsised), aligned, with extra line spacing.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <string>

typedef struct _cairo cairo_t;

namespace qm {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

struct TextAttributes {
    Font font;
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Natural;
    double lineSpacing = 0;
    int maxLines = 1; // 0: as many as the text needs
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

class Text {
public:
    // Size the text takes when wrapped at `maxWidth` (no wrapping when <= 0).
    static Size measure(const std::string& text, const TextAttributes& attrs, double maxWidth = 0);
    // Draws the text in `rect`, wrapped at its width and centred vertically, as a label does.
    static void draw(cairo_t* cr, const std::string& text, const TextAttributes& attrs, const Rect& rect);
};

} // namespace qm
