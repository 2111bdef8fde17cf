// The encoders of both instruction sets, the comparison of a statement with its
// translation, and the check of listing row pairs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/BuiltinListings.h"
#include "engine/InstructionSet.h"
#include "engine/TranslationCheck.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

// The encoding as "3E n=5", or "-" when the set has none.
std::string Encoded(const InstructionSet& set, std::string_view statement) {
    const auto encoding = set.Encode(statement);
    return encoding ? ToUtf8(DescribeEncoding(*encoding)) : "-";
}

struct EncodeCase {
    std::string_view statement;
    std::string_view expected;
};

TEST(InstructionSet, Encodes8080Statements) {
    const EncodeCase cases[] = {
        {"MOV\tA,M", "7E"},
        {"mov  a , m\t; x, y", "7E"},
        {"MVI\tA,B", "3E n=B"},  // a register name is a symbol with a value in 8080 source
        {"LXI\tH,'a,b'", "21 nn='a,b'"},
        {"LXI\tH,(X)", "21 nn=(X)"},
        {"LDA\tBUF+1", "3A nn=BUF+1"},
        {"RST\t7", "FF"},
        {"RST\t1", "CF"},
        {"RST\t8", "-"},
        {"RST\tVEC", "-"},
        {"PUSH\tPSW", "F5"},
        {"HLT", "76"},
        {"MOV\tM,M", "-"},
        {"MOV\tA,B,C", "-"},
        {"MOV\tA,", "-"},
        {"MVI\tA,'x", "-"},  // a quote never closed
        {"MVI\tA,''''", "3E n=''''"},
        {"SAVEALL", "-"},
        {"DB\t1", "-"},
    };
    for (const EncodeCase& c : cases) EXPECT_EQ(Encoded(Builtin8080Set(), c.statement), c.expected) << c.statement;
}

TEST(InstructionSet, EncodesZ80Statements) {
    const EncodeCase cases[] = {
        {"ld\ta,(hl)", "7E"},
        {"LD A,( HL )", "7E"},
        {"ld\ta,B", "78"},  // a register, never a value
        {"ld\ta,(BUF)", "3A nn=BUF"},
        {"ld\ta,((BUF))", "3A nn=(BUF)"},
        {"ld\ta,0+(X)", "3E n=0+(X)"},
        {"ld\tb,(X)", "-"},  // memory into B: no such instruction
        {"ld\thl,SP", "-"},
        {"sbc\tb", "98"},
        {"sbc\ta,b", "98"},
        {"sub\ta,b", "-"},
        {"in\ta,(0FEH)", "DB n=0FEH"},
        {"out\t(c),a", "-"},
        {"rst\t38h", "FF"},
        {"rst\t$08", "CF"},
        {"rst\t7", "-"},
        {"jp\t(hl)", "E9"},
        {"jp\t(X)", "-"},
        {"jp\tpe,X", "EA nn=X"},
        {"ex\t(sp),hl", "E3"},
    };
    for (const EncodeCase& c : cases) EXPECT_EQ(Encoded(BuiltinZ80Set(), c.statement), c.expected) << c.statement;
}

TEST(InstructionSet, BothTablesCoverTheWholeInstructionSet) {
    // 244 opcodes of the 8080, the eight restarts in one row; the Z80 side has the
    // same forms plus MACRO-80's one-operand SBC.
    EXPECT_EQ(Builtin8080Set().FormCount(), 237u);
    EXPECT_EQ(BuiltinZ80Set().FormCount(), 246u);
}

