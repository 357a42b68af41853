#include "platform/graphics/Text.h"

#include <pango/pangocairo.h>

#include "platform/foundation/Graphemes.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qm {

namespace {

// One context for measuring, shared by the main thread; hinting is off so sizes do not
// depend on the device scale.
PangoContext* measureContext()
{
    static PangoContext* ctx = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* c = pango_font_map_create_context(map);
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, opts);
        cairo_font_options_destroy(opts);
        return c;
    }();
    return ctx;
}

const char* const kEllipsis = "\u2026";

void setFont(PangoLayout* layout, const Font& font)
{
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.family.c_str());
    pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
    pango_font_description_set_weight(desc, PangoWeight(int(font.weight)));
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
}

PangoAlignment pangoAlignment(TextAlignment a)
{
    if (a == TextAlignment::Center)
        return PANGO_ALIGN_CENTER;
    if (a == TextAlignment::Right)
        return PANGO_ALIGN_RIGHT;
    return PANGO_ALIGN_LEFT;
}

// The whole text, wrapped at `maxWidth` as the mode says, every line kept.
void configure(PangoLayout* layout, const std::string& text, const TextAttributes& a, double maxWidth)
{
    setFont(layout, a.font);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    if (maxWidth > 0) {
        pango_layout_set_width(layout, int(maxWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, a.lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(layout, -1);
    }
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_spacing(layout, int(a.lineSpacing * PANGO_SCALE));
    pango_layout_set_alignment(layout, pangoAlignment(a.alignment));
    pango_layout_set_justify(layout, a.alignment == TextAlignment::Justified);
    pango_layout_set_auto_dir(layout, a.alignment == TextAlignment::Natural);
}

struct LayoutRef {
    PangoLayout* p;
    explicit LayoutRef(PangoContext* ctx) : p(pango_layout_new(ctx)) {}
    ~LayoutRef() { g_object_unref(p); }
    LayoutRef(const LayoutRef&) = delete;
    LayoutRef& operator=(const LayoutRef&) = delete;
};

Size extent(PangoLayout* layout)
{
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {std::ceil(double(logical.width) / PANGO_SCALE), std::ceil(double(logical.height) / PANGO_SCALE)};
}

// One unwrapped line as drawn on its own.
void configureLine(PangoLayout* layout, const std::string& line, const TextAttributes& a)
{
    setFont(layout, a.font);
    pango_layout_set_text(layout, line.c_str(), int(line.size()));
    pango_layout_set_width(layout, -1);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_auto_dir(layout, a.alignment == TextAlignment::Natural);
}

double lineWidth(PangoContext* ctx, const std::string& line, const TextAttributes& a)
{
    LayoutRef l(ctx);
    configureLine(l.p, line, a);
    PangoRectangle logical;
    pango_layout_get_extents(l.p, nullptr, &logical);
    return double(logical.width) / PANGO_SCALE;
}

std::string trimmed(std::string_view s, bool front, bool back)
{
    while (front && !s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (back && !s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

// `line` cut to `width` with an ellipsis where the mode puts it: the most characters
// that fit, found by halving.
std::string truncateLine(PangoContext* ctx, const std::string& line, const TextAttributes& a, double width)
{
    if (lineWidth(ctx, line, a) <= width)
        return line;
    std::vector<size_t> b = graphemeBoundaries(line); // b.size() - 1 characters
    size_t count = b.size() - 1;
    auto candidate = [&](size_t keep) {
        std::string_view all(line);
        switch (a.lineBreak) {
        case LineBreakMode::TruncateHead: return kEllipsis + trimmed(all.substr(b[count - keep]), true, false);
        case LineBreakMode::TruncateMiddle: {
            size_t head = (keep + 1) / 2, tail = keep / 2;
            return trimmed(all.substr(0, b[head]), false, true) + kEllipsis +
                   trimmed(all.substr(b[count - tail]), true, false);
        }
        default: return trimmed(all.substr(0, b[keep]), false, true) + kEllipsis;
        }
    };
    size_t lo = 0, hi = count; // candidate(lo) is the answer so far
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (lineWidth(ctx, candidate(mid), a) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return candidate(lo);
}

// The lines of `text` that show, and whether they need drawing one by one (the text was
// cut) rather than as the one wrapped layout.
struct ShownLines {
    std::vector<std::string> lines;
    bool cut = false;
    bool clipLast = false; // the last line runs past the width and is clipped
    Size whole;            // the wrapped layout's size, when nothing was cut
};

ShownLines shownLines(PangoContext* ctx, const std::string& text, const TextAttributes& a, double maxWidth)
{
    ShownLines out;
    LayoutRef l(ctx);
    configure(l.p, text, a, maxWidth);
    int total = pango_layout_get_line_count(l.p);
    bool limited = a.maxLines > 0 && total > a.maxLines;
    bool wraps = a.lineBreak == LineBreakMode::WordWrap || a.lineBreak == LineBreakMode::CharWrap;
    // Without a width there is nothing to truncate: extra lines are left out.
    int whole = !limited ? total : (wraps || maxWidth <= 0) ? a.maxLines : a.maxLines - 1;
    size_t rest = text.size();
    for (int i = 0; i < total; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(l.p, i);
        size_t from = size_t(line->start_index);
        if (i == whole) {
            rest = from;
            break;
        }
        std::string s = text.substr(from, size_t(line->length));
        // The break itself (a line feed, the spaces a line wrapped at) does not show.
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
            s.pop_back();
        out.lines.push_back(std::move(s));
    }
    if (!limited) {
        out.whole = extent(l.p);
        return out;
    }
    out.cut = true;
    if (whole < a.maxLines && rest < text.size()) {
        // The last line takes the rest of the text on one line.
        std::string last = trimmed(std::string_view(text).substr(rest), rest > 0, false);
        std::replace_if(last.begin(), last.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
        if (a.lineBreak == LineBreakMode::Clip)
            out.clipLast = true;
        else
            last = truncateLine(ctx, last, a, maxWidth);
        out.lines.push_back(std::move(last));
    }
    return out;
}

// Size of lines drawn one by one: each as tall as its layout, with the spacing between.
Size cutExtent(PangoContext* ctx, const ShownLines& shown, const TextAttributes& a, double maxWidth)
{
    Size s;
    for (size_t i = 0; i < shown.lines.size(); ++i) {
        LayoutRef l(ctx);
        configureLine(l.p, shown.lines[i], a);
        Size e = extent(l.p);
        s.width = std::max(s.width, e.width);
        s.height += e.height + (i > 0 ? a.lineSpacing : 0);
    }
    if (maxWidth > 0)
        s.width = std::min(s.width, std::ceil(maxWidth));
    return s;
}

Size measureIn(PangoContext* ctx, const std::string& text, const TextAttributes& a, double maxWidth)
{
    ShownLines shown = shownLines(ctx, text, a, maxWidth);
    return shown.cut ? cutExtent(ctx, shown, a, maxWidth) : shown.whole;
}

} // namespace

Size Text::measure(const std::string& text, const TextAttributes& attrs, double maxWidth)
{
    if (text.empty())
        return {0, 0};
    return measureIn(measureContext(), text, attrs, maxWidth);
}

std::vector<std::string> Text::lines(const std::string& text, const TextAttributes& attrs, double maxWidth)
{
    if (text.empty())
        return {};
    return shownLines(measureContext(), text, attrs, maxWidth).lines;
}

void Text::draw(cairo_t* cr, const std::string& text, const TextAttributes& attrs, const Rect& rect)
{
    if (text.empty() || rect.width() <= 0)
        return;
    PangoContext* ctx = pango_cairo_create_context(cr);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(ctx, opts);
    cairo_font_options_destroy(opts);

    ShownLines shown = shownLines(ctx, text, attrs, rect.width());
    cairo_save(cr);
    cairo_set_source_rgba(cr, attrs.color.r, attrs.color.g, attrs.color.b, attrs.color.a);
    if (!shown.cut) {
        LayoutRef l(ctx);
        configure(l.p, text, attrs, rect.width());
        cairo_move_to(cr, rect.x(), rect.y() + std::max(0.0, (rect.height() - shown.whole.height) / 2));
        pango_cairo_show_layout(cr, l.p);
    } else {
        Size s = cutExtent(ctx, shown, attrs, rect.width());
        double y = rect.y() + std::max(0.0, (rect.height() - s.height) / 2);
        for (size_t i = 0; i < shown.lines.size(); ++i) {
            LayoutRef l(ctx);
            configureLine(l.p, shown.lines[i], attrs);
            Size e = extent(l.p);
            double x = rect.x();
            double room = rect.width() - e.width;
            bool clipped = shown.clipLast && i + 1 == shown.lines.size();
            if (!clipped && attrs.alignment == TextAlignment::Center)
                x += room / 2;
            else if (!clipped && attrs.alignment == TextAlignment::Right)
                x += room;
            if (clipped) {
                cairo_save(cr);
                cairo_rectangle(cr, rect.x(), y, rect.width(), e.height);
                cairo_clip(cr);
            }
            cairo_move_to(cr, x, y);
            pango_cairo_show_layout(cr, l.p);
            if (clipped)
                cairo_restore(cr);
            y += e.height + attrs.lineSpacing;
        }
    }
    cairo_restore(cr);
    g_object_unref(ctx);
}

} // namespace qm

// Fontconfig, used by Pango, keeps its font caches for the life of the process; the
// leak checker of sanitizer builds should not count them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
