#include "engine/DialectWords.h"

#include <cassert>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/PseudoOps.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

// Word lists, entered into one table of word classes at compile time.
using WordSet = std::span<const std::u16string_view>;

constexpr std::u16string_view k8080Mnemonics[] = {
    u"ACI",  u"ADC",  u"ADD",  u"ADI",  u"ANA", u"ANI",  u"CALL", u"CC",  u"CM",  u"CMA",  u"CMC", u"CMP",  u"CNC",
    u"CNZ",  u"CP",   u"CPE",  u"CPI",  u"CPO", u"CZ",   u"DAA",  u"DAD", u"DCR", u"DCX",  u"DI",  u"EI",   u"HLT",
    u"IN",   u"INR",  u"INX",  u"JC",   u"JM",  u"JMP",  u"JNC",  u"JNZ", u"JP",  u"JPE",  u"JPO", u"JZ",   u"LDA",
    u"LDAX", u"LHLD", u"LXI",  u"MOV",  u"MVI", u"NOP",  u"ORA",  u"ORI", u"OUT", u"PCHL", u"POP", u"PUSH", u"RAL",
    u"RAR",  u"RC",   u"RET",  u"RLC",  u"RM",  u"RNC",  u"RNZ",  u"RP",  u"RPE", u"RPO",  u"RRC", u"RST",  u"RZ",
    u"SBB",  u"SBI",  u"SHLD", u"SPHL", u"STA", u"STAX", u"STC",  u"SUB", u"SUI", u"XCHG", u"XRA", u"XRI",  u"XTHL",
};

constexpr std::u16string_view kDefiningWords[] = {u"EQU", u"SET", u"DEFL", u"ASET", u"MACRO", u"=", u".EQU", u".SET"};

// Directives whose operands are values, where 8080 assemblers read register and
// instruction names as numbers.
constexpr std::u16string_view kValueDirectives[] = {u"DB",  u"DEFB", u"DW",   u"DEFW", u"DS",  u"DEFS",
                                                    u"ORG", u"IF",   u"IFT",  u"IFE",  u"IFF", u"COND",
                                                    u"EQU", u"SET",  u"DEFL", u"ASET", u"="};

// Directives of assemblers from outside the CP/M and ISIS world whose 8080 sources
// users bring: Alfred Arnold's AS and the table-driven TASM. These assemblers take a
// word in column 1 for a label, so these words are directives only after blanks. (A
// word of more than eight characters, such as ENDSECTION, cannot be looked up.)
// AS:
constexpr std::u16string_view kAsDirectives[] = {
    u"CPU",     u"ERROR",    u"WARNING", u"FATAL",    u"MESSAGE", u"SHARED",   u"ALIGN",    u"BINCLUDE", u"FUNCTION",
    u"CHARSET", u"CODEPAGE", u"SECTION", u"IFUSED",   u"IFNUSED", u"IFEXIST",  u"IFNEXIST", u"IFSTR",    u"IFNSTR",
    u"ELSEIF",  u"SWITCH",   u"CASE",    u"ELSECASE", u"ENDCASE", u"WHILE",    u"SHIFT",    u"SAVE",     u"RESTORE",
    u"PHASE",   u"DEPHASE",  u"RELAXED", u"LISTING",  u"NEWPAGE", u"PRTINIT",  u"PRTEXIT",  u"OUTRADIX", u"RADIX",
    u"STRUCT",  u"ENDS",     u"UNION",   u"ENDUNION", u"ENUM",    u"NEXTENUM", u"ENDENUM",  u"PUSHV",    u"POPV",
    u"MACEXP",  u"PADDING",  u"PACKING", u"DD",       u"DQ",      u"DT",
};
// TASM:
constexpr std::u16string_view kTasmDirectives[] = {
    u".ORG",    u".DB",      u".DW",      u".BYTE",   u".WORD",   u".TEXT",  u".BLOCK",   u".EQU",   u".END",
    u".MODULE", u".ECHO",    u".FILL",    u".NOLIST", u".CHK",    u".CODES", u".NOCODES", u".EJECT", u".PAGE",
    u".NOPAGE", u".LSFIRST", u".MSFIRST", u".SET",    u".EXPORT", u".CSEG",  u".DSEG",    u".TITLE",
};

