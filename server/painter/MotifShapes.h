#pragma once
// Small path helpers shared by the motif drawings.

#include <cairo.h>

#include <cmath>
#include <initializer_list>

namespace qm::server::painter::shapes {

// A closed polygon from x, y pairs.
inline void poly(cairo_t* cr, std::initializer_list<double> xy)
{
    auto it = xy.begin();
    cairo_move_to(cr, it[0], it[1]);
    for (size_t i = 2; i + 1 < xy.size(); i += 2)
        cairo_line_to(cr, it[i], it[i + 1]);
    cairo_close_path(cr);
}

inline void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

inline void circle(cairo_t* cr, double cx, double cy, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
}

// A rectangle with an arched top.
inline void archway(cairo_t* cr, double x, double bottom, double w, double h)
{
    const double r = w / 2;
    cairo_move_to(cr, x, bottom);
    cairo_line_to(cr, x, bottom - h + r);
    cairo_arc(cr, x + r, bottom - h + r, r, M_PI, 2 * M_PI);
    cairo_line_to(cr, x + w, bottom);
    cairo_close_path(cr);
}

} // namespace qm::server::painter::shapes
