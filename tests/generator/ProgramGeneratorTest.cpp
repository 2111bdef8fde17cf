// The generated programs must keep exercising every form the equivalence proof relies
// on; a generator that silently stopped writing some form would weaken the proof.
#include <gtest/gtest.h>

#include <regex>

#include "generator/ProgramGenerator.h"

namespace mnemora {
namespace {

std::string AllSeeds() {
    std::string text;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) text += test::GenerateProgram(seed, 300).text;
    return text;
}

TEST(ProgramGenerator, IsDeterministicPerSeed) {
    EXPECT_EQ(test::GenerateProgram(7, 300).text, test::GenerateProgram(7, 300).text);
    EXPECT_NE(test::GenerateProgram(7, 300).text, test::GenerateProgram(8, 300).text);
    EXPECT_GT(test::GenerateProgram(7, 300).lines, 300);
}

TEST(ProgramGenerator, WritesEveryInstructionAndForm) {
    const std::string text = AllSeeds();
    const char* const mnemonics[] = {
        "MOV", "MVI", "LXI",  "LDA",  "STA",  "LHLD", "SHLD", "LDAX", "STAX", "XCHG", "ADD", "ADC", "SUB",
        "SBB", "ANA", "XRA",  "ORA",  "CMP",  "ADI",  "ACI",  "SUI",  "SBI",  "ANI",  "XRI", "ORI", "CPI",
        "INR", "DCR", "INX",  "DCX",  "DAD",  "DAA",  "CMA",  "STC",  "CMC",  "RLC",  "RRC", "RAL", "RAR",
        "JMP", "JNZ", "JZ",   "JNC",  "JC",   "JPO",  "JPE",  "JP",   "JM",   "CALL", "CNZ", "CZ",  "CNC",
        "CC",  "CPO", "CPE",  "CP",   "CM",   "RET",  "RNZ",  "RZ",   "RNC",  "RC",   "RPO", "RPE", "RP",
        "RM",  "RST", "PCHL", "SPHL", "XTHL", "PUSH", "POP",  "IN",   "OUT",  "EI",   "DI",  "HLT", "NOP"};
    for (const char* mnemonic : mnemonics) {
        const std::regex used(std::string(R"((^|[\s:]))") + mnemonic + R"(([ \t]|\r))", std::regex::icase);
        EXPECT_TRUE(std::regex_search(text, used)) << mnemonic;
    }
    const char* const forms[] = {
        R"(MOV[ \t]+[A-L],M)",  // the memory operand
        R"(MOV[ \t]+M,[A-L])",
        R"(LXI[ \t]+SP,)",  // every register pair
        R"(PUSH[ \t]+PSW)",
        R"(RST[ \t]+7)",
        R"(';')",
        R"(':')",
        R"(',')",                       // quoted separators
        R"(MVI[ \t]+\w,\(0[A-F]9H\))",  // grouping parentheses
        R"(LXI[ \t]+\w+ ?, ?\(\w+\)\+1)",
        R"(LDA[ \t]+\(\w+\))",
        R"(OUT[ \t]+\(K\d\))",
        R"(MOV[ \t]+\w ,)",  // a blank before the comma
        R"(^\t[A-Z]+ \t)",   // a space before the TAB after a mnemonic
        R"(^(ENDLOOP|DBLADD|RELOAD|IFLAG|COMMAND):)",
        R"(^L\d+:\r)",  // a label alone
        R"(^K\d[ \t]+EQU)",
        R"(\tDB\t)",
        R"(\tdw\t)",
        R"(\tDS\t)",
        R"(^;)",
        R"(\t; )",
        R"(^\r)",  // comments and blank lines
        R"(^\tmov\t)",
        R"(^\tMov\t)",  // letter cases
    };
    for (const char* form : forms)
        EXPECT_TRUE(std::regex_search(text, std::regex(form, std::regex::multiline | std::regex::icase))) << form;
}

TEST(ProgramGenerator, WritesTheOtherDialectsFormsAndTheirReference) {
    std::string text, reference;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const auto program = test::GenerateProgram(seed, 300, test::Dialect::Extended);
        text += program.text;
        reference += program.reference;
    }
    const char* const forms[] = {
        R"(^\t\w+[ \t]+[^;\r]*(!|\t!\t)[ \t]*\w+)",  // statements joined by "!"
        R"(^L\d+\t[A-Z]+)",                          // a label without colon before an instruction
        R"(^(EX|JR|DJNZ|IX)\b)",                     // labels named like Z80 words
        R"(^INC\b)",
        R"(^R\b)",  // constants named like Z80 words
        R"(^\w+\tSET\t)",
        R"(^\w+\tDB\t'Text)",  // labelled data without colon
    };
    for (const char* form : forms)
        EXPECT_TRUE(std::regex_search(text, std::regex(form, std::regex::multiline))) << form;
    // The reference holds one statement a line and every label with its colon.
    EXPECT_FALSE(std::regex_search(reference, std::regex(R"(^[^;'\r]*!)", std::regex::multiline)));
    EXPECT_FALSE(std::regex_search(reference, std::regex(R"(^[A-Z]\w*\t(?!(EQU|=)\t))", std::regex::multiline)));
}

}  // namespace
}  // namespace mnemora
