/*
 * Builds a random 8080 source text from a seed, one statement after another, by drawing from fixed
 * word lists. A run names its symbols, writes the constants, places most labels at random
 * statements, emits the instructions, then defines the leftover labels in a data area. Two texts
 * grow side by side: the program as a dialect writes it, and a reference with one statement a
 * line. Every choice comes from one random stream, so an added, dropped or reordered draw changes
 * all that follows it for a seed. Draws that only the extended dialect needs stand behind its
 * flag, which leaves the MACRO-80 stream alone.
 */
#include "generator/ProgramGenerator.h"

#include <array>
#include <random>
#include <string_view>
#include <vector>

namespace mnemora::test {
namespace {

using Words = std::vector<std::string_view>;

// Words are picked by index modulo the list's size, so adding, removing or reordering entries in
// any of these lists changes the programs that existing seeds give. M is the memory operand, the
// byte HL points to.
const Words kRegisters = {"A", "B", "C", "D", "E", "H", "L", "M"};
const Words kPairs = {"B", "D", "H", "SP"};
// PUSH and POP take PSW where LXI, INX, DCX and DAD take SP, hence two lists of pairs.
const Words kStackPairs = {"B", "D", "H", "PSW"};
// LDAX and STAX exist for B and D only.
const Words kIndexPairs = {"B", "D"};
// Suffixes: J, C or R in front gives the conditional jump, call or return, such as JNZ, CNZ and
// RNZ.
const Words kConditions = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
const Words kAluRegister = {"ADD", "ADC", "SUB", "SBB", "ANA", "XRA", "ORA", "CMP"};
const Words kAluImmediate = {"ADI", "ACI", "SUI", "SBI", "ANI", "XRI", "ORI", "CPI"};
const Words kNoOperand = {"NOP", "DAA",  "CMA",  "STC",  "CMC",  "RLC", "RRC", "RAL", "RAR",
                          "RET", "PCHL", "SPHL", "XTHL", "XCHG", "EI",  "DI",  "HLT"};
// Labels that begin with a directive word; a label is no directive.
const Words kDirectiveLikeLabels = {"ENDLOOP", "DBLADD", "RELOAD", "IFLAG", "COMMAND", "DSPLY", "TITLES", "PAGES"};
// Some of these hold a colon, a comma, an equals sign or a lone apostrophe, so a reader that looks
// for separators or quotes inside a comment is caught out.
const Words kCommentWords = {"load",  "count",      "next byte", "loop back", "done?",
                             "A = 0", "see: above", "x, y",      "save it",   "it's fine"};

// Names that Z80 assemblers reserve, for the symbols of an extended-syntax program.
const Words kZ80WordLabels = {"EX", "JR", "DJNZ", "IX"};

// Names that Digital Research's and Intel's assemblers read as numbers where a value
// belongs, with those numbers as their manuals give them: the registers' numbers and
// instructions' opcodes with the register fields zero.
const std::array<std::pair<std::string_view, std::string_view>, 20> kValueNames = {{
    {"B", "0"},     {"C", "1"},      {"D", "2"},      {"E", "3"},       {"H", "4"},
    {"L", "5"},     {"M", "6"},      {"A", "7"},      {"SP", "6"},      {"PSW", "6"},
    {"NOP", "0"},   {"RET", "0C9H"}, {"JMP", "0C3H"}, {"CALL", "0CDH"}, {"MOV", "40H"},
    {"MVI", "06H"}, {"IN", "0DBH"},  {"OUT", "0D3H"}, {"CMA", "2FH"},   {"XCHG", "0EBH"},
}};

class Generator {
public:
    Generator(std::uint32_t seed, int statements, Dialect dialect)
        : random_(seed), statements_(statements), extended_(dialect == Dialect::Extended) {}

