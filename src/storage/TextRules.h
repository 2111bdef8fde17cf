// The character rules every part of the program shares: what a blank is, how texts are
// trimmed and how letter case changes (ASCII letters only), plus UTF-8 conversions for
// the places where text meets the operating system (paths, messages, terminals).
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace mnemora {

constexpr char16_t kTab = u'\t';
constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

// The rules hold for text in UTF-16 and for text in Windows-1252 bytes alike: only
// ASCII characters have a rule, and both encodings write them as their own code.
template <class Char>
constexpr auto Code(Char c) {
    return static_cast<std::make_unsigned_t<Char>>(c);
}

// A blank is a TAB or a space.
template <class Char>
constexpr bool IsBlank(Char c) {
    return c == Char('\t') || c == Char(' ');
}
// Trimming removes every character with a code of 32 or less.
template <class Char>
constexpr bool IsTrimmed(Char c) {
    return Code(c) <= 32;
}

template <class Char>
constexpr Char UpperAscii(Char c) {
    return (c >= Char('a') && c <= Char('z')) ? Char(c - 32) : c;
}
template <class Char>
constexpr Char LowerAscii(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? Char(c + 32) : c;
}

// `text` with its ASCII letters upper-cased, into `out`.
template <class Char>
void AssignUpper(std::basic_string<Char>& out, std::basic_string_view<Char> text) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = UpperAscii(text[i]);
}

template <class Char>
constexpr std::basic_string_view<Char> TrimEnd(std::basic_string_view<Char> text) {
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}
template <class Char>
constexpr std::basic_string_view<Char> TrimStart(std::basic_string_view<Char> text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    return text;
}

// The same for anything that converts to a UTF-16 view.
inline std::u16string_view TrimEnd(std::u16string_view text) { return TrimEnd<char16_t>(text); }
inline std::u16string_view TrimStart(std::u16string_view text) { return TrimStart<char16_t>(text); }
inline std::u16string_view Trim(std::u16string_view text) { return TrimStart(TrimEnd(text)); }
inline std::string_view TrimEnd(std::string_view text) { return TrimEnd<char>(text); }
inline std::string_view TrimStart(std::string_view text) { return TrimStart<char>(text); }
inline std::string_view Trim(std::string_view text) { return TrimStart(TrimEnd(text)); }

// Whether two texts are the same but for the letter case of their ASCII letters.
template <class Char>
constexpr bool EqualIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // the most common case, found by a comparison of memory
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}
inline bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return EqualIgnoringAsciiCase<char16_t>(a, b);
}
inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) { return EqualIgnoringAsciiCase<char>(a, b); }

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; ill-formed bytes become U+FFFD (for paths and system messages).
std::u16string FromUtf8Lenient(std::string_view bytes);
// UTF-8 to UTF-16 by the Unicode Standard's well-formedness rules; false (and `out`
// untouched) when any sequence is ill-formed.
bool DecodeUtf8Strict(std::string_view bytes, std::u16string& out);
// The offset of the first ill-formed UTF-8 sequence, or npos.
std::size_t FirstIllFormedUtf8(std::string_view bytes);

// UTF-16 to WTF-8, into `out`: UTF-8 in which a lone surrogate keeps the three bytes its
// code would have, so that any UTF-16 text comes back from FromWtf8 as it was. A byte
// below 0x80 is the ASCII character it is and no part of another.
void ToWtf8(std::u16string_view text, std::string& out);
// WTF-8 to UTF-16, into `out`; a byte that begins no whole sequence becomes U+FFFD.
void FromWtf8(std::string_view bytes, std::u16string& out);
// How many UTF-16 units WTF-8 bytes stand for: one per sequence, two for a four-byte one.
std::size_t Utf16Length(std::string_view wtf8);
// The bytes of a line as the engine reads it, in UTF-8 (WTF-8) when `utf8`, else in
// Windows-1252, into `out` in UTF-16.
void FromLineBytes(std::string_view bytes, bool utf8, std::u16string& out);

}  // namespace mnemora
