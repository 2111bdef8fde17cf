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

// Position of the first `wanted` at or after `from` that no quoted constant hides, or
// npos.
std::size_t FindUnquoted(std::u16string_view text, char16_t wanted, std::size_t from = 0);

// Changes the ASCII letters outside quoted constants.
void UpperOutsideQuotes(std::u16string& text);
void LowerOutsideQuotes(std::u16string& text);

// Moves the text from the first ";" on into `comment` and trims the code at its end.
void SplitComment(std::u16string& code, std::u16string& comment);

// Moves the leading blanks, a label up to its first ":" and the blanks after it into
// `labelPart`.
void SplitLabel(std::u16string& code, std::u16string& labelPart);

// Ends the mnemonic at its first blank and turns the run of blanks there into one TAB.
void SeparateMnemonic(std::u16string& code);

// Turns code into the lookup key and puts the operand into `operand`. The key is
// upper-cased; for a comma form it ends with the first operand and the comma, blanks
// before the comma left out. For the operand-keeping mnemonics (DAD, DCX, INX, LDAX,
// STAX, PUSH, POP, RST) the key keeps the operand. `writtenKey` receives the same part
// of the code as the source wrote it.
void ExtractOperand(std::u16string& code, std::u16string& operand, std::u16string& writtenKey);

bool IsOperandKeepingMnemonic(std::u16string_view upperMnemonic);

// The comment with its leading spaces, then TABs, removed after the ";" and
// PadSpaces spaces put in their place.
void NormaliseComment(std::u16string& comment, const TranslationOptions& options);

// How many TABs go between the code (label part and Z80 text) and its comment.
int CommentTabs(std::u16string_view code, const TranslationOptions& options);

}  // namespace mnemora