    // Meant for one call per object: labels_ and out_ are appended to and never cleared.
    GeneratedProgram Run();

private:
    // Gives 0 to n-1; n must be above zero. The plain modulo is slightly uneven but repeatable:
    // the standard fixes the output of mt19937, while the results of its distributions may differ
    // between libraries.
    int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    // The list must not be empty, or Pick would divide by zero. The returned view points at the
    // literal, not into the list, so it outlives a temporary list.
    std::string_view From(const Words& words) {
        return words[static_cast<std::size_t>(Pick(static_cast<int>(words.size())))];
    }

    // Upper, lower or mixed case for a mnemonic or register name.
    std::string Cased(std::string_view word);
    std::string Immediate8();
    std::string Immediate16();
    std::string Address();
    // Needs labels_ filled, which Run does before it writes any statement.
    std::string Label() { return labels_[static_cast<std::size_t>(Pick(static_cast<int>(labels_.size())))]; }
    // Callers pass 0 to 7. MACRO-80 programs get K0 to K7; extended ones get K0 to K5, then INC
    // for 6 and R for 7.
    std::string Constant(int k) const { return extended_ && k >= 6 ? (k == 6 ? "INC" : "R") : "K" + std::to_string(k); }
    std::string Comment() { return std::string(";") + (Chance(50) ? " " : "") + std::string(From(kCommentWords)); }

    // One instruction: mnemonic and operand text (operands already joined).
    std::pair<std::string, std::string> Instruction();
    void EmitInstruction(const std::string& label);
    // The extended-syntax form of one instruction; several may share a line.
    void EmitExtended(const std::string& label, const std::string& body, const std::string& comment,
                      const std::string& referenceBody);
    // A label on a line of its own, or before data: column 1 without colon at times.
    std::string LabelField(const std::string& name, const std::string& separator) {
        // Without the colon a tab always follows the name and the separator is ignored. MACRO-80
        // stops at the flag and makes no draw here.
        return extended_ && Chance(50) ? name + "\t" : name + ":" + separator;
    }
    void Line(const std::string& text) { Line(text, text); }
    void Line(const std::string& text, const std::string& reference) {
        // The open line goes out first; otherwise this text would overtake statements that the
        // reference already holds, and the two would differ in order.
        FlushOpenLine();
        out_.text += text;
        out_.text += "\r\n";
        out_.reference += reference;
        out_.reference += "\r\n";
        ++out_.lines;
    }
    // Adds nothing to the line count, since EmitExtended counts a line when it opens it.
    void FlushOpenLine() {
        if (openLine_.empty()) return;
        out_.text += openLine_ + "\r\n";
        openLine_.clear();
    }

    std::mt19937 random_;
    int statements_;
    bool extended_;
    std::vector<std::string> labels_;
    GeneratedProgram out_;
    std::string openLine_;  // an extended-syntax line that more statements may join
};

std::string Generator::Cased(std::string_view word) {
    std::string text(word);
    const int style = Pick(10);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Styles 0 to 2 lower everything, 3 keeps the first letter, 4 lowers every second one, and
        // 5 to 9 change nothing. MOV becomes mov, Mov, MoV or stays MOV; a one-letter register is
        // lowered by styles 0 to 2 only.
        const bool lower = style < 3 || (style == 3 && i > 0) || (style == 4 && i % 2 == 1);
        if (lower && text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] + 32);
    }
    return text;
}

// Each form stays within a byte: constants are at most 200, so with an added digit the sum reaches
// 209 at most.
std::string Generator::Immediate8() {
    switch (Pick(10)) {
        case 0: return std::to_string(Pick(256));
        case 1: {
            static const char* const kHex = "0123456789ABCDEF";
            const int value = Pick(256);
            std::string hex = std::string(1, kHex[value >> 4]) + kHex[value & 15] + "H";
            // A hexadecimal number must start with a digit or it reads as a name: 200 gives C8H
            // and is written 0C8H, while 18 stays 12H.
            return (hex[0] >= 'A' ? "0" : "") + hex;
        }
        case 2: {
            static const std::array<std::string_view, 8> kChars = {"'A'", "'z'", "';'", "':'",
                                                                   "','", "' '", "'0'", "'$'"};
            return std::string(kChars[static_cast<std::size_t>(Pick(8))]);
        }
        case 3: return "\"" + std::string(1, static_cast<char>('a' + Pick(26))) + "\"";
        case 4: return Constant(Pick(8));
        case 5: return Constant(Pick(8)) + "+" + std::to_string(Pick(10));
        case 6: return "(" + Constant(Pick(8)) + ")";
        case 7: return "(0" + std::string(1, "ABCDEF"[Pick(6)]) + "9H)";
        case 8: return "(" + std::to_string(Pick(100)) + ")+1";
        default: return std::to_string(Pick(10));
    }
}

