#pragma once
// What the result viewer and the edit screen are asked to open.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"

#include <optional>
#include <string>
#include <vector>

namespace qm {

class OpenImageValue {
public:
    std::string id;                           // history record id; empty when not stored
    std::vector<std::optional<Picture>> images; // the first one is displayed
    Rect frame;                               // the tapped thumbnail, for the fly-in
    Size imageSize;                           // layout size before the picture exists
    std::optional<std::string> keywords = std::string();
    bool isAnimate = true;
    bool isGen = false; // run a generation when shown
};

class OpenEditValue {
public:
    // Brush settings.
    class Value {
    public:
        double size = 0.5;
        double hardness = 1.0;
        double opacity = 0.5;
    };

    std::optional<Picture> image;
    Rect frame;
    Value brushValue;
};

} // namespace qm
