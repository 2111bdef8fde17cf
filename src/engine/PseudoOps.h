// The assembler directive words: a line that begins with one of them is copied into
// the translation unchanged.
#pragma once

#include <array>
#include <string_view>

namespace mnemora {

extern const std::array<std::u16string_view, 82> PseudoOps;

// True when the line, upper-cased and trimmed at its start, begins with a directive
// word that stands as a whole word: the end of the line or a character that cannot
// continue a name (anything but A-Z, a-z, 0-9 and $ . ? @ _ :) follows it. So "ENDIF"
// and "\tDB 0" are directive lines, while a label such as "ENDLOOP:" is not.
// Works alike on UTF-16 text and on Windows-1252 bytes.
template <class Char>
bool IsDirectiveLine(std::basic_string_view<Char> line);
inline bool IsDirectiveLine(std::u16string_view line) { return IsDirectiveLine<char16_t>(line); }

}  // namespace mnemora