std::string Generator::Immediate16() {
    switch (Pick(6)) {
        case 0: return std::to_string(Pick(65536));
        case 1: return "1234H";
        case 2: return "(" + Label() + ")+1";
        case 3: return Label() + "+" + std::to_string(Pick(16));
        default: return Label();
    }
}

std::string Generator::Address() { return Chance(20) ? "(" + Label() + ")" : Label(); }

// Operand blanks and commas are settled here, while the mnemonic comes back in upper case for the
// caller to change. Jump and call targets are random labels, so the program is made to be
// assembled, with no promise of a sensible run.
std::pair<std::string, std::string> Generator::Instruction() {
    auto reg = [&] { return Cased(From(kRegisters)); };
    switch (Pick(22)) {
        case 0:
        case 1: {
            std::string_view to = From(kRegisters), from = From(kRegisters);
            // The 8080 has no MOV M,M; its bit pattern is HLT. The pair becomes MOV M,A instead.
            if (to == "M" && from == "M") from = "A";
            return {"MOV", Cased(to) + (Chance(15) ? " ," : ",") + Cased(from)};
        }
        case 2: return {"MVI", reg() + "," + Immediate8()};
        case 3: return {"LXI", Cased(From(kPairs)) + (Chance(15) ? " , " : ",") + Immediate16()};
        case 4: return {std::string(Pick(2) ? "LDA" : "STA"), Address()};
        case 5: return {std::string(Pick(2) ? "LHLD" : "SHLD"), Address()};
        case 6: return {std::string(Pick(2) ? "LDAX" : "STAX"), Cased(From(kIndexPairs))};
        case 7:
        case 8: return {std::string(From(kAluRegister)), reg()};
        case 9: return {std::string(From(kAluImmediate)), Immediate8()};
        case 10: return {std::string(Pick(2) ? "INR" : "DCR"), reg()};
        case 11: return {std::string(From({"INX", "DCX", "DAD"})), Cased(From(kPairs))};
        case 12: return {std::string(Pick(2) ? "PUSH" : "POP"), Cased(From(kStackPairs))};
        case 13: return {"J" + std::string(From(kConditions)), Label()};
        // Pick(3) is nonzero two times in three, so JMP comes twice as often as CALL.
        case 14: return {Pick(3) ? "JMP" : "CALL", Chance(10) ? "(" + Label() + ")" : Label()};
        case 15: return {"C" + std::string(From(kConditions)), Label()};
        case 16: return {"R" + std::string(From(kConditions)), ""};
        case 17: return {"RST", std::to_string(Pick(8))};
        case 18:
            return {std::string(Pick(2) ? "IN" : "OUT"), Chance(30) ? "(" + Constant(Pick(8)) + ")" : Immediate8()};
        // Takes 19 to 21, three draws in 22, because this list holds many instructions.
        default: return {std::string(From(kNoOperand)), ""};
    }
}

