// The operator table checked against real assemblers: how tightly each operator binds
// for Zilog-syntax assemblers is pasmo's, and asm80, which knows no operator word,
// refuses them rather than reading them otherwise. And the translation of operands that
// the two readings group apart (the case zilog_operators) assembles with pasmo to the
// bytes that 8080 assemblers give them.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/Expressions.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

namespace fs = std::filesystem;

// Expressions that tell the levels of the operators apart, with the value MACRO-80
// and Intel's ASM80 give them by their manuals' order: HIGH and LOW first; then *, /,
// MOD, SHL, SHR; unary minus; + and -; the comparisons; NOT; AND; OR and XOR.
constexpr struct {
    const char* expression;
    long value8080;
} kLevels[] = {
    {"HIGH 1234H+1", 0x13},        {"LOW 1234H+1", 0x35},     {"LOW 1234H SHR 4", 0x03},
    {"HIGH 1234H*100H", 0x1200},   {"HIGH 1234H OR 1", 0x13}, {"HIGH 1234H EQ 12H", 0xFFFF},
    {"HIGH 1234H AND 0FH", 0x02},  {"HIGH NOT 0", 0xFF},      {"NOT 1+1", 0xFFFD},
    {"NOT 1 EQ 0", 0xFFFF},        {"NOT 1 AND 3", 0x02},     {"1 EQ 1 AND 1", 0x01},
    {"4 OR 1 XOR 5", 0x00},        {"5 AND 3 OR 8", 0x09},    {"2-1 SHL 1", 0x00},
    {"1 SHR 1 SHL 1", 0x00},       {"7 MOD 4*2", 0x06},       {"-1 SHR 8", 0x0000},
    {"3 LT 2+2", 0xFFFF},          {"1+1 EQ 2", 0xFFFF},      {"-7/2", 0xFFFD},
    {"2*3 MOD 4", 0x02},           {"8-2-1", 0x05},           {"1 NE 2", 0xFFFF},
    {"2 LE 1+1", 0xFFFF},          {"3 GT 1+1", 0xFFFF},      {"1 GE 1 AND 0", 0x00},
    {"HIGH 1234H LE 12H", 0xFFFF},
};

std::optional<long> ValueAs(const char* expression, ExpressionReading reading) {
    Expression<char> read;
    if (!read.Read(std::string_view(expression), reading)) return std::nullopt;
    return read.Value();
}

TEST(OperatorTable, The8080LevelsGiveTheValuesOfTheManuals) {
    for (const auto& level : kLevels)
        EXPECT_EQ(ValueAs(level.expression, ExpressionReading::I8080), level.value8080) << level.expression;
}

