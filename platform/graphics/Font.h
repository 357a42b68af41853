#pragma once
// A font request: family, size in points and weight. Families are looked up by name
// through fontconfig; the fonts table of the app maps its own names onto these.

#include <string>

namespace qm {

struct Font {
    enum class Weight { Regular = 400, Medium = 500, Semibold = 600, Bold = 700 };
    std::string family = "sans-serif";
    double size = 17;
    Weight weight = Weight::Regular;
    friend bool operator==(const Font&, const Font&) = default;

    static Font system(double size, Weight weight = Weight::Regular) { return {"sans-serif", size, weight}; }
    static Font named(std::string family, double size, Weight weight = Weight::Regular) { return {std::move(family), size, weight}; }
};

} // namespace qm