// Register names have the numbers the Digital Research and Intel manuals give, which
// are the register fields of the encodings; an instruction name is its opcode with
// those fields zero (the manual's example: MOV is 40H).
TEST(InstructionSet, GivesRegisterAndInstructionNamesTheir8080Values) {
    const InstructionSet& set = Builtin8080Set();
    auto first = [&set](std::string_view statement) { return static_cast<int>(set.Encode(statement)->opcode[0]); };
    for (std::string_view r : {"B", "C", "D", "E", "H", "L", "M", "A"}) {
        const auto value = set.ValueOfName(r);
        ASSERT_TRUE(value && value->isRegister) << r;
        EXPECT_EQ(first("MOV\tB," + std::string(r)), 0x40 + value->value) << r;
    }
    EXPECT_EQ(first("LXI\tSP,0"), 0x01 + 8 * set.ValueOfName(std::string_view("sp"))->value);
    EXPECT_EQ(first("PUSH\tPSW"), 0xC5 + 8 * set.ValueOfName(std::string_view("Psw"))->value);
    const std::pair<std::string_view, int> opcodes[] = {{"MOV", 0x40},  {"RET", 0xC9}, {"NOP", 0},    {"call", 0xCD},
                                                        {"MVI", 0x06},  {"LXI", 0x01}, {"RST", 0xC7}, {"PUSH", 0xC5},
                                                        {"LDAX", 0x0A}, {"CMP", 0xB8}};
    for (const auto& [name, opcode] : opcodes) {
        const auto value = set.ValueOfName(name);
        ASSERT_TRUE(value && !value->isRegister) << name;
        EXPECT_EQ(value->value, opcode) << name;
    }
    EXPECT_FALSE(set.ValueOfName(std::string_view("LOOP")));
    EXPECT_FALSE(BuiltinZ80Set().ValueOfName(std::string_view("B")));  // Z80 assemblers give names no numbers
    // Which operands take a value: MVI's second, JMP's only, none of MOV's.
    EXPECT_EQ(set.ValueOperands(std::string_view("mvi")), 2u);
    EXPECT_EQ(set.ValueOperands(std::string_view("JMP")), 1u);
    EXPECT_EQ(set.ValueOperands(std::string_view("RST")), 1u);
    EXPECT_EQ(set.ValueOperands(std::string_view("MOV")), 0u);
    EXPECT_EQ(set.ValueOperands(std::string_view("SAVE")), 0u);
}

TEST(InstructionSet, RejectsMalformedTablesNamingTheLine) {
    const std::pair<std::string_view, std::string_view> tables[] = {
        {"# ok\nNOP\t\t00\nMOV\tA,B\n", "line 3"},
        {"MVI\tA,n\t3E\n", "line 1"},     // the value has no place in the bytes
        {"LXI\tH,nn\t21 n\n", "line 1"},  // bytes and operands disagree on its width
        {"NOP\t\tZZ\n", "line 1"},
        {"RST\trstnum\tC7\n", "line 1"},
        {"A\tB,C,D\t00\n", "line 1"},
        {"NOP\t\t00\nNOP\t\t01\n", "line 2"},  // the same form twice
        {".values\tb=0,c=x\n", "line 1"},
        {".values\tb=10\n", "line 1"},
    };
    for (const auto& [table, where] : tables) {
        try {
            InstructionSet::Parse(table);
            ADD_FAILURE() << "accepted: " << table;
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string_view(error.what()).find(where), std::string_view::npos) << error.what();
        }
    }
}

TEST(TranslationCheck, ComparesBytesAndOperandValues) {
    const TranslationCheck check;
    using Verdict = TranslationCheck::Verdict;
    const struct {
        std::string_view source, translation;
        Verdict verdict;
    } cases[] = {
        {"MVI\tA,(X+1)*2", "ld\ta,0+(X+1)*2", Verdict::Same},
        {"LXI\tH,x + 1", "ld\thl,X+1\t; c", Verdict::Same},
        {"LDA\t(BUF)", "ld\ta,((BUF))", Verdict::Same},
        {"MVI\tA,'a'", "ld\ta,'a'", Verdict::Same},
        {"MVI\tA,'a'", "LD\tA,'A'", Verdict::Differs},  // case inside quotes counts
        {"MVI\tA,' '", "ld\ta,''", Verdict::Differs},
        {"MVI\tA,5", "ld\ta,6", Verdict::Differs},
        {"LXI\tH,5", "ld\tl,5", Verdict::Differs},  // same expression, other width
        {"RST\t2", "rst\t10h", Verdict::Same},
        {"RST\t2", "rst\t16", Verdict::Same},
        {"RST\t2", "rst\t18h", Verdict::Differs},
        {"JZ\tX", "jp\tnz,X", Verdict::Differs},
        {"SAVE\tB", "SAVE\tB", Verdict::NotEncodable},
        {"MOV\tM,A", "ld\tm,a", Verdict::NotEncodable},
        // Numbers by their value; register and instruction names of the 8080 by theirs.
        {"MVI\tA,10", "ld\ta,0AH", Verdict::Same},
        {"MVI\tA,1$0B", "ld\ta,2", Verdict::Same},
        {"MVI\tH,RET", "ld\th,0C9H", Verdict::Same},
        {"MVI\tH,RET", "ld\th,RET", Verdict::Differs},
        {"MVI\tA,B", "ld\ta,0", Verdict::Same},
        {"LXI\tH,B*8+ret", "ld\thl,0*8+0c9h", Verdict::Same},
        {"LXI\tH,B*8+RET", "ld\thl,0*8+0CAH", Verdict::Differs},
        {"RST\tB", "rst\t0", Verdict::Same},
        {"JMP\tPO", "jp\tPO", Verdict::NotEncodable},  // a condition, no value, to a Z80 assembler
    };
    for (const auto& c : cases) {
        std::u16string difference;
        EXPECT_EQ(check.Compare(c.source, c.translation, &difference), c.verdict) << c.source << " | " << c.translation;
        // Both forms of text agree.
        const std::u16string source = FromUtf8Lenient(c.source), translation = FromUtf8Lenient(c.translation);
        EXPECT_EQ(check.Compare(std::u16string_view(source), std::u16string_view(translation)), c.verdict);
    }
    std::u16string difference;
    check.Compare(std::string_view("JZ\tX"), std::string_view("jp\tnz,X"), &difference);
    EXPECT_EQ(difference, u"8080 CA nn=X vs Z80 C2 nn=X");
    check.Compare(std::string_view("LXI\tH,B+RET"), std::string_view("ld\thl,B+RET"), &difference);
    EXPECT_EQ(difference, u"8080 21 nn=B+RET (B=0, RET=0C9H) vs Z80 21 nn=B+RET");
}

