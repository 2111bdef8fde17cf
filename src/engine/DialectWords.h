// The word classes that extended syntax needs to read 8080 sources written for other
// assemblers (Digital Research ASM/MAC, Intel ASM80, MACRO-80 with macros): the 8080
// mnemonics, the directive words of those assemblers, the words that define a name,
// and the names that Z80 assemblers reserve although 8080 assemblers leave them free.
//
// Every word of these tables has at most 8 ASCII characters, so a word is looked up by
// a 64-bit key of its upper-cased characters, without building a string.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/WordTable.h"

namespace mnemora {

// A character that can stand in a name: letters, digits and $ . ? @ _. The table holds
// every byte, so that a byte is looked up without a bound.
constexpr std::array<bool, 256> kNameCharacterSet = [] {
    std::array<bool, 256> table{};
    for (char c : std::string_view("$.?@_0123456789")) table[static_cast<std::size_t>(c)] = true;
    for (char c = 'A'; c <= 'Z'; ++c)
        table[static_cast<std::size_t>(c)] = table[static_cast<std::size_t>(c + 32)] = true;
    return table;
}();
constexpr bool IsNameCharacter(char16_t c) { return c < kNameCharacterSet.size() && kNameCharacterSet[c]; }

// The end of the run of name characters that starts at `from` (`from` itself when none
// does), in UTF-16 text or in bytes.
template <class Char>
constexpr std::size_t NameEnd(std::basic_string_view<Char> text, std::size_t from) {
    while (from < text.size() && IsNameCharacter(char16_t(static_cast<std::make_unsigned_t<Char>>(text[from])))) ++from;
    return from;
}

// Whether the name at [start, end) of `text` is pasted to another with "&", as a macro
// builds a name or number from its parameters (0&N&H, B&N): then it is no register or
// instruction name standing for a number.
template <class Char>
constexpr bool IsPastedName(std::basic_string_view<Char> text, std::size_t start, std::size_t end) {
    return (start > 0 && text[start - 1] == Char('&')) || (end < text.size() && text[end] == Char('&'));
}

// Length of the name that starts at `from` (0 when none does, or when a digit starts
// it: that is a number).
std::size_t NameLengthAt(std::string_view text, std::size_t from);

// What a word is; a word may be several of these.
enum WordClass : unsigned {
    kMnemonic8080 = 1,         // an 8080 mnemonic
    kDialectDirective = 2,     // a single directive word of MACRO-80 or of the other
                               // dialects: EQU, SET, MACRO, ENDM, REPT, .8080, ...
    kDefiningWord = 4,         // defines the name in front of it: EQU, SET, DEFL, ASET, MACRO, "="
    kZ80Reserved = 8,          // a Z80 mnemonic, register or condition the 8080 leaves free
    kOpensMacroBlock = 16,     // opens a block that ENDM closes: MACRO, REPT, IRP, IRPC
    kTakesFreeText = 32,       // a directive whose operand is text or a file name, never an
                               // expression: TITLE, SUBTTL, .PRINTX, NAME, PAGE, INCLUDE, ...
    kTakesValues = 64,         // a directive whose operands are values: DB, DW, DS, ORG, IF,
                               // EQU, SET, ...
    kIndentedDirective = 128,  // a directive of an assembler whose sources write labels
                               // in column 1 (AS, TASM): a directive after blanks, a name
                               // in column 1 (ERROR, SAVE, CASE, ...)
    kZ80Directive = 256,       // a directive of Z80 assemblers that Digital Research's and
                               // Intel's 8080 assemblers leave free: DEFB, DEFW, ...
};

// A word of a statement: a name, or "=" (which defines the name before it).
struct Word {
    std::string_view text;     // as written; empty when no word starts there
    WordKey key = 0;           // 0 when it is longer than a key
    unsigned classes = 0;      // WordClass bits

    // Whether it is this word, named by an upper-case literal (keyed at compile time).
    struct Name {
        WordKey key;
        consteval Name(const char* upperAscii) : key(KeyOf(std::string_view(upperAscii))) {}
    };
    bool Is(Name name) const { return key != 0 && key == name.key; }
};

// The word that starts at `from`, classified.
Word ReadWord(std::string_view text, std::size_t from);

// The classes of the word with this key.
unsigned WordClassesOfKey(WordKey key);

// The classes of an upper-cased word; 0 for any other word.
inline unsigned WordClassesOf(std::u16string_view upperWord) { return WordClassesOfKey(KeyOf(upperWord)); }
inline unsigned WordClassesOf(std::string_view upperWord) { return WordClassesOfKey(KeyOf(upperWord)); }

// The classes of a name written in any letter case, held as UTF-16 or as bytes.
template <class Char>
unsigned NameClasses(std::basic_string_view<Char> name) {
    return WordClassesOfKey(KeyOf(name));
}

inline bool IsZ80ReservedName(std::string_view upperWord) { return WordClassesOf(upperWord) & kZ80Reserved; }

// A name told in UTF-16 as the bytes it is written with: a name holds ASCII characters
// only, and any other character is given a byte that no name holds.
inline std::string NarrowName(std::u16string_view name) {
    std::string bytes(name.size(), '\x80');
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] < 0x80) bytes[i] = static_cast<char>(name[i]);
    return bytes;
}

}  // namespace mnemora
