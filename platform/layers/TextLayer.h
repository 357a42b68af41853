#pragma once
// A layer that draws a run of text in its bounds, centred vertically. The text colour
// is animatable ("foregroundColor"), which is how a label's colour cross-fades.

#include "platform/graphics/Text.h"
#include "platform/layers/Layer.h"

namespace qm {

class TextLayer : public Layer {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const TextAttributes& attributes() const { return attrs_; }
    // The colour in the attributes is ignored; the foreground colour is used.
    void setAttributes(const TextAttributes& attrs);
    Color foregroundColor() const { return props_.foregroundColor; }
    void setForegroundColor(Color c) { set("foregroundColor", c); }

    void drawContent(cairo_t* cr, const LayerProps& p) const override;
    bool hasContent() const override { return !text_.empty(); }
    bool cachesContent() const override { return true; }

private:
    std::string text_;
    TextAttributes attrs_;
};

} // namespace qm