// Each expression as "ld hl,EXPRESSION" in one program: the two bytes pasmo writes are
// the value the program gives it in the Zilog reading.
TEST(OperatorTable, TheZilogLevelsArePasmos) {
    ASSERT_TRUE(fs::exists(MNEMORA_PASMO)) << "pasmo is missing (bash scripts/test.sh installs it)";
    test::TempDir dir;
    std::string source = "\tORG\t100H\n";
    for (const auto& level : kLevels) source += "\tld\thl," + std::string(level.expression) + "\n";
    test::WriteBytes(dir / "levels.asm", source);
    const auto run = test::RunProcess(MNEMORA_PASMO, {"--bin", "levels.asm", "levels.bin"}, {}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string image = test::ReadBytes(dir / "levels.bin");
    ASSERT_EQ(image.size(), 3 * std::size(kLevels));
    int differing = 0;
    for (std::size_t i = 0; i < std::size(kLevels); ++i) {
        const long pasmo = static_cast<unsigned char>(image[3 * i + 1]) | static_cast<unsigned char>(image[3 * i + 2])
                                                                              << 8;
        const auto zilog = ValueAs(kLevels[i].expression, ExpressionReading::Zilog);
        EXPECT_EQ(zilog, pasmo) << kLevels[i].expression;
        differing += zilog != kLevels[i].value8080;
    }
    EXPECT_GE(differing, 6) << "the expressions no longer show where the readings part";
}

// asm80 reads none of the operator words, and says so: its users get an error, never
// other bytes.
TEST(OperatorTable, Asm80RefusesEveryOperatorWord) {
    ASSERT_TRUE(fs::exists(MNEMORA_ASM80)) << "asm80 is missing: run 'npm ci' in tests/";
    for (const char* expression : {"HIGH 1234H", "LOW 1234H", "NOT 1", "7 MOD 2", "1 SHL 2", "8 SHR 2", "3 AND 1",
                                   "1 OR 2", "3 XOR 1", "1 EQ 1", "1 LT 2"}) {
        test::TempDir dir;
        test::WriteBytes(dir / "word.asm", "\tORG\t100H\n\tld\ta," + std::string(expression) + "\n");
        const auto run =
            test::RunProcess(MNEMORA_ASM80, {"-m", "Z80", "-t", "com", "-o", "word.com", "word.asm"}, {}, dir.path());
        EXPECT_TRUE(run.out.find("ERROR") != std::string::npos || run.err.find("ERROR") != std::string::npos)
            << expression << ":\n"
            << run.out << run.err;
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The case's lines name in their comments what 8080 assemblers read ("; reads MVI
// A,13H"): the program of those statements, assembled by asm80, and the translation
// of the lines, assembled by pasmo, give the same bytes. Lines that are kept and
// reported (operators that Zilog-syntax assemblers do not all read alike) are left
// out of both.
TEST(ZilogOperators, TheTranslationAssemblesToTheValuesOf8080Assemblers) {
    ASSERT_TRUE(fs::exists(MNEMORA_ASM80)) << "asm80 is missing: run 'npm ci' in tests/";
    ASSERT_TRUE(fs::exists(MNEMORA_PASMO)) << "pasmo is missing (bash scripts/test.sh installs it)";
    const fs::path base = fs::path(MNEMORA_CASES_DIR) / "zilog_operators";
    test::TempDir dir;
    const auto translate = test::RunProcess(
        MNEMORA_CLI, {"--target=zilog", "--verify", "-o", (dir / "z80.mac").string(), base.string() + ".asm"});
    ASSERT_LT(translate.exitCode, 2) << translate.err;
    EXPECT_NE(translate.err.find(" 0 of them differ"), std::string::npos) << translate.err;

    const std::vector<std::string> source = Lines(test::ReadBytes(base.string() + ".asm"));
    const std::vector<std::string> translation = Lines(test::ReadBytes(dir / "z80.mac"));
    ASSERT_EQ(source.size(), translation.size());
    std::string reference, z80;
    int statements = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const std::string& line = source[i];
        const std::size_t reads = line.find("; reads ");
        if (reads != std::string::npos) {
            const std::size_t colon = line.find(':');
            const std::string label = colon < reads ? line.substr(0, colon + 1) : "";
            reference += label + "\t" + line.substr(reads + 8) + "\n";
            z80 += translation[i] + "\n";
            ++statements;
        } else if (line.find("ORG") != std::string::npos) {
            reference += line + "\n";
            z80 += translation[i] + "\n";
        }
    }
    ASSERT_GT(statements, 20);
    test::WriteBytes(dir / "reference.asm", reference);
    test::WriteBytes(dir / "z80.asm", z80);
    const auto asm80 = test::RunProcess(MNEMORA_ASM80, {"-m", "I8080", "-t", "com", "-o", "i8080.com", "reference.asm"},
                                        {}, dir.path());
    ASSERT_TRUE(asm80.exitCode == 0 && asm80.out.find("ERROR") == std::string::npos && fs::exists(dir / "i8080.com"))
        << asm80.out << asm80.err;
    const auto pasmo = test::RunProcess(MNEMORA_PASMO, {"--bin", "z80.asm", "z80.bin"}, {}, dir.path());
    ASSERT_EQ(pasmo.exitCode, 0) << pasmo.out << pasmo.err;
    EXPECT_EQ(test::ReadBytes(dir / "z80.bin"), test::ReadBytes(dir / "i8080.com"));
}

}  // namespace
}  // namespace mnemora
