#include "platform/graphics/Text.h"

#include <pango/pangocairo.h>

#include <cmath>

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

void configure(PangoLayout* layout, const std::string& text, const TextAttributes& a, double maxWidth)
{
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, a.font.family.c_str());
    pango_font_description_set_absolute_size(desc, a.font.size * PANGO_SCALE);
    pango_font_description_set_weight(desc, PangoWeight(int(a.font.weight)));
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    if (maxWidth > 0) {
        pango_layout_set_width(layout, int(maxWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        // Pango's default height ellipsizes after the first line, so unlimited text
        // must not ellipsize at all.
        pango_layout_set_ellipsize(layout, a.maxLines > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    } else {
        pango_layout_set_width(layout, -1);
    }
    if (a.maxLines > 0)
        pango_layout_set_height(layout, -a.maxLines);
    pango_layout_set_spacing(layout, int(a.lineSpacing * PANGO_SCALE));
    PangoAlignment align = PANGO_ALIGN_LEFT;
    if (a.alignment == TextAlignment::Center)
        align = PANGO_ALIGN_CENTER;
    else if (a.alignment == TextAlignment::Right)
        align = PANGO_ALIGN_RIGHT;
    pango_layout_set_alignment(layout, align);
    pango_layout_set_justify(layout, a.alignment == TextAlignment::Justified);
    pango_layout_set_auto_dir(layout, a.alignment == TextAlignment::Natural);
}

Size extent(PangoLayout* layout)
{
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {std::ceil(double(logical.width) / PANGO_SCALE), std::ceil(double(logical.height) / PANGO_SCALE)};
}

} // namespace

Size Text::measure(const std::string& text, const TextAttributes& attrs, double maxWidth)
{
    if (text.empty())
        return {0, 0};
    PangoLayout* layout = pango_layout_new(measureContext());
    configure(layout, text, attrs, maxWidth);
    Size s = extent(layout);
    g_object_unref(layout);
    return s;
}

void Text::draw(cairo_t* cr, const std::string& text, const TextAttributes& attrs, const Rect& rect)
{
    if (text.empty() || rect.width() <= 0)
        return;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_text(layout, "", 0);
    PangoContext* ctx = pango_layout_get_context(layout);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(ctx, opts);
    cairo_font_options_destroy(opts);
    pango_layout_context_changed(layout);
    configure(layout, text, attrs, rect.width());
    Size s = extent(layout);
    cairo_save(cr);
    cairo_set_source_rgba(cr, attrs.color.r, attrs.color.g, attrs.color.b, attrs.color.a);
    cairo_move_to(cr, rect.x(), rect.y() + std::max(0.0, (rect.height() - s.height) / 2));
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

} // namespace qm

// Fontconfig, used by Pango, keeps its font caches for the life of the process; the
// leak checker of sanitizer builds should not count them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
