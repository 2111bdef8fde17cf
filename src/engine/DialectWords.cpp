#include "engine/DialectWords.h"

#include <initializer_list>
#include <unordered_set>

#include "engine/PseudoOps.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

using WordSet = std::unordered_set<std::u16string_view>;

const WordSet k8080Mnemonics = {
    u"ACI",  u"ADC",  u"ADD",  u"ADI",  u"ANA",  u"ANI",  u"CALL", u"CC",  u"CM",  u"CMA",  u"CMC",  u"CMP",  u"CNC",
    u"CNZ",  u"CP",   u"CPE",  u"CPI",  u"CPO",  u"CZ",   u"DAA",  u"DAD", u"DCR", u"DCX",  u"DI",   u"EI",   u"HLT",
    u"IN",   u"INR",  u"INX",  u"JC",   u"JM",   u"JMP",  u"JNC",  u"JNZ", u"JP",  u"JPE",  u"JPO",  u"JZ",   u"LDA",
    u"LDAX", u"LHLD", u"LXI",  u"MOV",  u"MVI",  u"NOP",  u"ORA",  u"ORI", u"OUT", u"PCHL", u"POP",  u"PUSH", u"RAL",
    u"RAR",  u"RC",   u"RET",  u"RLC",  u"RM",   u"RNC",  u"RNZ",  u"RP",  u"RPE", u"RPO",  u"RRC",  u"RST",  u"RZ",
    u"SBB",  u"SBI",  u"SHLD", u"SPHL", u"STA",  u"STAX", u"STC",  u"SUB", u"SUI", u"XCHG", u"XRA",  u"XRI",  u"XTHL",
};

const WordSet kDefiningWords = {u"EQU", u"SET", u"DEFL", u"ASET", u"MACRO", u"="};

WordSet DialectDirectives() {
    WordSet words;
    for (std::u16string_view word : PseudoOps)
        if (word.find(u' ') == std::u16string_view::npos) words.insert(word);
    for (std::u16string_view word : kDefiningWords) words.insert(word);
    for (std::u16string_view word : {u"ENDM", u"REPT", u"IRP", u"IRPC", u"BYTE", u".8080", u".XLIST", u"STKLN", u"DC"})
        words.insert(word);
    return words;
}

const WordSet kZ80Reserved = {
    // Mnemonics of the Z80 that the 8080 does not have.
    u"LD", u"LDI", u"LDIR", u"LDD", u"LDDR", u"CPIR", u"CPD", u"CPDR", u"INC", u"DEC", u"EX", u"EXX", u"JR",
    u"DJNZ", u"NEG", u"IM", u"RETI", u"RETN", u"RL", u"RLA", u"RR", u"RRA", u"RLCA", u"RRCA", u"SLA", u"SRA",
    u"SRL", u"SLL", u"RLD", u"RRD", u"BIT", u"RES", u"INI", u"INIR", u"IND", u"INDR", u"OUTI", u"OTIR", u"OUTD",
    u"OTDR", u"HALT", u"CCF", u"SCF", u"CPL", u"SBC",
    // Registers and conditions the 8080 does not name.
    u"AF", u"BC", u"DE", u"HL", u"IX", u"IY", u"IXH", u"IXL", u"IYH", u"IYL", u"I", u"R", u"NZ", u"Z", u"NC",
    u"PO", u"PE", u"P",
};

}  // namespace

std::size_t NameLengthAt(std::u16string_view text, std::size_t from) {
    if (from >= text.size() || (text[from] >= u'0' && text[from] <= u'9')) return 0;
    std::size_t end = from;
    while (end < text.size() && IsNameCharacter(text[end])) ++end;
    return end - from;
}

std::size_t UpperWordAt(std::u16string_view text, std::size_t from, std::u16string& upper) {
    upper.clear();
    if (from < text.size() && text[from] == u'=') {
        upper = u"=";
        return 1;
    }
    const std::size_t length = NameLengthAt(text, from);
    for (std::size_t i = from; i < from + length; ++i) upper.push_back(UpperAscii(text[i]));
    return length;
}

bool Is8080Mnemonic(std::u16string_view upperWord) { return k8080Mnemonics.count(upperWord) != 0; }

bool IsDialectDirective(std::u16string_view upperWord) {
    static const WordSet kWords = DialectDirectives();
    return kWords.count(upperWord) != 0;
}

bool IsDefiningWord(std::u16string_view upperWord) { return kDefiningWords.count(upperWord) != 0; }

bool OpensMacroBlock(std::u16string_view upperWord) {
    return upperWord == u"MACRO" || upperWord == u"REPT" || upperWord == u"IRP" || upperWord == u"IRPC";
}

bool IsZ80ReservedName(std::u16string_view upperWord) { return kZ80Reserved.count(upperWord) != 0; }

}  // namespace mnemora
