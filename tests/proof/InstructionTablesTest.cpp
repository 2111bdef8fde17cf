// The instruction tables checked against real assemblers: every row, written out with
// values for its operands, is encoded by the program and assembled by asm80 (8080 and
// Z80) and pasmo (Z80); the bytes must agree row by row.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/InstructionSet.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

namespace fs = std::filesystem;

struct Statement {
    std::string text;
    std::string bytes;  // what the program's encoder gives, values filled in
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    if (!text.empty() && text.back() == separator) fields.emplace_back();
    return fields;
}

// Each row of a table as statements: "n" as 5AH, "nn" as 1234H, a restart as each of
// its eight values.
std::vector<Statement> Statements(std::string_view table, const InstructionSet& set) {
    std::vector<Statement> statements;
    for (const std::string& line : Split(std::string(table), '\n')) {
        if (line.empty() || line[0] == '#' || line[0] == '.') continue;
        const std::vector<std::string> fields = Split(line, '\t');
        std::vector<std::string> variants{""};
        if (fields[1] == "rstnum" || fields[1] == "rstaddr") {
            variants.clear();
            for (int n = 0; n < 8; ++n)
                variants.push_back(fields[1] == "rstnum" ? std::to_string(n) : std::to_string(n * 8));
        } else {
            std::string operands;
            for (const std::string& operand : Split(fields[1], ',')) {
                if (!operands.empty()) operands += ',';
                operands += operand == "n"      ? "5AH"
                            : operand == "nn"   ? "1234H"
                            : operand == "(n)"  ? "(5AH)"
                            : operand == "(nn)" ? "(1234H)"
                                                : operand;
            }
            variants[0] = operands;
        }
        for (const std::string& operands : variants) {
            Statement statement{fields[0] + (operands.empty() ? "" : "\t" + operands), ""};
            const auto encoding = set.Encode(std::string_view(statement.text));
            EXPECT_TRUE(encoding) << "no encoding for its own row: " << statement.text;
            if (!encoding) continue;
            for (std::size_t i = 0; i < encoding->opcodeLength; ++i)
                statement.bytes.push_back(static_cast<char>(encoding->opcode[i]));
            if (encoding->valueWidth == 1) statement.bytes += '\x5A';
            if (encoding->valueWidth == 2) statement.bytes += "\x34\x12";
            statements.push_back(statement);
        }
    }
    return statements;
}

// Assembles the statements, one program, and compares the image with the encoder's
// bytes statement by statement.
void ExpectAssembledBytes(const std::vector<Statement>& statements, const std::string& assembler,
                          const std::string& machine,
                          const std::function<std::string(const std::string&)>& spell = {}) {
    SCOPED_TRACE(assembler + " " + machine);
    test::TempDir dir;
    std::string source = "\tORG\t100H\n", expected;
    for (const Statement& statement : statements) {
        source += "\t" + (spell ? spell(statement.text) : statement.text) + "\n";
        expected += statement.bytes;
    }
    test::WriteBytes(dir / "table.asm", source);
    const auto run = assembler == "pasmo"
                         ? test::RunProcess(MNEMORA_PASMO, {"--bin", "table.asm", "table.com"}, {}, dir.path())
                         : test::RunProcess(MNEMORA_ASM80, {"-m", machine, "-t", "com", "-o", "table.com", "table.asm"},
                                            {}, dir.path());
    ASSERT_TRUE(run.exitCode == 0 && run.out.find("ERROR") == std::string::npos && fs::exists(dir / "table.com"))
        << run.out << run.err;
    const std::string image = test::ReadBytes(dir / "table.com");
    std::size_t at = 0;
    for (const Statement& statement : statements) {
        EXPECT_EQ(image.substr(at, statement.bytes.size()), statement.bytes) << statement.text;
        at += statement.bytes.size();
    }
    EXPECT_EQ(image.size(), expected.size());
}

TEST(InstructionTables, The8080TableAgreesWithAsm80) {
    ExpectAssembledBytes(Statements(Builtin8080Table(), Builtin8080Set()), "asm80", "I8080");
}

TEST(InstructionTables, TheZ80TableAgreesWithAsm80AndPasmo) {
    const std::vector<Statement> statements = Statements(BuiltinZ80Table(), BuiltinZ80Set());
    EXPECT_GE(statements.size(), 253u);
    // These assemblers take SBC with two operands only; MACRO-80's one-operand form
    // is the same instruction.
    const auto twoOperandSbc = [](const std::string& text) {
        const bool oneOperand = text.rfind("sbc\t", 0) == 0 && text.find(',') == std::string::npos;
        return oneOperand ? "sbc\ta," + text.substr(4) : text;
    };
    ExpectAssembledBytes(statements, "asm80", "Z80", twoOperandSbc);
    ExpectAssembledBytes(statements, "pasmo", "Z80", twoOperandSbc);
}

}  // namespace
}  // namespace mnemora
