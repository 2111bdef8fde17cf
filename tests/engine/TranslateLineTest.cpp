// One source line in, one output line out: splitting, lookup, letter case and comment
// layout, each row a line of an 8080 source translated as a whole source text.
#include <gtest/gtest.h>

#include "engine/Workbench.h"

namespace mnemora {
namespace {

// Runs single source lines through a whole translation and compares the resulting line and the
// error list with the expected ones. The tables below hold the cases by theme, and one
// parameterised test body serves them all. Each case gets a workbench of its own, so neither
// options nor recorded errors pass from one row to the next.
TranslationOptions Defaults() { return {}; }
TranslationOptions Upper() {
    TranslationOptions o;
    o.UpperCaseOpcodes = true;
    return o;
}
TranslationOptions UpperBoth() {
    TranslationOptions o = Upper();
    o.UpperCaseOperands = true;
    return o;
}
// Switches the fixed comment column off, so that the number of tabs before the semicolon and of
// blanks after it come straight from the two arguments: (2, 1) turns ";x" into two tabs and "; x".
TranslationOptions Appended(int tabs, int pad) {
    TranslationOptions o;
    o.FixedComment = false;
    o.AppendTabs = tabs;
    o.PadSpaces = pad;
    return o;
}

struct LineCase {
    std::u16string line;
    std::u16string expected;
    bool invalid = false;  // recorded as an invalid opcode
    TranslationOptions options = Defaults();
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. A failure then names the source line instead of dumping the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << testing::PrintToString(c.line); }

class TranslateLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TranslateLine, GivesTheZ80Line) {
    const LineCase& c = GetParam();
    test::Workbench bench;
    bench.options = c.options;
    const auto out = bench.Run({c.line});
    // Stops the case on a wrong count, because the next check reads out[0].
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], c.expected);
    if (c.invalid) {
        // The number counts from 0 and is padded to three places, hence two extra blanks before
        // the 0. The quoted text is the source line as written, not the output line.
        EXPECT_EQ(bench.Errors(),
                  std::vector<std::u16string>{u"***ERROR*** Invalid Opcode at line   0 : \"" + c.line + u"\""});
    } else {
        EXPECT_TRUE(bench.Errors().empty());
    }
}

// Columns here count from 0 with tab stops of 8. Under the default options, code that ends at
// column 19 ("ld a,B") and at column 24 ("ld hl,1234H") both get three tabs, so their comments
// start at 40 and 48. Code that ends at column 44 gets no tab at all, and code that ends at 40 or
// 48 gets one. A line with only a label keeps its comment as written.
const LineCase kLayout[] = {
    {u"\tMOV\tA,B\t; comment", u"\tld\ta,B\t\t\t; comment"},
    {u"LOOP:\tMVI\tA,5\t\t;set A", u"LOOP:\tld\ta,5\t\t\t; set A"},
    {u"LBL:MOV A,B", u"LBL:ld\ta,B"},
    {u"\tMOV A,B;c", u"\tld\ta,B\t\t\t; c"},
    {u"\tLXI\tH,ABCDEFGH\t;c", u"\tld\thl,ABCDEFGH\t\t; c"},
    {u"\tLXI\tH,ABCDEFGHIJKLMNOPQRSTU\t;c", u"\tld\thl,ABCDEFGHIJKLMNOPQRSTU\t; c"},
    {u"\tLXI\tH,ABCDEFGHIJKLMNOPQRSTUVWXY\t;c", u"\tld\thl,ABCDEFGHIJKLMNOPQRSTUVWXY; c"},
    {u"\tLXI\tH,ABCDEFGHIJKLMNOPQRSTUVWXYZABC\t;c", u"\tld\thl,ABCDEFGHIJKLMNOPQRSTUVWXYZABC\t; c"},
    {u"BEGIN1:\tMVI\tA,0\t; x", u"BEGIN1:\tld\ta,0\t\t\t; x"},
    {u"\tNOP\t;", u"\tnop\t\t\t\t; "},
    {u"\tLXI\tH,1234H\t;  \t two", u"\tld\thl,1234H\t\t\t;  two"},
    {u"\tNOP\t;x", u"\tnop\t\t\t; x", false, Appended(2, 1)},
    {u"\tMOV\tA,B\t; comment", u"\tld\ta,B\t;comment", false, Appended(0, 0)},
    {u"\tNOP ;x", u"\tnop\t\t\t\t;     x", false,
     [] {
         // Padding goes between the semicolon and the text; the four tabs before the semicolon are
         // the same as with the default padding.
         TranslationOptions o;
         o.PadSpaces = 5;
         return o;
     }()},
    {u"\tNOP ;x", u"\tnop\t\t\t\t\t; x", false,
     [] {
         // The position 56 gives five tabs after "nop", where the default gives four.
         TranslationOptions o;
         o.FixedTabPos = 56;
         return o;
     }()},
    {u"START:", u"START:"},
    {u"START:\t; only a label  ", u"START:\t; only a label  "},
};
// Cases are numbered by their place in the table, so the first row runs as
// CommentLayout/TranslateLine.GivesTheZ80Line/0, and a row inserted higher up renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(CommentLayout, TranslateLine, ::testing::ValuesIn(kLayout));

