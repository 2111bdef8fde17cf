/*
 * Decides whether a source line opens with a directive word, for byte strings and UTF-16 alike.
 * The line is trimmed at its start, its first character picks a bucket of candidate words, and the
 * candidates are compared in upper case until one stands there as a whole word. The buckets are
 * filled on the first call for a character type and only read afterwards.
 */
#include "engine/PseudoOps.h"

#include <algorithm>
#include <vector>

#include "storage/TextRules.h"

namespace mnemora {

const std::array<std::u16string_view, 82> PseudoOps = {
    u"ABS",      u"ASEG",     u"ORG",      u"CSEG",     u"PROG",       u"REL",        u"DATA",
    u"DSEG",     u"COM",      u"COMMON",   u".PHASE",   u".DEPHASE",   u"DB",         u"DEFB",
    u"DEFM",     u"DW",       u"DEFW",     u"DS",       u"DEFS",       u"EXT",        u"EXTRN",
    u"EXTERNAL", u"BYTE EXT", u"BYTE EXTRN", u"BYTE EXTERNAL", u"ENT", u"ENTRY",     u"GLOBAL",
    u"PUBLIC",   u".ACCEPT",  u"DEFC",     u"DEFZ",     u"IF",         u"COND",       u"IFT",
    u"IFE",      u"IFF",      u"ENDIF",    u"ENDC",     u"ELSE",       u"IF0",        u"IF1",
    u"IF2",      u"IFDEF",    u"IFNDEF",   u"IFIDN",    u"IFDIF",      u"IFB",        u"IFNB",
    u"LOCAL",    u"EXITM",    u"INCLUDE",  u"$INCLUDE", u"MACLIB",     u"TITLE",      u"$TITLE",
    u"SUBTTL",   u"PAGE",     u"EJECT",    u"$EJECT",   u"*EJECT",     u"LIST",       u".LIST",
    u"XLIST",    u"MTLIST",   u"NMTLIST",  u"CLIST",    u".LFCOND",    u".SFCOND",    u".TFCOND",
    u".LALL",    u".SALL",    u".XALL",    u"END",      u"NAME",       u".REQUEST",   u".Z80",
    u".CREF",    u"XCREF",    u".COMMENT", u".PRINTX",  u".RADIX",
};

namespace {

template <class Char>
constexpr bool ContinuesName(Char c) {
    return (c >= Char('A') && c <= Char('Z')) || (c >= Char('a') && c <= Char('z')) ||
           (c >= Char('0') && c <= Char('9')) || c == Char('$') || c == Char('.') || c == Char('?') ||
           c == Char('@') || c == Char('_') || c == Char(':');
}

// The words by their first character, so that a line is compared only with the few
// words that can match it.
struct WordsByFirstCharacter {
    WordsByFirstCharacter() {
        // Reads word[0] unchecked, so a word in the table must not be empty. The mask keeps the
        // index within the 128 buckets.
        for (std::u16string_view word : PseudoOps) buckets[word[0] & 0x7F].push_back(word);
    }
    std::array<std::vector<std::u16string_view>, 128> buckets;
};

}  // namespace

template <class Char>
bool IsDirectiveLine(std::basic_string_view<Char> line) {
    static const WordsByFirstCharacter kIndex;
    const std::basic_string_view<Char> text = TrimStart(line);
    // Must precede the bucket lookup: a first character of 0x80 or above would index past the 128
    // buckets.
    if (text.empty() || Code(text[0]) >= 0x80) return false;
    const std::vector<std::u16string_view>& candidates = kIndex.buckets[Code(UpperAscii(text[0]))];
    return std::any_of(candidates.begin(), candidates.end(), [text](std::u16string_view word) {
        if (text.size() < word.size()) return false;
        for (std::size_t i = 1; i < word.size(); ++i)
            if (Code(UpperAscii(text[i])) != word[i]) return false;
        // A longer name must not pass for the word it starts with: in "IFDEF X" the candidate "IF"
        // fails on the "D", and "IFDEF" then matches before the space. So the order of the table
        // does not matter.
        return text.size() == word.size() || !ContinuesName(text[word.size()]);
    });
}

template bool IsDirectiveLine(std::string_view line);
template bool IsDirectiveLine(std::u16string_view line);

}  // namespace mnemora
