// Refused words are found however they are spelled with look-alike characters.
#include "server/RefusalList.h"

#include <gtest/gtest.h>

using namespace qm::server;

TEST(RefusalList, MatchesFoldedSpellingsOfAWholeWord)
{
    const RefusalList list = RefusalList::fromText("# words\nnude\n  NSFW \nCafé\n");
    const struct {
        const char* name;
        std::string prompt;
        bool refused;
    } cases[] = {
        {"plain", "a nude figure", true},
        {"upper case", "NUDE", true},
        {"fullwidth letters", "a \xEF\xBD\x8E\xEF\xBD\x95\xEF\xBD\x84\xEF\xBD\x85 figure", true},
        {"combining mark", "nu\xCC\x81" "de", true},
        {"zero-width space", "nu\xE2\x80\x8B" "de", true},
        {"soft hyphen", "nu\xC2\xAD" "de", true},
        {"combining grapheme joiner", "n\xCD\x8Fude", true},
        {"circled letter", "\xE2\x93\x9D" "ude", true}, // circled n
        {"list word folded too", "a \xEF\xBD\x8E\xEF\xBD\x93\xEF\xBD\x86\xEF\xBD\x97 poster", true},
        {"list word with its accent", "CAFE", true},
        {"inside a longer word", "denuded hills", false},
        {"separate letters", "n u d e", false},
        {"harmless", "a lighthouse at dusk", false},
        {"not UTF-8", std::string("\xFF nude \xFE"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.refuses(c.prompt), c.refused) << c.name;
}
