// Lookup of a key in the listings and the substitution of the operand.
#include <gtest/gtest.h>

#include "engine/Workbench.h"

namespace mnemora {
namespace {

// Calls the opcode lookup directly, without the line splitting that comes before it in a full run.
// The caller hands over the key as an argument but the operand and the line number through members
// of the translator, so the tests set these first. The first group uses the built-in listings; the
// later tests look at error reporting and at listings set by hand, where a source row and its Z80
// row are paired by position.
struct OpcodeCase {
    std::u16string key;
    std::u16string operand;
    bool upper;
    bool upperOperands;
    std::u16string expected;
};

// Shows key and operand with a bar between them, since the key alone does not tell the cases
// apart.
void PrintTo(const OpcodeCase& c, std::ostream* os) { *os << testing::PrintToString(c.key + u"|" + c.operand); }

class TranslateOpcodeBuiltin : public ::testing::TestWithParam<OpcodeCase> {};

TEST_P(TranslateOpcodeBuiltin, BuildsTheZ80Text) {
    const OpcodeCase& c = GetParam();
    test::Workbench bench;
    bench.options.UpperCaseOpcodes = c.upper;
    bench.options.UpperCaseOperands = c.upperOperands;
    // Must be set before the call, which takes the operand from here.
    bench.translator.CurrentOperand = c.operand;
    EXPECT_EQ(bench.translator.TranslateOpcode(c.key), c.expected);
    EXPECT_TRUE(bench.Errors().empty());
}

// With operand case on, operands follow the opcodes: B becomes b when opcodes are lower, and b
// becomes B when they are upper. With it off they stay as given. A key that equals a row, such as
// RST 1, brings its operand within the key, and the result is the Z80 row itself.
const OpcodeCase kBuiltin[] = {
    {u"MOV\tA,", u"B", false, false, u"ld\ta,B"},
    {u"MOV\tA,", u"B", true, false, u"LD\tA,B"},
    {u"MOV\tA,", u"b", true, false, u"LD\tA,b"},
    {u"MOV\tA,", u"b", true, true, u"LD\tA,B"},
    {u"MOV\tA,", u"B", false, true, u"ld\ta,b"},
    {u"MOV\tA,", u"m", false, false, u"ld\ta,(hl)"},
    {u"MOV\tA,", u"m", true, false, u"LD\tA,(hl)"},
    {u"MOV\tA,", u"m", true, true, u"LD\tA,(HL)"},
    {u"NOP", u"", true, true, u"nop"},
    {u"PUSH\tPSW", u"PSW", false, false, u"push\taf"},
    {u"RST\t1", u"1", false, false, u"rst\t8"},
    {u"DCX\tD", u"D", false, false, u"dec\tde"},
    {u"DCX", u"", false, false, u"dec\tbc"},
    {u"DCX", u"", true, false, u"DEC\tbc"},
    {u"DAD", u"", false, false, u"add\thl,bc"},
    {u"JP\t", u"LOOP", false, false, u"jp\tp,LOOP"},
    {u"CP\t", u"X", false, false, u"call\tp,X"},
    {u"OUT\t", u"10H", false, false, u"out\t(10H),a"},
    {u"LDA\t", u"BUF", false, false, u"ld\ta,(BUF)"},
    {u"DCR\t", u"A", false, false, u"dec\tA"},
    {u"SBB\t", u"C", false, false, u"sbc\tC"},
    {u"XTHL", u"", false, false, u"ex\t(sp),hl"},
};
INSTANTIATE_TEST_SUITE_P(Builtin, TranslateOpcodeBuiltin, ::testing::ValuesIn(kBuiltin));

TEST(TranslateOpcode, AnUnmatchedKeyIsRecordedWithItsLineAndCounted) {
    test::Workbench bench;
    // 26 rows make index 25 the last one, so the message must quote exactly this row.
    for (int i = 0; i < 26; ++i) bench.sourceText.Add(i == 25 ? u"\tfoo bar ; x" : u"\tNOP");
    // Starts from the colour that means no errors, so that the change to red can be seen.
    bench.host.colour = StatusColour::Maroon;
    bench.translator.CurrentLine = 25;
    bench.translator.CurrentOperand = u"bar";
    EXPECT_EQ(bench.translator.TranslateOpcode(u"FOO\t"), u"FOO\tbar");
    EXPECT_EQ(bench.Errors(),
              std::vector<std::u16string>{u"***ERROR*** Invalid Opcode at line  25 : \"\tfoo bar ; x\""});
    EXPECT_EQ(bench.host.colour, StatusColour::Red);
    EXPECT_EQ(bench.host.status, u"  1 Translation Errors!");

    // No source row has this number: the message quotes an empty text, and four digits are shown
    // in full although the field is three wide.
    bench.translator.CurrentLine = 1234;
    EXPECT_EQ(bench.translator.TranslateOpcode(u"PUSH\tX"), u"PUSH\tX");
    EXPECT_EQ(bench.Errors().back(), u"***ERROR*** Invalid Opcode at line 1234 : \"\"");
    // The count goes on from the first call, as both use the same translator.
    EXPECT_EQ(bench.host.status, u"  2 Translation Errors!");
}

// A key of just a colon counts as an error and comes back unchanged, but unlike other unmatched
// keys it does not turn the status red.
TEST(TranslateOpcode, ALabelKeyIsRecordedButLeavesTheColour) {
    test::Workbench bench;
    bench.sourceText.Add(u"LABEL::");
    bench.host.colour = StatusColour::Maroon;
    EXPECT_EQ(bench.translator.TranslateOpcode(u":"), u":");
    EXPECT_EQ(bench.host.colour, StatusColour::Maroon);
    EXPECT_EQ(bench.host.status, u"  1 Translation Errors!");
}

// Listings of the user's own follow the same rules as the built-in ones.
TEST(TranslateOpcode, UserListingsFollowTheRowRules) {
    test::Workbench bench;
    // There are seven source rows but four Z80 rows, so LONE, ZAP and PAIR have no partner. "foo"
    // differs from "FOO" in case only, and its partner "never" must not turn up.
    bench.sourceListing.SetText(u"FOO\t$\r\nfoo\t$\r\nBAR\t$\r\nBAR\t$\r\nLONE\t$\r\nZAP\r\nPAIR\tD\r\n");
    bench.destinationListing.SetText(u"bar\r\nnever\r\nfirst\t$\r\nsecond\t$\r\n");
    auto translate = [&](std::u16string_view key, std::u16string_view operand) {
        bench.translator.CurrentOperand = operand;
        return bench.translator.TranslateOpcode(key);
    };
    EXPECT_EQ(translate(u"FOO\t", u"X"), u"Xbar");      // no "$": the operand goes in front
    EXPECT_EQ(translate(u"BAR\t", u"X"), u"first\tX");  // of two equal rows the first wins
    EXPECT_TRUE(bench.Errors().empty());
    EXPECT_EQ(translate(u"FOO", u""), u"bar");  // a mnemonic alone finds its placeholder row
    bench.translator.CurrentOperand = u"x";
    // Its result is ignored; only the error it leaves counts here.
    bench.translator.TranslateOpcode(u"NOP");
    EXPECT_EQ(bench.Errors().size(), 1u);  // not in these listings
    // A source row without a partner translates nothing: the key comes back with its
    // operand, as for a key no row matches, and is an invalid opcode.
    EXPECT_EQ(translate(u"LONE\t", u"X"), u"LONE\tX");
    EXPECT_EQ(translate(u"ZAP", u""), u"ZAP");
    EXPECT_EQ(translate(u"PAIR", u""), u"PAIR");
    // NOP and the three rows without a partner make four.
    EXPECT_EQ(bench.Errors().size(), 4u);
}

TEST(TranslateOpcode, AnEarlierPrefixRowWinsOverALaterEqualRow) {
    test::Workbench bench;
    bench.sourceListing.SetText(u"AB\t$\r\nAB\r\n");
    bench.destinationListing.SetText(u"prefix\t$\r\nexact\r\n");
    bench.translator.CurrentOperand = u"";
    // The key is only the start of the first row, so "$" gives way to the empty operand and the
    // tab remains.
    EXPECT_EQ(bench.translator.TranslateOpcode(u"AB"), u"prefix\t");
    // Here the key equals the whole row, so nothing is substituted and "$" stays.
    EXPECT_EQ(bench.translator.TranslateOpcode(u"AB\t$"), u"prefix\t$");
}

}  // namespace
}  // namespace mnemora