void Generator::EmitInstruction(const std::string& label) {
    // Drawn before the dialect is looked at; the extended branch may throw the result away and put
    // a value-name instruction in its place.
    auto [mnemonic, operands] = Instruction();
    if (extended_) {
        std::string referenceOperands = operands;
        // A register or instruction name where a value belongs; the reference writes
        // its number.
        if (Chance(8)) {
            // None of these names is also a label or constant of the program, so no symbol can
            // take the place of the number.
            const auto& [name, number] =
                kValueNames[static_cast<std::size_t>(Pick(static_cast<int>(kValueNames.size())))];
            const std::string reg(From(kRegisters));
            mnemonic = "MVI";
            operands = reg + "," + Cased(name);
            referenceOperands = reg + "," + std::string(number);
            // The larger expression needs a 16-bit operand: XCHG stands for 0EBH, or 235, and
            // 235*2+1 is 471. The text then reads LXI H,XCHG*2+1 and the reference LXI H,0EBH*2+1.
            if (Chance(40)) {
                mnemonic = "LXI";
                operands = "H," + Cased(name) + "*2+1";
                referenceOperands = "H," + std::string(number) + "*2+1";
            }
        }
        // Only the text has its mnemonic's case varied; the reference keeps it in upper case. Both
        // share the same blank before the operands.
        std::string body = Cased(mnemonic), referenceBody = mnemonic;
        if (!operands.empty()) {
            const std::string blank = Chance(70) ? "\t" : " ";
            body += blank + operands;
            referenceBody += blank + referenceOperands;
        }
        EmitExtended(label, body, Chance(30) ? "\t" + Comment() : "", referenceBody);
        return;
    }
    std::string line;
    if (!label.empty())
        line = label + ":" + (Chance(70) ? "\t" : " ");
    else
        line = Chance(10) ? "    " : "\t";
    line += Cased(mnemonic);
    if (!operands.empty()) {
        // Half of the draws give a plain tab; the other three forms get a sixth each.
        switch (Pick(6)) {
            case 0: line += " "; break;
            case 1: line += " \t"; break;
            case 2: line += "  "; break;
            default: line += "\t";
        }
        line += operands;
    }
    if (Chance(30)) line += std::string(static_cast<std::size_t>(1 + Pick(3)), Chance(80) ? '\t' : ' ') + Comment();
    Line(line);
}

// A statement joins the open line after a "!" when it has no label; a comment or
// chance closes the line. The reference gets every statement on a line of its own.
void Generator::EmitExtended(const std::string& label, const std::string& body, const std::string& comment,
                             const std::string& referenceBody) {
    // Written at once, while the text may wait in openLine_. Here a label always gets its colon,
    // whatever LabelField chooses for the text.
    out_.reference += (label.empty() ? "\t" : label + ":\t") + referenceBody + comment + "\r\n";
    // A labelled statement always starts a new line, so a label never lands behind a "!".
    if (!openLine_.empty() && label.empty()) {
        openLine_ += (Chance(50) ? " ! " : "\t!\t") + body;
    } else {
        FlushOpenLine();
        openLine_ = (label.empty() ? "\t" : LabelField(label, "\t")) + body;
        ++out_.lines;
    }
    // The comment is added only as the line closes, so no statement is ever joined behind it. The
    // chance is drawn only when there is no comment.
    if (!comment.empty() || Chance(60)) {
        openLine_ += comment;
        FlushOpenLine();
    }
}

