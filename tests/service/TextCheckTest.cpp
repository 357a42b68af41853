/*
 * Checks isValidUtf8 against a table of byte strings. Empty, ASCII, multi-byte and embedded-NUL
 * text passes; overlong forms, surrogates, values past the top code point, invalid lead bytes,
 * stray continuations and truncated sequences fail.
 */
#include "service/TextCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(TextCheck, AcceptsWellFormedUtf8AndNothingElse)
{
    struct Case {
        const char* label;
        std::string text;
        bool valid;
    };
    // The NUL case gives an explicit length of 3, so the literal is not cut short at the NUL.
    const Case cases[] = {
        {"empty", "", true},
        {"ascii", "a red fox", true},
        {"accented", "caf\xC3\xA9", true},
        {"family emoji", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", true},
        {"last code point", "\xF4\x8F\xBF\xBF", true},
        {"NUL inside", std::string("a\0b", 3), true},
        {"latin-1 byte", "caf\xE9", false},
        {"lone continuation", "\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5 lead", "\xF5\x80\x80\x80", false},
        {"cut short at the end", "ok \xE2\x82", false},
        {"cut short before ascii", "\xE2\x82z", false},
        {"FF", "\xFF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(isValidUtf8(c.text), c.valid);
    }
}

} // namespace
} // namespace qm
