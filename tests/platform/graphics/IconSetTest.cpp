#include "platform/graphics/Icons.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The icons the screens and components ask for by name, at the size they are drawn.
TEST(IconSet, NamedIconsShipAtTheirSizes)
{
    struct Case {
        const char* name;
        Size size;
    };
    const Case cases[] = {
        {"Show", {24, 24}},      {"Hide", {24, 24}},     {"NoImage", {24, 24}},  {"Close", {24, 24}},
        {"Checkmark", {20, 20}}, {"ArrowDrop", {37, 10}}, {"SC-check", {24, 24}}, {"SC-inside", {24, 24}},
        {"SC-time", {24, 24}},   {"Back", {24, 24}},     {"Settings", {24, 24}}, {"Adjust", {24, 24}},
        {"Dice", {24, 24}},      {"Trash", {24, 24}},    {"Palette", {24, 24}},  {"Sparkles", {24, 24}},
        {"Question", {24, 24}},  {"Upload", {24, 24}},   {"Size", {24, 24}},     {"Copy", {24, 24}},
        {"Download", {24, 24}},  {"Share", {24, 24}},    {"Edit", {24, 24}},     {"Refresh", {24, 24}},
        {"Bookmark", {24, 24}},  {"Undo", {24, 24}},     {"Redo", {24, 24}},     {"Brush", {24, 24}},
        {"BrushSize", {24, 24}}, {"Upscale", {24, 24}},  {"FixFace", {24, 24}},  {"Wand", {24, 24}},
        {"Mail", {24, 24}},      {"Star", {24, 24}},     {"Heart", {24, 24}},    {"Discover", {24, 24}},
        {"History", {24, 24}},   {"Paste", {24, 24}},    {"Plus", {24, 24}},     {"Info", {24, 24}},
        {"Loading", {40, 40}},
    };
    for (const auto& c : cases) {
        Picture icon = iconNamed(c.name, 2.0);
        ASSERT_FALSE(icon.isEmpty()) << c.name;
        EXPECT_EQ(icon.size(), c.size) << c.name;
    }
}

// Icons are white shapes on transparency, so a tint can recolour them by their alpha.
TEST(IconSet, IconsAreWhiteOnTransparency)
{
    for (const char* name : {"Close", "Show", "ArrowDrop", "SC-inside"}) {
        Picture icon = iconNamed(name, 2.0);
        ASSERT_FALSE(icon.isEmpty()) << name;
        EXPECT_EQ(icon.pixel(0, icon.pixelHeight() - 1).a, 0) << name << ": a corner stays clear";
        int opaque = 0;
        for (int y = 0; y < icon.pixelHeight(); ++y)
            for (int x = 0; x < icon.pixelWidth(); ++x)
                if (Rgba8 p = icon.pixel(x, y); p.a == 255) {
                    ++opaque;
                    EXPECT_EQ(p, (Rgba8{255, 255, 255, 255})) << name << " at " << x << "," << y;
                }
        EXPECT_GT(opaque, 0) << name;
    }
}

// The chip's remove badge draws "SC-inside" in the text colour and "SC-time" over it in
// the chip's tint: the cross must be a hole in the disc for the text colour to show.
TEST(IconSet, BadgeDiscsHaveTheirMarkCutOut)
{
    Picture cross = Icons::shared().named("SC-time", 1.0);
    Picture check = Icons::shared().named("SC-check", 1.0);
    Picture inside = Icons::shared().named("SC-inside", 1.0);
    ASSERT_FALSE(cross.isEmpty() || check.isEmpty() || inside.isEmpty());
    EXPECT_EQ(cross.pixel(12, 12).a, 0) << "centre of the cross";
    EXPECT_EQ(cross.pixel(9, 9).a, 0) << "on a stroke of the cross";
    EXPECT_EQ(cross.pixel(12, 5).a, 255) << "the disc around it";
    EXPECT_EQ(check.pixel(10, 15).a, 0) << "the check's corner";
    EXPECT_EQ(check.pixel(12, 5).a, 255);
    EXPECT_EQ(inside.pixel(12, 12).a, 255);
}

} // namespace
} // namespace qm
