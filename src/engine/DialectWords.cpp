#include "engine/DialectWords.h"

#include <cassert>
#include <array>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Expressions.h"
#include "engine/InstructionSet.h"
#include "engine/PseudoOps.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

using WordSet = std::unordered_set<std::u16string_view>;

const WordSet kDefiningWords = {u"EQU", u"SET", u"DEFL", u"ASET", u"MACRO", u"=", u".EQU", u".SET"};

// Directives whose operands are values, where 8080 assemblers read register and
// instruction names as numbers.
const WordSet kValueDirectives = {u"DB",  u"DEFB", u"DW",   u"DEFW", u"DS",  u"DEFS", u"ORG",  u"IF", u"IFT",
                                  u"IFE", u"IFF",  u"COND", u"EQU",  u"SET", u"DEFL", u"ASET", u"="};

// Directives of assemblers from outside the CP/M and ISIS world whose 8080 sources
// users bring: Alfred Arnold's AS and the table-driven TASM. These assemblers take a
// word in column 1 for a label, so these words are directives only after blanks. (A
// word of more than eight characters, such as ENDSECTION, cannot be looked up.)
// AS:
const WordSet kAsDirectives = {
    u"CPU",     u"ERROR",    u"WARNING", u"FATAL",    u"MESSAGE", u"SHARED",   u"ALIGN",    u"BINCLUDE", u"FUNCTION",
    u"CHARSET", u"CODEPAGE", u"SECTION", u"IFUSED",   u"IFNUSED", u"IFEXIST",  u"IFNEXIST", u"IFSTR",    u"IFNSTR",
    u"ELSEIF",  u"SWITCH",   u"CASE",    u"ELSECASE", u"ENDCASE", u"WHILE",    u"SHIFT",    u"SAVE",     u"RESTORE",
    u"PHASE",   u"DEPHASE",  u"RELAXED", u"LISTING",  u"NEWPAGE", u"PRTINIT",  u"PRTEXIT",  u"OUTRADIX", u"RADIX",
    u"STRUCT",  u"ENDS",     u"UNION",   u"ENDUNION", u"ENUM",    u"NEXTENUM", u"ENDENUM",  u"PUSHV",    u"POPV",
    u"MACEXP",  u"PADDING",  u"PACKING", u"DD",       u"DQ",      u"DT",
};
// TASM:
const WordSet kTasmDirectives = {
    u".ORG",    u".DB",      u".DW",      u".BYTE",   u".WORD",   u".TEXT",  u".BLOCK",   u".EQU",   u".END",
    u".MODULE", u".ECHO",    u".FILL",    u".NOLIST", u".CHK",    u".CODES", u".NOCODES", u".EJECT", u".PAGE",
    u".NOPAGE", u".LSFIRST", u".MSFIRST", u".SET",    u".EXPORT", u".CSEG",  u".DSEG",    u".TITLE",
};

WordSet DialectDirectives() {
    WordSet words;
    for (std::u16string_view word : PseudoOps)
        if (word.find(u' ') == std::u16string_view::npos) words.insert(word);
    for (std::u16string_view word : kDefiningWords) words.insert(word);
    for (std::u16string_view word : {u"ENDM", u"REPT", u"IRP", u"IRPC", u"BYTE", u".8080", u".XLIST", u"STKLN", u"DC"})
        words.insert(word);
    return words;
}

// Listing titles, messages, module and file names: their operand is copied as written.
const WordSet kFreeTextDirectives = {
    u"TITLE",    u"$TITLE",   u"SUBTTL",   u".PRINTX", u"NAME",     u"PAGE",   u"EJECT",   u"$EJECT",
    u".COMMENT", u"INCLUDE",  u"$INCLUDE", u"MACLIB",  u".REQUEST", u"ERROR",  u"WARNING", u"FATAL",
    u"MESSAGE",  u"BINCLUDE", u"CPU",      u".TEXT",   u".ECHO",    u".TITLE", u".MODULE",
};

// Directives that Z80 assemblers read wherever they stand, so that a label or symbol of
// an 8080 source named so must be renamed.
const WordSet kZ80Directives = {u"DEFB", u"DEFW", u"DEFS", u"DEFM", u"DEFL"};

// Whether 8080 assemblers read the word as an operator.
bool IsOperatorWord(WordKey key) {
    char word[kWordKeyLength];
    std::size_t length = 0;
    for (; length < kWordKeyLength && (key >> 8 * length & 0xFF) != 0; ++length)
        word[length] = static_cast<char>(key >> 8 * length & 0xFF);
    return !OperatorWordIn(TextView<char>(word, length)).empty();
}

// The classes of every word, by key.
using ClassTable = WordTable<unsigned, 1024>;  // about 330 words

ClassTable MakeClassTable() {
    ClassTable table;
    const auto add = [&table](const WordSet& words, unsigned wordClass) {
        for (std::u16string_view word : words) {
            assert(KeyOf(word) != 0 && "table words have 1 to 8 ASCII characters");
            table[KeyOf(word)] |= wordClass;
        }
    };
    const InstructionSet& i8080 = Builtin8080Set();
    for (WordKey key : i8080.MnemonicKeys()) table[key] |= kMnemonic8080;
    add(DialectDirectives(), kDialectDirective);
    add(kDefiningWords, kDefiningWord);
    add(kZ80Directives, kZ80Directive);
    add({u"MACRO", u"REPT", u"IRP", u"IRPC"}, kOpensMacroBlock);
    add(kFreeTextDirectives, kTakesFreeText);
    add(kValueDirectives, kTakesValues);
    add(kAsDirectives, kDialectDirective | kIndentedDirective);
    add(kTasmDirectives, kDialectDirective | kIndentedDirective);
    // The Z80's mnemonics, registers and conditions that 8080 sources may use as names:
    // not the 8080's own mnemonics and registers, its operators (AND, OR, XOR) or its
    // directives (SET).
    WordTable<bool> registers8080;
    for (WordKey key : i8080.RegisterNameKeys()) registers8080.Insert(key);
    const InstructionSet& z80 = BuiltinZ80Set();
    std::vector<WordKey> z80Words = z80.MnemonicKeys();
    for (WordKey key : z80.ReservedKeys()) z80Words.push_back(key);
    for (WordKey key : z80Words) {
        const unsigned* classes = table.Find(key);
        const bool taken = (classes && (*classes & (kMnemonic8080 | kDialectDirective))) ||
                           registers8080.Contains(key) || IsOperatorWord(key);
        if (!taken) table[key] |= kZ80Reserved;
    }
    return table;
}

// Built during dynamic initialization: the instruction sets it reads are built on
// first use from tables that are constant-initialized, and a lookup costs no guard.
const ClassTable kClassTable = MakeClassTable();

unsigned ClassesOf(WordKey key) {
    const unsigned* classes = kClassTable.Find(key);
    return classes != nullptr ? *classes : 0;
}

}  // namespace

std::size_t NameLengthAt(std::u16string_view text, std::size_t from) {
    if (from >= text.size() || (text[from] >= u'0' && text[from] <= u'9')) return 0;
    return NameEnd(text, from) - from;
}

Word ReadWord(std::u16string_view text, std::size_t from) {
    Word word;
    if (from < text.size()) word.text = text.substr(from, text[from] == u'=' ? 1 : NameLengthAt(text, from));
    word.key = KeyOf(word.text);
    word.classes = ClassesOf(word.key);
    return word;
}

unsigned WordClassesOfKey(WordKey key) { return ClassesOf(key); }

unsigned WordClassesOf(std::u16string_view upperWord) { return ClassesOf(KeyOf(upperWord)); }

}  // namespace mnemora
