// The pure text steps that take an instruction line apart and lay its comment out
// again. Nothing here reads the listings.
//
// Quoted constants are opaque to the splitting: a ";", ":" or "," that stands between a
// quote character (' or ") and the next occurrence of that same character does not
// count. A quote that is never closed protects nothing.
#pragma once

#include <string>
#include <string_view>

#include "engine/TranslationOptions.h"

namespace mnemora {

// Where the separators of a line stand, found in one pass that skips quoted constants.
struct LineScan {
    std::size_t semicolon = std::u16string_view::npos;  // the first ";": the comment
    std::size_t colon = std::u16string_view::npos;      // the first ":" before it
    std::size_t bang = std::u16string_view::npos;       // the first "!" before it
};
LineScan ScanLine(std::u16string_view text);

constexpr bool IsQuote(char16_t c) { return c == u'\'' || c == u'"'; }

// The position of the first character at or after `from` that is no blank.
std::size_t SkipBlanks(std::u16string_view text, std::size_t from);

// Position of the first `wanted` at or after `from` that no quoted constant hides, or
// npos.
std::size_t FindUnquoted(std::u16string_view text, char16_t wanted, std::size_t from = 0);

// Changes the ASCII letters outside quoted constants.
void UpperOutsideQuotes(std::u16string& text);
void LowerOutsideQuotes(std::u16string& text);

// The steps work on views into the line, so taking a line apart copies nothing but
// the mnemonic and operands, which SeparateMnemonic rewrites into a buffer.

// Cuts `code` before its first ";" and trims it at its end; `comment` gets the text
// from that ";" on, or stays empty. `scan` is ScanLine's answer for `code`.
void SplitComment(std::u16string_view& code, std::u16string_view& comment, const LineScan& scan);

// Takes the leading blanks, a label up to its first ":" and the blanks after it from
// the front of `code` into `labelPart`; `scan` is ScanLine's answer for the line
// `code` was cut from.
void SplitLabel(std::u16string_view& code, std::u16string_view& labelPart, const LineScan& scan);

// Writes code with its mnemonic ended at the first blank and the run of blanks there
// turned into one TAB.
void SeparateMnemonic(std::u16string_view code, std::u16string& separated);

// What ExtractOperand finds in the separated code: views into it.
struct OperandSplit {
    std::u16string_view writtenKey;  // the key as the source wrote it
    std::u16string_view operand;     // after the separator, possibly empty
};

// Forms the lookup key, upper-cased, into `key`. For a comma form it ends with the
// first operand and the comma, blanks before the comma left out; otherwise with the
// TAB after the mnemonic. The operand-keeping mnemonics (DAD, DCX, INX, LDAX, STAX,
// PUSH, POP, RST) keep their operand in the key.
OperandSplit ExtractOperand(std::u16string_view code, std::u16string& key);

// Whether a mnemonic (any letter case) keeps its operand in the lookup key.
bool KeepsOperand(std::u16string_view mnemonic);

// The comment with its leading spaces, then TABs, removed after the ";" and
// PadSpaces spaces put in their place.
void NormaliseComment(std::u16string& comment, const TranslationOptions& options);

// How many TABs go between the code (label part and Z80 text) and its comment.
int CommentTabs(std::u16string_view code, const TranslationOptions& options);

}  // namespace mnemora