// Each value is read as its side's assembler reads it, names as unknowns: for the Zilog
// target an operand copied as written passes only where both readings group alike.
TEST(TranslationCheck, ComparesTheReadingsOfValuesNotTheirTexts) {
    using Verdict = TranslationCheck::Verdict;
    const struct {
        std::string_view source, translation;
        Verdict zilog, macro80;
    } cases[] = {
        {"MVI\tA,HIGH 1234H+1", "ld\ta,HIGH 1234H+1", Verdict::Differs, Verdict::Same},
        {"MVI\tA,HIGH X+1", "ld\ta,HIGH X+1", Verdict::Differs, Verdict::Same},
        {"MVI\tA,HIGH X+1", "ld\ta,0+(HIGH X)+1", Verdict::Same, Verdict::Same},
        {"MVI\tA,HIGH X+1", "ld\ta,HIGH (X+1)", Verdict::Differs, Verdict::Differs},
        {"MVI\tA,LOW X SHR 4", "ld\ta,LOW X SHR 4", Verdict::Differs, Verdict::Same},
        {"MVI\tA,LOW X SHR 4", "ld\ta,0+(LOW X) SHR 4", Verdict::Same, Verdict::Same},
        {"MVI\tA,HIGH 1234H+1", "ld\ta,13h", Verdict::Same, Verdict::Same},  // by value
        {"MVI\tA,X+1 AND 0FH", "ld\ta,X+1 AND 0FH", Verdict::Same, Verdict::Same},
        {"MVI\tA,X+1 AND 0FH", "ld\ta,X+(1 AND 0FH)", Verdict::Differs, Verdict::Differs},
        {"MVI\tA,NOT X EQ 0", "ld\ta,NOT (X EQ 0)", Verdict::Same, Verdict::Same},
        {"MVI\tA,HIGH A+B", "ld\ta,(HIGH 7)+0", Verdict::Same, Verdict::Same},   // register names by their numbers
        {"MVI\tA,NUL X", "ld\ta,NUL X", Verdict::Differs, Verdict::Same},        // read as no operator there
        {"MVI\tA,HIGH X&1", "ld\ta,HIGH X&1", Verdict::Differs, Verdict::Same},  // no expression to read
        {"MVI\tA,X&1", "ld\ta,X&1", Verdict::Same, Verdict::Same},
    };
    for (const auto& c : cases) {
        for (const auto& [reading, verdict] :
             {std::pair{ExpressionReading::Zilog, c.zilog}, std::pair{ExpressionReading::I8080, c.macro80}}) {
            EXPECT_EQ(TranslationCheck::Compare(c.source, c.translation, nullptr, nullptr, nullptr, reading), verdict)
                << c.source << " | " << c.translation << (reading == ExpressionReading::Zilog ? " (zilog)" : "");
            const std::u16string source = FromUtf8Lenient(c.source), translation = FromUtf8Lenient(c.translation);
            EXPECT_EQ(TranslationCheck::Compare(std::u16string_view(source), std::u16string_view(translation), nullptr,
                                                nullptr, nullptr, reading),
                      verdict);
        }
    }
    std::u16string difference;
    TranslationCheck::Compare(std::string_view("MVI\tA,HIGH 1234H+1"), std::string_view("ld\ta,HIGH 1234H+1"),
                              &difference, nullptr, nullptr, ExpressionReading::Zilog);
    EXPECT_EQ(difference, u"8080 3E n=HIGH 1234H+1 vs Z80 3E n=HIGH 1234H+1; read as (HIGH 1234H)+1 vs HIGH (1234H+1)");
}

