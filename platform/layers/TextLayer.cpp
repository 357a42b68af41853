/*
 * Setters ignore equal values, so changed() fires only on real edits; drawing puts the animated
 * foreground colour into a copy of the attributes.
 */
#include "platform/layers/TextLayer.h"

namespace qm {

void TextLayer::setText(std::string text)
{
    if (text == text_)
        return;
    text_ = std::move(text);
    changed();
}

void TextLayer::setAttributes(const TextAttributes& attrs)
{
    if (attrs == attrs_)
        return;
    attrs_ = attrs;
    changed();
}

void TextLayer::drawContent(cairo_t* cr, const LayerProps& p) const
{
    TextAttributes a = attrs_;
    a.color = p.foregroundColor;
    Text::draw(cr, text_, a, p.bounds);
}

} // namespace qm