GeneratedProgram Generator::Run() {
    // 300 statements give 50 labels. The minimum of 8 is the size of kDirectiveLikeLabels, so even
    // a short program has all of those names.
    const int labelCount = std::max(8, statements_ / 6);
    const std::size_t reservedFrom = kDirectiveLikeLabels.size();
    // Names stay unique because the L names carry their index. After the eight directive-like
    // ones, index 8 is EX in an extended program and L8 in a MACRO-80 one; index 12 is L12 in
    // both.
    for (int i = 0; i < labelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at < reservedFrom)
            labels_.emplace_back(kDirectiveLikeLabels[at]);
        else if (extended_ && at - reservedFrom < kZ80WordLabels.size())
            labels_.emplace_back(kZ80WordLabels[at - reservedFrom]);
        else
            labels_.push_back("L" + std::to_string(i));
    }
    Line("; generated 8080 program");
    Line("");
    // Constants come before the code that uses them, with values from 1 to 200; the upper limit
    // keeps the sums in Immediate8 within a byte.
    for (int k = 0; k < 8; ++k) {
        // Picks 0, 3 and 6, that is K0, K3 and INC. The reference writes "=" where the text has
        // SET.
        if (extended_ && k % 3 == 0) {
            const std::string value = std::to_string(Pick(200) + 1);
            Line(Constant(k) + "\tSET\t" + value, Constant(k) + "\t=\t" + value);
            continue;
        }
        Line(Constant(k) + (Chance(50) ? "\tEQU\t" : " EQU ") + std::to_string(Pick(200) + 1) +
             (Chance(30) ? "\t" + Comment() : ""));
    }
    Line("\tORG\t100H");

    // Each label is defined once, spread over the code; the rest go to the data area.
    std::vector<int> definedAt(static_cast<std::size_t>(labelCount), -1);
    // A label that fails the chance keeps -1, which marks it for the data area.
    for (int i = 0; i < labelCount; ++i)
        if (Chance(85)) definedAt[static_cast<std::size_t>(i)] = Pick(std::max(1, statements_));
    // Turns the table round, from label to statement into statement to labels, so the loop below
    // finds the labels due at each statement.
    std::vector<std::vector<int>> labelsAt(static_cast<std::size_t>(std::max(1, statements_)));
    for (int i = 0; i < labelCount; ++i)
        if (definedAt[static_cast<std::size_t>(i)] >= 0)
            labelsAt[static_cast<std::size_t>(definedAt[static_cast<std::size_t>(i)])].push_back(i);

    for (int s = 0; s < statements_; ++s) {
        const std::vector<int>& here = labelsAt[static_cast<std::size_t>(s)];
        std::string inlineLabel;
        for (std::size_t k = 0; k < here.size(); ++k) {
            const std::string& name = labels_[static_cast<std::size_t>(here[k])];
            // Several labels may fall on one statement, but an instruction line holds one. Only
            // the last can go there; those before it, and the last itself in 40 percent of cases,
            // get lines of their own.
            if (k + 1 == here.size() && Chance(60)) {
                inlineLabel = name;
            } else {
                const std::string comment = Chance(20) ? "\t" + Comment() : "";
                Line(LabelField(name, "") + comment, name + ":" + comment);
            }
        }
        // Blank, comment-only and blanks-only lines come before one statement in twenty each.
        // Going through Line, they also end an open extended line.
        switch (Pick(20)) {
            case 0: Line(""); break;
            case 1: Line(Chance(50) ? Comment() : "\t" + Comment()); break;
            case 2: Line(Chance(50) ? "  " : "\t"); break;
            default: break;
        }
        EmitInstruction(inlineLabel);
    }

    // Also flushes an extended line that the last instruction left open.
    Line("; data");
    for (int i = 0; i < labelCount; ++i) {
        // Already defined in the code; a second definition would make the program invalid.
        if (definedAt[static_cast<std::size_t>(i)] >= 0) continue;
        const std::string& name = labels_[static_cast<std::size_t>(i)];
        switch (Pick(4)) {
            case 0: {
                // The quoted text holds a comma, a colon and a semicolon, none of which may be
                // taken for a separator or the start of a comment.
                const std::string data = "DB\t'Text, with: a;',0";
                Line(LabelField(name, "\t") + data, name + ":\t" + data);
                break;
            }
            case 1:
                Line(name + ":");
                // Any label can be named here, since each is defined somewhere in the program;
                // labels_[0] is ENDLOOP.
                Line("\tdw\t" + labels_[0] + ",1234H");
                break;
            case 2:
                Line(name + ":");
                Line("\tDB\t1,2,3,0FFH\t; bytes");
                break;
            default:
                Line(name + ":");
                Line("\tDS\t" + std::to_string(1 + Pick(8)));
                break;
        }
    }
    // A real byte after the last data item, so that a DS is never at the very end, where one
    // assembler may write out the space and another leave it off.
    Line("\tDB\t0");
    Line("\tEND");
    return out_;
}

}  // namespace

GeneratedProgram GenerateProgram(std::uint32_t seed, int statements, Dialect dialect) {
    // A fresh generator for each call, so the result depends on the three arguments alone and not
    // on earlier calls.
    return Generator(seed, statements, dialect).Run();
}

}  // namespace mnemora::test
