// The pure text steps that take an instruction line apart and lay its comment out
// again. Nothing here reads the listings. The scans work alike on UTF-16 text and on
// bytes (`Char` is char16_t or char); the steps that take an instruction apart work on
// the bytes the line translator reads. Only ASCII characters separate.
//
// Quoted constants are opaque to the splitting: a ";", ":" or "," that stands between a
// quote character (' or ") and the next occurrence of that same character does not
// count. A quote that is never closed protects nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/TranslationOptions.h"
#include "engine/WordTable.h"
#include "storage/TextRules.h"

namespace mnemora {

template <class Char>
using TextView = std::basic_string_view<Char>;

constexpr std::size_t npos = std::u16string_view::npos;

template <class Char>
constexpr bool IsQuote(Char c) {
    return c == Char('\'') || c == Char('"');
}

// The quote that closes the quoted constant opening at `open`: the next quote of the
// same kind, npos when none follows. (A doubled quote closes the constant and opens
// another, so a scan that skips from quote to quote skips it whole.)
template <class Char>
constexpr std::size_t ClosingQuote(TextView<Char> text, std::size_t open) {
    return text.find(text[open], open + 1);
}

// The end of the quoted constant that opens at `open` as an assembler reads its
// characters, past its closing quote (a doubled quote stands for one and goes on);
// npos when it is never closed.
template <class Char>
std::size_t QuotedConstantEnd(TextView<Char> text, std::size_t open) {
    const Char quote = text[open];
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != quote) continue;
        if (i + 1 < text.size() && text[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return npos;
}

// Where the separators of a line stand, found in one pass that skips quoted constants.
struct LineScan {
    std::size_t semicolon = npos;  // the first ";": the comment
    std::size_t colon = npos;      // the first ":" before it
    std::size_t bang = npos;       // the first "!" before it
    std::size_t comma = npos;      // the first "," before it
};

// The characters a scan of a line stops at: quotes, ";", ":", "!" and ",".
constexpr std::array<bool, 256> kScanStops = [] {
    std::array<bool, 256> stops{};
    for (unsigned char c : std::string_view("'\";:!,")) stops[c] = true;
    return stops;
}();

// `from`: no separator stands before it.
template <class Char>
[[gnu::always_inline]] inline LineScan ScanLine(TextView<Char> text, std::size_t from = 0) {
    LineScan scan;
    for (std::size_t i = from; i < text.size(); ++i) {
        const Char c = text[i];
        if (Code(c) >= kScanStops.size() || !kScanStops[Code(c)]) continue;
        if (IsQuote(c)) {
            const std::size_t close = ClosingQuote(text, i);
            if (close != npos) i = close;
        } else if (c == Char(';')) {
            scan.semicolon = i;
            break;
        } else if (c == Char(':') && scan.colon == npos) {
            scan.colon = i;
        } else if (c == Char('!') && scan.bang == npos) {
            scan.bang = i;
        } else if (c == Char(',') && scan.comma == npos) {
            scan.comma = i;
        }
    }
    return scan;
}

inline LineScan ScanLine(std::string_view text, std::size_t from = 0) { return ScanLine<char>(text, from); }

// The position of the first character at or after `from` that is no blank.
template <class Char>
std::size_t SkipBlanks(TextView<Char> text, std::size_t from) {
    while (from < text.size() && IsBlank(text[from])) ++from;
    return from;
}
inline std::size_t SkipBlanks(std::string_view text, std::size_t from) { return SkipBlanks<char>(text, from); }

// The text without the blanks at either end.
template <class Char>
TextView<Char> WithoutBlanks(TextView<Char> text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Position of the first `wanted` at or after `from` that no quoted constant hides, or
// npos.
template <class Char>
std::size_t FindUnquoted(TextView<Char> text, Char wanted, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const Char c = text[i];
        if (Code(c) > ';') continue;  // letters and most else: neither a quote nor a separator
        if (c == wanted) return i;
        if (IsQuote(c)) {
            const std::size_t close = ClosingQuote(text, i);
            if (close != npos) i = close;
        }
    }
    return npos;
}
inline std::size_t FindUnquoted(std::string_view text, char wanted, std::size_t from = 0) {
    return FindUnquoted<char>(text, wanted, from);
}

// Copies text to `out` and returns the end of the copy. Line parts are short, so bytes
// are copied in a few overlapping moves of fixed size rather than by a library call.
[[gnu::always_inline]] inline char* CopyText(std::string_view text, char* out) {
    const std::size_t n = text.size();
    const char* from = text.data();
    if (n >= 16) {
        std::memcpy(out, from, n);
    } else if (n >= 8) {
        std::memcpy(out, from, 8);
        std::memcpy(out + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, from, 4);
        std::memcpy(out + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        out[0] = from[0];
        out[n / 2] = from[n / 2];
        out[n - 1] = from[n - 1];
    }
    return out + n;
}

// Per byte: the byte in upper case ([1]) and in lower case ([0]); 0 for the quotes.
constexpr std::array<std::array<char, 256>, 2> kCaseOfByte = [] {
    std::array<std::array<char, 256>, 2> table{};
    for (int c = 0; c < 256; ++c) {
        table[0][c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        table[1][c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    table[0]['\''] = table[1]['\''] = table[0]['"'] = table[1]['"'] = 0;
    return table;
}();

// Copies `text` to `out` (which may be where the text is) with the ASCII letters
// outside quoted constants changed to upper or lower case; returns the end of the copy.
inline char* CopyChangingCase(std::string_view text, char* out, bool upper) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char mapped = kCaseOfByte[upper][Code(text[i])];
        if (mapped != 0 || text[i] == 0) {
            *out++ = mapped;
            continue;
        }
        // A quote: it and what it encloses as they stand.
        const std::size_t close = text.find(text[i], i + 1);
        for (const std::size_t end = close == npos ? i : close; i < end; ++i) *out++ = text[i];
        *out++ = text[i];
    }
    return out;
}

// Whether a mnemonic, by its key, keeps its operand in the lookup key.
constexpr bool KeepsOperandKey(WordKey key) {
    switch (key) {
        case KeyOf("DAD"):
        case KeyOf("DCX"):
        case KeyOf("INX"):
        case KeyOf("LDAX"):
        case KeyOf("STAX"):
        case KeyOf("PUSH"):
        case KeyOf("POP"):
        case KeyOf("RST"): return true;
        default: return false;
    }
}

[[gnu::always_inline]] inline bool KeepsOperand(WordKey key, std::size_t length) {
    return (length == 3 || length == 4) && KeepsOperandKey(key);
}

// The code of an instruction (after its label part, before its comment) with its
// mnemonic ended at the first blank and the run of blanks there standing for one TAB:
// the separated code is `mnemonic`, that TAB and `rest`. It is read through views into
// the code, so separating copies nothing.
struct SeparatedCode {
    std::string_view mnemonic;
    std::string_view rest;      // after the blanks
    bool tab = false;           // the code has a blank, so a TAB follows the mnemonic
    bool plainMnemonic = true;  // the mnemonic holds no quote and no comma

    std::size_t size() const { return mnemonic.size() + (tab ? 1 + rest.size() : 0); }
    char operator[](std::size_t i) const {
        return i < mnemonic.size() ? mnemonic[i] : i == mnemonic.size() ? '\t' : rest[i - mnemonic.size() - 1];
    }
    // Writes characters [from, to) of the separated code at `out`; returns their end.
    [[gnu::always_inline]] char* CopyTo(char* out, std::size_t from, std::size_t to) const {
        const std::size_t split = std::min(to, mnemonic.size());
        if (from < split) out = CopyText(mnemonic.substr(from, split - from), out);
        if (tab && to > mnemonic.size()) {
            if (from <= mnemonic.size()) *out++ = '\t';
            const std::size_t restFrom = from > mnemonic.size() ? from - mnemonic.size() - 1 : 0;
            out = CopyText(rest.substr(restFrom, to - mnemonic.size() - 1 - restFrom), out);
        }
        return out;
    }
};

// Position of the first comma of the separated code that no quoted constant hides.
inline std::size_t FindUnquotedComma(const SeparatedCode& code) {
    if (code.plainMnemonic) {
        const std::size_t at = code.tab ? FindUnquoted(code.rest, ',') : npos;
        return at == npos ? npos : code.mnemonic.size() + 1 + at;
    }
    const std::size_t size = code.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = code[i];
        if (c == ',') return i;
        if (IsQuote(c)) {
            std::size_t close = i + 1;
            while (close < size && code[close] != c) ++close;
            if (close < size) i = close;
        }
    }
    return npos;
}

// Where the parts of an instruction end in its separated code. The lookup key is the
// first `keyHead` characters upper-cased, then a comma when `keyComma`: for a comma form
// it ends with the first operand and the comma, blanks before the comma left out;
// otherwise with the TAB after the mnemonic. The operand-keeping mnemonics keep their
// operand in the key.
struct OperandSplit {
    std::size_t writtenKeyLength = 0;  // the key as the source wrote it: the first characters
    std::size_t operandStart = 0;      // the operand: from here to the end, possibly empty
    std::size_t keyHead = 0;
    bool keyComma = false;
};

// `comma` is FindUnquotedComma's answer, `keeps` whether the mnemonic keeps its operand.
[[gnu::always_inline]] inline OperandSplit ExtractOperand(const SeparatedCode& code, std::size_t comma, bool keeps) {
    const std::size_t size = code.size();
    const std::size_t tab = code.tab ? code.mnemonic.size() : npos;
    const std::size_t separator = comma != npos ? comma : tab;
    OperandSplit split{size, size, size, false};
    if (separator != npos) {
        split.operandStart = separator + 1;
        if (!keeps) split.writtenKeyLength = split.keyHead = separator + 1;
    }
    // Blanks just before the comma are no part of the key, but the TAB that ends the
    // mnemonic is.
    if (comma != npos && split.writtenKeyLength == comma + 1) {
        const std::size_t floor = (tab != npos && tab < comma) ? tab + 1 : 0;
        split.keyHead = comma;
        while (split.keyHead > floor && IsBlank(code[split.keyHead - 1])) --split.keyHead;
        split.keyComma = true;
    }
    return split;
}

// Where the text of a comment begins: after its ";", the spaces, then the TABs.
inline std::size_t CommentTextStart(std::string_view comment) {
    std::size_t start = 1;
    while (start < comment.size() && comment[start] == ' ') ++start;
    while (start < comment.size() && comment[start] == '\t') ++start;
    return start;
}

// How many TABs go between the code (label part and Z80 text) and its comment. The code
// is counted in characters: in UTF-8 (`utf8`) a byte that continues a sequence counts
// for none and a four-byte sequence for two, as UTF-16 counts them.
inline int CommentTabs(std::string_view code, const TranslationOptions& options, bool utf8) {
    if (!options.FixedComment) return options.AppendTabs < 0 ? 0 : options.AppendTabs + 1;
    long width = 0;
    for (const char c : code) {
        const auto byte = static_cast<unsigned char>(c);
        width = c == '\t' ? (width | 7) + 1 : width + (!utf8 ? 1 : (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1);
    }
    if (width >= options.FixedTabPos) return 1;
    return static_cast<int>((options.FixedTabPos - width) / 8);
}

}  // namespace mnemora
