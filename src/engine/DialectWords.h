// The word classes that extended syntax needs to read 8080 sources written for other
// assemblers (Digital Research ASM/MAC, Intel ASM80, MACRO-80 with macros): the 8080
// mnemonics, the directive words of those assemblers, the words that define a name,
// and the names that Z80 assemblers reserve although 8080 assemblers leave them free.
//
// Every test takes a word already upper-cased.
#pragma once

#include <string>
#include <string_view>

namespace mnemora {

// A character that can stand in a name: letters, digits and $ . ? @ _.
constexpr bool IsNameCharacter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'$' ||
           c == u'.' || c == u'?' || c == u'@' || c == u'_';
}

// Length of the name that starts at `from` (0 when none does, or when a digit starts
// it: that is a number).
std::size_t NameLengthAt(std::u16string_view text, std::size_t from);

// The word that starts at `from`, upper-cased into `upper` (names only; "=" counts as a
// word of its own, since "NAME = 5" defines NAME). Returns the word's length in text.
std::size_t UpperWordAt(std::u16string_view text, std::size_t from, std::u16string& upper);

bool Is8080Mnemonic(std::u16string_view upperWord);
// The directive words of the designed table (single words) and of the other dialects:
// EQU, SET, DEFL, ASET, MACRO, ENDM, REPT, IRP, IRPC, .8080 and more.
bool IsDialectDirective(std::u16string_view upperWord);
// Words that define the name in front of them: EQU, SET, DEFL, ASET, MACRO, "=".
bool IsDefiningWord(std::u16string_view upperWord);
// Words that open a block closed by ENDM: MACRO, REPT, IRP, IRPC.
bool OpensMacroBlock(std::u16string_view upperWord);
// A name that a Z80 assembler reserves (mnemonic, register or condition) and that an
// 8080 program may use for its own symbol: INC, EX, JR, IX, R, Z, ...
bool IsZ80ReservedName(std::u16string_view upperWord);

}  // namespace mnemora
