// The character rules every part of the program shares: what a blank is, how texts are
// trimmed and how letter case changes (ASCII letters only), plus UTF-8 conversions for
// the places where text meets the operating system (paths, messages, terminals).
#pragma once

#include <string>
#include <string_view>

namespace mnemora {

constexpr char16_t kTab = u'\t';
constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

// A blank is a TAB or a space.
constexpr bool IsBlank(char16_t c) { return c == u'\t' || c == u' '; }
// Trimming removes every character with a code of 32 or less.
constexpr bool IsTrimmed(char16_t c) { return c <= 32; }

constexpr char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? c - 32 : c; }
constexpr char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + 32 : c; }

std::u16string_view TrimEnd(std::u16string_view text);
std::u16string_view TrimStart(std::u16string_view text);
std::u16string_view Trim(std::u16string_view text);
bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; ill-formed bytes become U+FFFD (for paths and system messages).
std::u16string FromUtf8Lenient(std::string_view bytes);
// UTF-8 to UTF-16 by the Unicode Standard's well-formedness rules; false (and `out`
// untouched) when any sequence is ill-formed.
bool DecodeUtf8Strict(std::string_view bytes, std::u16string& out);
// The offset of the first ill-formed UTF-8 sequence, or npos.
std::size_t FirstIllFormedUtf8(std::string_view bytes);

}  // namespace mnemora