// Values nested or long beyond what the reader takes are compared token by token, and
// never recursed into without end.
TEST(TranslationCheck, ValuesBeyondTheReadersLimitsAreComparedByTokens) {
    using Verdict = TranslationCheck::Verdict;
    const std::string nested = std::string(5000, '(') + "1" + std::string(5000, ')');
    const std::string prefixed = std::string(5000, '-') + "1";
    std::string sum = "1";
    for (int i = 0; i < 2000; ++i) sum += "+1";
    for (const std::string& value : {nested, prefixed, sum}) {
        const std::string source = "MVI\tA," + value, same = "ld\ta,0+" + value, other = "ld\ta,0+" + value + "+1";
        EXPECT_EQ(TranslationCheck::Compare(std::string_view(source), std::string_view(same)), Verdict::Same);
        EXPECT_EQ(TranslationCheck::Compare(std::string_view(source), std::string_view(other)), Verdict::Differs);
        EXPECT_EQ(TranslationCheck::Compare(std::string_view(source), std::string_view(same), nullptr, nullptr,
                                            nullptr, ExpressionReading::Zilog),
                  Verdict::Same);
    }
}

TEST(TranslationCheck, ANameTheSourceDefinesIsItsSymbol) {
    const DefinedName defined = [](std::u16string_view upper) { return upper == u"CMA"; };
    using Verdict = TranslationCheck::Verdict;
    EXPECT_EQ(TranslationCheck::Compare(std::string_view("JMP\tCMA"), std::string_view("jp\tCMA")), Verdict::Differs);
    EXPECT_EQ(TranslationCheck::Compare(std::string_view("JMP\tcma"), std::string_view("jp\tCMA"), nullptr, &defined),
              Verdict::Same);
    EXPECT_EQ(TranslationCheck::Compare(std::string_view("JMP\tRAL"), std::string_view("jp\tRAL"), nullptr, &defined),
              Verdict::Differs);
}

TEST(ListingCheck, BuiltinListingsEncodeTheSameRowByRow) {
    for (TargetAssembler target : {TargetAssembler::Macro80, TargetAssembler::Zilog}) {
        LineList source, destination;
        FillBuiltinListings(source, destination, target);
        int checked = 0;
        EXPECT_TRUE(CheckListingRows(source, destination, &checked).empty());
        EXPECT_EQ(checked, 119);
    }
}

// One row of the destination listing changed at a time; the check must name that row.
TEST(ListingCheck, FindsTheRowThatAMutationBroke) {
    const struct {
        int row;
        std::u16string_view mutated;
    } mutations[] = {
        {20, u"add\thl,de"},  // register pair swapped
        {80, u"push\tde"},    // register pair swapped
        {46, u"jp\tnz,$"},    // condition flipped
        {86, u"ret\tnc"},     // condition flipped
        {62, u"ld\thl,$"},    // (hl) for M dropped
        {33, u"inc\thl"},     // INR M lost its memory operand
        {47, u"ld\ta,$"},     // address read as a value
        {32, u"in\ta,$"},     // port lost its parentheses
        {101, u"rst\t20h"},   // restart vector
        {105, u"sub\t$"},     // SBB as SUB
        {9, u"ccf"},          // CMA as CMC
        {55, u"ld\tb,$"},     // destination register
    };
    for (const auto& mutation : mutations) {
        LineList source, destination;
        FillBuiltinListings(source, destination);
        std::u16string text = destination.Text();
        std::size_t start = 0;
        for (int row = 0; row < mutation.row; ++row) start = text.find(u"\r\n", start) + 2;
        text.replace(start, text.find(u"\r\n", start) - start, mutation.mutated);
        destination.SetText(text);
        const std::vector<ListingRowFault> faults = CheckListingRows(source, destination);
        ASSERT_EQ(faults.size(), 1u) << ToUtf8(mutation.mutated);
        EXPECT_EQ(faults[0].row, mutation.row) << ToUtf8(mutation.mutated);
    }
}

TEST(ListingCheck, RowsNoKeyReachesAreNotChecked) {
    LineList source, destination;
    source.SetText(u"mov\ta,$\r\nSAVEALL\r\nMOV\tA,$");
    destination.SetText(u"ld\tb,$\r\ncall\tsave\r\nld\ta,$");
    int checked = 0;
    EXPECT_TRUE(CheckListingRows(source, destination, &checked).empty());
    EXPECT_EQ(checked, 1);
}

}  // namespace
}  // namespace mnemora