// JP is the 8080 jump on plus, so it becomes "jp p," and not a plain jump. A bare DCX takes the
// first row that starts with it, the one for BC. Invalid lines still come out, with a tab between
// the first word and the rest.
const LineCase kLookup[] = {
    {u"\tmov a,m", u"\tld\ta,(hl)"},
    {u"\tDCX\tD", u"\tdec\tde"},
    {u"\tLDAX D", u"\tld\ta,(de)"},
    {u"\tRST 1", u"\trst\t8"},
    {u"\tCALL POPALL", u"\tcall\tPOPALL"},
    {u"\tPUSH  PSW", u"\tpush\taf"},
    {u"\tDCX", u"\tdec\tbc"},
    {u"\tJP\tLOOP", u"\tjp\tp,LOOP"},
    {u"\tOUT 10H", u"\tout\t(10H),a"},
    {u"\tOUT (K)", u"\tout\t((K)),a"},
    {u"\tIN 0FEH", u"\tin\ta,(0FEH)"},
    {u"\tSHLD PTR", u"\tld\t(PTR),hl"},
    {u"\tJMP $+3", u"\tjp\t$+3"},
    {u"COUNT EQU 10", u"COUNT\tEQU 10", true},
    {u"\tPUSH X", u"\tPUSH\tX", true},
    {u"LABEL::", u"LABEL::", true},
};
INSTANTIATE_TEST_SUITE_P(Lookup, TranslateLine, ::testing::ValuesIn(kLookup));

// The opcode option raises the text that comes from the listing, such as "LD A,", but not the
// operand put into it, nor the (hl) made from M. A bare "nop" stays lower even with both options
// on. A quote that is never closed protects nothing: 'a becomes 'A.
const LineCase kLetterCase[] = {
    {u"\tmov a,b", u"\tLD\tA,b", false, Upper()},
    {u"\tmov a,b", u"\tLD\tA,B", false, UpperBoth()},
    {u"\tmov a,m", u"\tLD\tA,(hl)", false, Upper()},
    {u"\tmov a,m", u"\tLD\tA,(HL)", false, UpperBoth()},
    {u"\tnop", u"\tnop", false, UpperBoth()},
    {u"\tdcx", u"\tDEC\tbc", false, Upper()},
    // Quoted constants keep their case.
    {u"\tMVI A,'a'", u"\tLD\tA,'a'", false, UpperBoth()},
    {u"\tmvi a,'Q'+\"x\"+y", u"\tLD\tA,'Q'+\"x\"+Y", false, UpperBoth()},
    {u"\tMVI A,'a", u"\tLD\tA,'A", false, UpperBoth()},
};
INSTANTIATE_TEST_SUITE_P(LetterCase, TranslateLine, ::testing::ValuesIn(kLetterCase));

// Each row would come out as broken or different code without its rule.
const LineCase kSoundSplitting[] = {
    // Quoted ";", ":" and "," are no comment, label or operand separator.
    {u"\tMVI A,';'", u"\tld\ta,';'"},
    {u"\tMVI A,':'", u"\tld\ta,':'"},
    {u"\tCPI ','", u"\tcp\t','"},
    {u"\tMVI A,\";\"\t; semicolon", u"\tld\ta,\";\"\t\t\t; semicolon"},
    {u"\tMVI A,'''' ; quote", u"\tld\ta,''''\t\t\t; quote"},
    {u"\tMVI A,'x ; never closed", u"\tld\ta,'x\t\t\t; never closed"},
    // An unmatched line comes back as written.
    {u"MSG:\tDB\t'Hello',0", u"MSG:\tDB\t'Hello',0", true},
    {u"\tfoo bar ; x", u"\tfoo\tbar\t\t\t; x", true},
    {u"\tFOO A ,B", u"\tFOO\tA ,B", true},
    // The memory operand may have blanks around it.
    {u"\tMOV A, M", u"\tld\ta,(hl)"},
    {u"\tADD\tM ", u"\tadd\ta,(hl)"},
    // An operand in grouping parentheses must not turn into a memory reference.
    {u"\tMVI A,(0D9H)", u"\tld\ta,0+(0D9H)"},
    {u"\tLXI B,(NEXT)+1", u"\tld\tbc,0+(NEXT)+1"},
    {u"\tJMP (X)", u"\tjp\t0+(X)"},
    {u"\tCPI (1)", u"\tcp\t0+(1)"},
    {u"\tLDA (X)", u"\tld\ta,((X))"},
    {u"\tMVI A, (5)", u"\tld\ta,0+ (5)"},
    // Blanks after the mnemonic and before the comma.
    {u" \tjmp \t0", u" \tjp\t0"},
    {u"\tMOV A ,B", u"\tld\ta,B"},
    {u"\tLXI H , 1234", u"\tld\thl, 1234"},
    {u"\tMVI A,'\t'", u"\tld\ta,'\t'"},
};
// LDA shows the limit of the "0+" rule: its Z80 row already puts the operand in parentheses, so
// (X) becomes ((X)) and needs no prefix.
INSTANTIATE_TEST_SUITE_P(SoundSplitting, TranslateLine, ::testing::ValuesIn(kSoundSplitting));

}  // namespace
}  // namespace mnemora