// Directives of MACRO-80 and the other CP/M and ISIS assemblers besides the words above.
constexpr std::u16string_view kOtherDirectives[] = {u"ENDM",  u"REPT",   u"IRP",   u"IRPC", u"BYTE",
                                                    u".8080", u".XLIST", u"STKLN", u"DC"};

// Listing titles, messages, module and file names: their operand is copied as written.
constexpr std::u16string_view kFreeTextDirectives[] = {
    u"TITLE",    u"$TITLE",   u"SUBTTL",   u".PRINTX", u"NAME",     u"PAGE",   u"EJECT",   u"$EJECT",
    u".COMMENT", u"INCLUDE",  u"$INCLUDE", u"MACLIB",  u".REQUEST", u"ERROR",  u"WARNING", u"FATAL",
    u"MESSAGE",  u"BINCLUDE", u"CPU",      u".TEXT",   u".ECHO",    u".TITLE", u".MODULE",
};

// Mnemonics of the Z80 that the 8080 does not have,
constexpr std::u16string_view kZ80Mnemonics[] = {
    u"LD",   u"LDI",  u"LDIR", u"LDD",  u"LDDR", u"CPIR", u"CPD", u"CPDR", u"INC", u"DEC",  u"EX",   u"EXX",
    u"JR",   u"DJNZ", u"NEG",  u"IM",   u"RETI", u"RETN", u"RL",  u"RLA",  u"RR",  u"RRA",  u"RLCA", u"RRCA",
    u"SLA",  u"SRA",  u"SRL",  u"SLL",  u"RLD",  u"RRD",  u"BIT", u"RES",  u"INI", u"INIR", u"IND",  u"INDR",
    u"OUTI", u"OTIR", u"OUTD", u"OTDR", u"HALT", u"CCF",  u"SCF", u"CPL",  u"SBC",
};
// and its registers and conditions that the 8080 does not name.
constexpr std::u16string_view kZ80Names[] = {
    u"AF",  u"BC", u"DE", u"HL", u"IX", u"IY", u"IXH", u"IXL", u"IYH",
    u"IYL", u"I",  u"R",  u"NZ", u"Z",  u"NC", u"PO",  u"PE",  u"P",
};

// Directives that Z80 assemblers read wherever they stand, so that a label or symbol of
// an 8080 source named so must be renamed.
constexpr std::u16string_view kZ80Directives[] = {u"DEFB", u"DEFW", u"DEFS", u"DEFM", u"DEFL"};

// The classes of every word, by key.
using ClassTable = WordTable<unsigned, 1024>;  // about 330 words

constexpr std::u16string_view kMacroBlockOpeners[] = {u"MACRO", u"REPT", u"IRP", u"IRPC"};

constexpr ClassTable MakeClassTable() {
    ClassTable table;
    const auto add = [&table](WordSet words, unsigned wordClass) {
        for (std::u16string_view word : words) {
            assert(KeyOf(word) != 0 && "table words have 1 to 8 ASCII characters");
            table[KeyOf(word)] |= wordClass;
        }
    };
    add(k8080Mnemonics, kMnemonic8080);
    for (std::u16string_view word : PseudoOps)
        if (word.find(u' ') == std::u16string_view::npos) table[KeyOf(word)] |= kDialectDirective;
    add(kDefiningWords, kDialectDirective | kDefiningWord);
    add(kOtherDirectives, kDialectDirective);
    add(kZ80Mnemonics, kZ80Reserved);
    add(kZ80Names, kZ80Reserved);
    add(kZ80Directives, kZ80Directive);
    add(kMacroBlockOpeners, kOpensMacroBlock);
    add(kFreeTextDirectives, kTakesFreeText);
    add(kValueDirectives, kTakesValues);
    add(kAsDirectives, kDialectDirective | kIndentedDirective);
    add(kTasmDirectives, kDialectDirective | kIndentedDirective);
    return table;
}

// Built by the compiler: a run starts with the table in place.
constexpr ClassTable kClassTable = MakeClassTable();

unsigned ClassesOf(WordKey key) {
    const unsigned* classes = kClassTable.Find(key);
    return classes != nullptr ? *classes : 0;
}

}  // namespace

std::size_t NameLengthAt(std::u16string_view text, std::size_t from) {
    if (from >= text.size() || (text[from] >= u'0' && text[from] <= u'9')) return 0;
    std::size_t end = from;
    while (end < text.size() && IsNameCharacter(text[end])) ++end;
    return end - from;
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
