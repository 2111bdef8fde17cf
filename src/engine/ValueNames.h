// Names in the values of an 8080 statement that a Z80 assembler would not read as the
// 8080 assembler does: register and instruction names, to which Digital Research's
// and Intel's assemblers give numbers (B is 0, RET 0C9H, MOV 40H), and names that Z80
// assemblers reserve (PO, I, EX, ...) and never read as symbols. And the other way a
// line can hold what a Z80 assembler does not read: "!" between two statements.
//
// A value is the immediate or address operand of an instruction (what the 8080
// instruction table writes n or nn) and every operand of DB, DW, DS, ORG, IF, EQU,
// SET and their kin. Quoted constants hold no names.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/DialectWords.h"
#include "engine/InstructionSet.h"
#include "engine/LineSplitting.h"

namespace mnemora {

enum class ValueNameKind { Register, Instruction, Z80Word };

struct ValueName {
    std::size_t start = 0, length = 0;  // where it stands in the text looked at
    ValueNameKind kind = ValueNameKind::Register;
    int value = 0;  // the number 8080 assemblers give a register or instruction name
};

namespace value_names {

// Calls `visit(const ValueName&)` for each such name in text[from, to), a value.
template <class Char, class Visit>
void InValue(TextView<Char> text, std::size_t from, std::size_t to, Visit&& visit) {
    for (std::size_t i = from; i < to;) {
        const auto c = Code(text[i]);
        if (IsQuote(text[i])) {
            const std::size_t close = ClosingQuote(text, i);
            i = close == npos || close >= to ? to : close + 1;
            continue;
        }
        if (c >= 0x80 || !IsNameCharacter(char16_t(c))) {
            ++i;
            continue;
        }
        const std::size_t end = std::min(NameEnd(text, i), to);
        // Numbers are skipped whole, and no such name is longer than four characters.
        if ((c < '0' || c > '9') && end - i <= 4 && !IsPastedName(text.substr(0, to), i, end)) {
            const TextView<Char> name = text.substr(i, end - i);
            if (const auto named = Builtin8080Set().ValueOfName(name)) {
                visit(ValueName{i, end - i, named->isRegister ? ValueNameKind::Register : ValueNameKind::Instruction,
                                named->value});
            } else if (NameClasses(name) & kZ80Reserved) {
                visit(ValueName{i, end - i, ValueNameKind::Z80Word, 0});
            }
        }
        i = end;
    }
}

}  // namespace value_names

// Calls `visit(from, to)` for each value of a statement, text[from, to) of
// `operation`, the statement from its operation word on (an 8080 mnemonic or a
// directive), its comment cut off.
template <class Char, class Visit>
void ForEachValue(TextView<Char> operation, Visit&& visit) {
    // The operation word ends where its name does: M80-style assemblers read "DB'x',B"
    // and "DB(RET)" as DB with its operands.
    std::size_t end = !operation.empty() && operation[0] == Char('=') ? 1 : NameEnd(operation, 0);
    unsigned values = Builtin8080Set().ValueOperands(operation.substr(0, end));
    const bool instruction = values != 0;
    // An instruction takes two operands at most, and its commas are found once. More
    // operands than it takes make no 8080 statement (a Z80 one, such as IN A,(C), in a
    // source that mixes them), whose names mean what they say.
    const std::size_t first = instruction ? FindUnquoted(operation, Char(','), end) : npos;
    if (first != npos && (std::bit_width(values) < 2 || FindUnquoted(operation, Char(','), first + 1) != npos)) return;
    if (!instruction && (NameClasses(operation.substr(0, end)) & kTakesValues)) values = ~0u;
    for (unsigned operand = 0, left = values; left != 0; ++operand, left >>= 1) {
        const std::size_t comma = !instruction ? FindUnquoted(operation, Char(','), end) : operand == 0 ? first : npos;
        const std::size_t stop = comma == npos ? operation.size() : comma;
        if (left & 1) visit(end, stop);
        if (comma == npos) break;
        end = comma + 1;
    }
}

// Calls `visit(const ValueName&)` for each such name in the values of a statement
// (`operation` as for ForEachValue).
template <class Char, class Visit>
void ForEachValueName(TextView<Char> operation, Visit&& visit) {
    ForEachValue(operation, [&](auto from, auto to) { value_names::InValue(operation, from, to, visit); });
}

// Calls `visit(const ValueName&)` for each such name in `value`, the operand of an
// instruction where a value belongs.
template <class Char, class Visit>
void ForEachValueNameIn(TextView<Char> value, Visit&& visit) {
    value_names::InValue(value, 0, value.size(), visit);
}

// Whether the "!" at `bang` in `code` separates two statements, as Digital Research's
// assemblers read it: an 8080 mnemonic or a directive follows it.
template <class Char>
bool BangStartsStatement(TextView<Char> code, std::size_t bang) {
    const std::size_t start = SkipBlanks(code, bang + 1);
    const std::size_t end = NameEnd(code, start);
    return end > start && (NameClasses(code.substr(start, end - start)) & (kMnemonic8080 | kDialectDirective)) &&
           (end == code.size() || IsBlank(code[end]) || code[end] == Char(';') || code[end] == Char('!'));
}

// Whether any "!" of `code` from `bang` (the first one outside quotes, or npos) on
// separates two statements: the first may stand in a value (MOV A,B ! X ! NOP).
template <class Char>
bool SomeBangStartsStatement(TextView<Char> code, std::size_t bang) {
    for (; bang != npos; bang = FindUnquoted(code, Char('!'), bang + 1))
        if (BangStartsStatement(code, bang)) return true;
    return false;
}

// Why a line is not translated, for an error entry.
// A register or instruction name or a reserved Z80 word in a value, without extended
// syntax.
std::u16string ValueNameProblem(std::u16string_view name, const ValueName& found);
// A reserved Z80 word in a value that the file does not define (so extended syntax did
// not rename it), or a name the file defines that Z80 assemblers read as a register or
// an instruction and that extended syntax keeps (a macro named ADD, called by that name).
std::u16string UnrenamedNameProblem(std::u16string_view name, const ValueName& found);
// "!" between statements, without extended syntax.
std::u16string_view BangProblem();
// Whether Z80 assemblers read a register or instruction name of the 8080 as their own
// register or instruction, so that it cannot name a symbol of the translation.
template <class Char>
bool Z80AssemblersReserve(TextView<Char> name, ValueNameKind kind) {
    return kind == ValueNameKind::Register ? BuiltinZ80Set().IsReservedName(name) : BuiltinZ80Set().IsMnemonic(name);
}

// Whether Z80 assemblers read a name as their own word, also where a label or a value
// stands: a mnemonic, a register or condition, or a directive (DEFB).
template <class Char>
bool Z80AssemblersReserveWord(TextView<Char> name) {
    // A reserved name has three characters at most.
    const InstructionSet& z80 = BuiltinZ80Set();
    return z80.IsMnemonic(name) || (name.size() <= 3 && z80.IsReservedName(name)) ||
           (NameClasses(name) & kZ80Directive);
}

// The note for the names extended syntax wrote as numbers: "B = 0, RET = 0C9H".
std::u16string NumbersNote(std::u16string_view written);

// An operand where a register belongs that is no register word, with extended syntax:
// the note when it is written as the register `word` of its value, and why a line is
// not translated when its value is not known there (`value` empty) or names no register
// that `mnemonic` takes there.
std::u16string RegisterOperandNote(std::u16string_view operand, std::string_view word);
std::u16string RegisterOperandProblem(std::u16string_view operand, std::optional<int> value,
                                      std::u16string_view mnemonic);
// A macro argument that is no register word, passed to a parameter that the macro uses
// where a register belongs, whose register extended syntax cannot write in its place.
std::u16string RegisterArgumentProblem(std::u16string_view argument, std::u16string_view parameter,
                                       std::u16string_view macro);
// A number or a name the file defines, where a register belongs, without extended
// syntax.
std::u16string RegisterValueProblem(std::u16string_view operand);

}  // namespace mnemora
