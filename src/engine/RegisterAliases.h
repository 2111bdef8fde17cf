// Names that 8080 sources define to stand for a register: "UR EQU B", "R7 EQU 7",
// "PR SET H", "X = 2+1". Digital Research's and Intel's assemblers read any operand where
// a register belongs as an expression, and take the register of its value (0 to 7 for
// B, C, D, E, H, L, M, A; 0, 2, 4, 6 for the pairs B, D, H and SP or PSW): "MOV A,UR" is
// "MOV A,B" there. Z80 assemblers know registers by name only, so the translation must
// write the register itself.
//
// The values are followed in line order, as an assembler's last pass meets them: a name
// redefined by SET has the value of its last definition before the use.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/DialectWords.h"
#include "engine/InstructionSet.h"

namespace mnemora {

class RegisterAliases {
public:
    // Whether the file defines a register or instruction name (upper-cased) itself,
    // which then is no number.
    explicit RegisterAliases(std::function<bool(std::string_view)> ownSymbol) : ownSymbol_(std::move(ownSymbol)) {}

    void Clear() { values_.clear(); }

    // A statement defines `name` by `word` (EQU, SET, "=", DEFL, ...) as
    // `expression`, its comment cut off. `followable` is false inside a macro block,
    // where the value depends on the call. Two EQU of one name that disagree (in the
    // branches of an IF) leave its value unknown from there on. Expressions are the
    // bytes of a line, in UTF-8 when `utf8`, else in Windows-1252.
    void Define(std::string_view name, const Word& word, std::string_view expression, bool followable, bool utf8);

    // The value of an expression by the definitions before this statement: numbers,
    // quoted characters, the names defined so far, register and instruction names (the
    // numbers 8080 assemblers give them, unless the file defines them), + - * / MOD SHL
    // SHR NOT AND OR XOR and parentheses. Nothing for anything else: a label, "$", a
    // name defined later or one whose value is unknown.
    std::optional<int> ValueOf(std::string_view expression, bool utf8) const;

private:
    struct Value {
        std::optional<int> value;
        bool redefinable = false;
    };
    std::function<bool(std::string_view)> ownSymbol_;
    std::unordered_map<std::string, Value> values_;  // by upper-cased name
};

}  // namespace mnemora
