// The values of the names an 8080 source defines, as the register places of its
// instructions read them: the assemblers' operators, and definitions followed in line
// order.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/RegisterAliases.h"

namespace mnemora {
namespace {

Word DefiningWord(std::string_view word) { return ReadWord(word, 0); }

TEST(RegisterAliases, ReadExpressionsAsDigitalResearchsAssemblerDoes) {
    RegisterAliases aliases([](std::string_view upper) { return upper == "IN"; });
    aliases.Define("FALSE", DefiningWord("EQU"), "0", true, false);
    aliases.Define("true", DefiningWord("EQU"), "NOT FALSE", true, false);
    const struct {
        std::string_view expression;
        std::optional<int> value;
    } cases[] = {
        {"B", 0},
        {"m", 6},
        {"PSW", 6},
        {"7", 7},
        {"0FFH", 255},
        {"101B", 5},
        {"17Q", 15},
        {"1$0H", 16},
        {"2+1", 3},
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"7 MOD 4", 3},
        {"1 SHL 2 + 1", 5},
        {"16 shr 2", 4},
        {"NOT 0", 0xFFFF},
        {"-1", 0xFFFF},
        {"6 AND 3 OR 8", 10},
        {"5 XOR 1", 4},
        {"NOT 1 AND 7", 6},
        {"'A'", 65},
        {"''''", 39},
        {"TRUE AND 7", 7},
        {"B+1", 1},
        {"RET", 0xC9},
        {"H*8+L", 37},
        {"  2 + 1 ", 3},
        // Nothing for what is no constant here, or not read: the location counter, a
        // label or a name not defined yet, a name the file defines itself, an operator
        // of other assemblers, a broken expression.
        {"$", std::nullopt},
        {"$+1", std::nullopt},
        {"LOOP", std::nullopt},
        {"IN", std::nullopt},
        {"HIGH 100H", std::nullopt},
        {"1 EQ 1", std::nullopt},
        {"1/0", std::nullopt},
        {"(1", std::nullopt},
        {"1 2", std::nullopt},
        {"'ABC'", std::nullopt},
        {"", std::nullopt},
        {"2+", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aliases.ValueOf(c.expression, false), c.value) << c.expression;
}

// A quoted character is worth the low byte of its UTF-16 code, in whichever encoding
// the line's bytes come: "\x80" in Windows-1252 and "\xE2\x82\xAC" in UTF-8 are both
// the euro sign, U+20AC.
TEST(RegisterAliases, ReadAQuotedCharacterByItsCode) {
    RegisterAliases aliases(nullptr);
    const struct {
        std::string_view expression;
        bool utf8;
        std::optional<int> value;
    } cases[] = {
        {"'\xE9'", false, 0xE9},
        {"'\xC3\xA9'", true, 0xE9},
        {"'\x80'", false, 0xAC},
        {"'\xE2\x82\xAC'", true, 0xAC},
        {"'\xE2\x82\xAC'", false, std::nullopt},  // three characters in Windows-1252
        {"'A\xC3\xA9'", true, 0x41E9},
        {"\xC3\xA9", true, std::nullopt},  // no name outside quotes
    };
    for (const auto& c : cases) EXPECT_EQ(aliases.ValueOf(c.expression, c.utf8), c.value) << c.expression;
}

TEST(RegisterAliases, FollowDefinitionsInLineOrder) {
    RegisterAliases aliases(nullptr);
    EXPECT_EQ(aliases.ValueOf("PR", false), std::nullopt);  // a use before the definition
    aliases.Define("PR", DefiningWord("SET"), "H", true, false);
    EXPECT_EQ(aliases.ValueOf("pr", false), 4);
    aliases.Define("PR", DefiningWord("SET"), "PR+1", true, false);
    EXPECT_EQ(aliases.ValueOf("PR", false), 5);
    aliases.Define("X", DefiningWord("="), "PR-2", true, false);
    EXPECT_EQ(aliases.ValueOf("X", false), 3);
    // EQU twice, in the branches of an IF: the same value stays, different ones leave
    // the name unknown from there on.
    aliases.Define("Q", DefiningWord("EQU"), "B", true, false);
    aliases.Define("Q", DefiningWord("EQU"), "0", true, false);
    EXPECT_EQ(aliases.ValueOf("Q", false), 0);
    aliases.Define("Q", DefiningWord("EQU"), "C", true, false);
    EXPECT_EQ(aliases.ValueOf("Q", false), std::nullopt);
    aliases.Define("Q", DefiningWord("EQU"), "0", true, false);
    EXPECT_EQ(aliases.ValueOf("Q", false), std::nullopt);
    // Inside a macro block the value depends on the call.
    aliases.Define("R", DefiningWord("SET"), "1", false, false);
    EXPECT_EQ(aliases.ValueOf("R", false), std::nullopt);
    aliases.Clear();
    EXPECT_EQ(aliases.ValueOf("PR", false), std::nullopt);
}

}  // namespace
}  // namespace mnemora
