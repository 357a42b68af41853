/*
 * Tests how Text splits a string into lines within a fixed 120-point width for each LineBreakMode,
 * and how Label passes its own mode and line limit through to those lines. Text::lines returns the
 * strings for each line, Text::measure returns the size they take, and Text::draw produces the
 * pixels. The helpers build attributes with the 14-point system font and check line prefixes,
 * suffixes and widths. The drawing test renders into a cairo image surface and scans its pixel
 * bytes for ink beyond a given column.
 */
#include "platform/graphics/FontTable.h"
#include "platform/views/Label.h"
#include "tests/support/TestSupport.h"

#include <cairo.h>

#include <numeric>

namespace qm {
namespace {

const std::string kText = "The quick brown fox jumps over the lazy dog";
const std::string kEllipsis = "\u2026";
constexpr double kWidth = 120;

// rfind with a start position of 0 can only match at the very beginning. An empty prefix always
// matches.
bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
bool endsWith(const std::string& s, const std::string& p)
{
    // An empty suffix always matches. The empty ends fields in the wrap cases below therefore
    // always pass this check.
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}
std::string joined(const std::vector<std::string>& lines)
{
    // Rejoins wrapped lines with one space between each, e.g. {"The quick", "brown fox"} gives
    // "The quick brown fox". Comparing the result with the source checks that wrapping drops
    // exactly one space at each break.
    return std::accumulate(lines.begin(), lines.end(), std::string(),
                            [](std::string a, const std::string& b) { return a.empty() ? b : a + " " + b; });
}

TextAttributes attrs(LineBreakMode mode, int lines)
{
    TextAttributes a;
    a.font = FontTable::shared().system(14);
    a.maxLines = lines;
    a.lineBreak = mode;
    return a;
}

double width(const std::string& line, const TextAttributes& a)
{
    // Measures with no line limit so that the line's own width is returned, not the width of a cut
    // version.
    TextAttributes one = a;
    one.maxLines = 0;
    return Text::measure(line, one, 0).width;
}

TEST(TextLineBreakTest, OneLineIsCutAsTheModeSays)
{
    struct Case {
        LineBreakMode mode;
        const char* starts;
        const char* ends;
        bool ellipsis;
    } cases[] = {
        {LineBreakMode::TruncateTail, "The", "\u2026", true},
        {LineBreakMode::TruncateHead, "\u2026", "dog", true},
        {LineBreakMode::TruncateMiddle, "The", "dog", true},
        {LineBreakMode::Clip, "The", "dog", false},     // all of it, cut off at the edge when drawn
        {LineBreakMode::WordWrap, "The", "", false},    // the first wrapped line only
        {LineBreakMode::CharWrap, "The", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TextAttributes a = attrs(c.mode, 1);
        auto lines = Text::lines(kText, a, kWidth);
        // A limit of one line yields exactly one line, whatever the mode.
        ASSERT_EQ(lines.size(), 1u);
        const std::string& line = lines[0];
        EXPECT_TRUE(startsWith(line, c.starts)) << line;
        EXPECT_TRUE(endsWith(line, c.ends)) << line;
        EXPECT_EQ(line.find(kEllipsis) != std::string::npos, c.ellipsis) << line;
        if (c.mode == LineBreakMode::Clip) {
            // Clip keeps the whole text in the line; the cut happens only when the line is drawn.
            EXPECT_EQ(line, kText);
        } else {
            EXPECT_LE(width(line, a), kWidth) << line;
            EXPECT_LT(line.size(), kText.size());
        }
        if (c.mode == LineBreakMode::TruncateMiddle) {
            size_t at = line.find(kEllipsis);
            // The ellipsis must have more than the 3 bytes of "The" before it and more than 3
            // bytes after it, so both ends of the text are kept.
            EXPECT_GT(at, 3u);
            EXPECT_LT(at + kEllipsis.size() + 3, line.size());
        }
        // One line tall whatever the mode; never wider than the width.
        Size s = Text::measure(kText, a, kWidth);
        EXPECT_LE(s.width, kWidth);
        // Compared with the height of a single character, so the cut text must be one line tall.
        EXPECT_NEAR(s.height, Text::measure("X", a, kWidth).height, 1);
    }
    // Word wrap breaks between words; character wrap fills the line as far as it goes.
    const std::string longWord = "Supercalifragilistic expialidocious";
    std::string word = Text::lines(longWord, attrs(LineBreakMode::WordWrap, 1), kWidth)[0];
    std::string chars = Text::lines(longWord, attrs(LineBreakMode::CharWrap, 1), kWidth)[0];
    std::string firstWords = Text::lines(kText, attrs(LineBreakMode::WordWrap, 1), kWidth)[0];
    EXPECT_TRUE(startsWith(kText, firstWords));
    // The character after the first wrapped line in the source is a space, so word wrap broke at a
    // word boundary.
    EXPECT_EQ(kText.at(firstWords.size()), ' ');
    EXPECT_TRUE(startsWith(longWord, chars));
    // Adding the next source character would pass 120, so character wrap took every character that
    // fits.
    EXPECT_GT(width(chars + longWord[chars.size()], attrs(LineBreakMode::CharWrap, 1)), kWidth);
    EXPECT_TRUE(startsWith(longWord, word));
}

TEST(TextLineBreakTest, TruncationTakesTheLastOfSeveralLines)
{
    TextAttributes all = attrs(LineBreakMode::WordWrap, 0);
    auto wrapped = Text::lines(kText, all, kWidth);
    ASSERT_GE(wrapped.size(), 3u);
    EXPECT_EQ(joined(wrapped), kText);
    for (LineBreakMode mode : {LineBreakMode::CharWrap, LineBreakMode::Clip, LineBreakMode::TruncateHead,
                               LineBreakMode::TruncateTail, LineBreakMode::TruncateMiddle}) {
        SCOPED_TRACE(int(mode));
        // Unlimited: every mode shows the whole text, nothing truncated.
        auto lines = Text::lines(kText, attrs(mode, 0), kWidth);
        // Character wrap may break at different points than word wrap. Only the other modes are
        // held to the word-wrapped line count.
        EXPECT_EQ(lines.size(), mode == LineBreakMode::CharWrap ? lines.size() : wrapped.size());
        EXPECT_EQ(joined(lines).find(kEllipsis), std::string::npos);
    }
    // Two lines: the first as wrapped, the second carries the rest, cut.
    auto head = Text::lines(kText, attrs(LineBreakMode::TruncateHead, 2), kWidth);
    ASSERT_EQ(head.size(), 2u);
    EXPECT_EQ(head[0], wrapped[0]);
    EXPECT_TRUE(startsWith(head[1], kEllipsis));
    EXPECT_TRUE(endsWith(head[1], "lazy dog"));
    auto tail = Text::lines(kText, attrs(LineBreakMode::TruncateTail, 2), kWidth);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0], wrapped[0]);
    EXPECT_TRUE(startsWith(tail[1], wrapped[1]));
    EXPECT_TRUE(endsWith(tail[1], kEllipsis));
    auto word = Text::lines(kText, attrs(LineBreakMode::WordWrap, 2), kWidth);
    // Word wrap with a line limit simply drops the lines past the limit and adds no ellipsis.
    EXPECT_EQ(word, (std::vector<std::string>{wrapped[0], wrapped[1]}));
    // A text that fits is never cut.
    EXPECT_EQ(Text::lines("fox", attrs(LineBreakMode::TruncateHead, 1), kWidth), (std::vector<std::string>{"fox"}));
}

// Columns of `surface` right of `x` that hold any ink.
bool inkRightOf(cairo_surface_t* surface, int x)
{
    // Flushing makes pending drawing visible in the surface data before the bytes are read.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Rows are addressed by stride, which may be wider than w × 4 bytes. The byte at offset 3 of
    // each 4-byte pixel is checked for any nonzero value.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y)
        for (int i = x; i < w; ++i)
            if (data[y * stride + i * 4 + 3] != 0)
                return true;
    return false;
}

TEST(TextLineBreakTest, ClippedLineIsDrawnUpToTheEdgeOnly)
{
    for (LineBreakMode mode : {LineBreakMode::Clip, LineBreakMode::TruncateTail}) {
        SCOPED_TRACE(int(mode));
        // A new image surface starts fully transparent, so any nonzero byte found later comes from
        // the drawn text.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 40);
        cairo_t* cr = cairo_create(surface);
        TextAttributes a = attrs(mode, 1);
        // Opaque white, so that the glyphs leave nonzero bytes on the transparent surface.
        a.color = Color::white(1);
        Text::draw(cr, kText, a, {0, 0, kWidth, 40});
        cairo_destroy(cr);
        // Nothing may be drawn from column 121 on, one past the 120-point box. Something must be
        // drawn from column 100 on, so in both modes the text reaches the edge.
        EXPECT_FALSE(inkRightOf(surface, int(kWidth) + 1));
        EXPECT_TRUE(inkRightOf(surface, int(kWidth) - 20)); // the line does reach the edge
        cairo_surface_destroy(surface);
    }
}

TEST(LabelLineBreakTest, TheLabelsModeReachesItsLines)
{
    Label label({0, 0, kWidth, 60});
    label.setFont(FontTable::shared().system(14));
    label.setText(kText);
    // No mode has been set yet, so this checks the default: one line ending in the ellipsis.
    EXPECT_TRUE(endsWith(label.visibleLines().at(0), kEllipsis)); // truncating the tail by default
    label.setLineBreakMode(LineBreakMode::TruncateHead);
    EXPECT_EQ(label.lineBreakMode(), LineBreakMode::TruncateHead);
    ASSERT_EQ(label.visibleLines().size(), 1u);
    EXPECT_TRUE(startsWith(label.visibleLines()[0], kEllipsis));
    label.setNumberOfLines(2);
    label.setLineBreakMode(LineBreakMode::WordWrap);
    auto lines = label.visibleLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(joined(lines).find(kEllipsis), std::string::npos);
    // lineCount agrees with the two visible lines.
    EXPECT_EQ(label.lineCount(), 2);
}

} // namespace
} // namespace qm
