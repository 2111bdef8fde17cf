/*
 * Converts text between UTF-16 and UTF-8, WTF-8 or Windows-1252. Bad input is treated in one of
 * three ways: replaced by U+FFFD, refused as a whole, or, for lone surrogates in WTF-8, carried
 * through unchanged. The two WTF-8 converters size their output for the worst case, write through
 * a raw pointer and then cut off the rest, so a change to what they write must keep within those
 * sizes.
 */
#include "storage/TextRules.h"

#include "platform/CodePage1252.h"
#include "platform/Utf16.h"

#include <utf8.h>

#include <algorithm>
#include <iterator>

namespace mnemora {

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII, the bulk of any source, are copied a run at a time: a character
        // appended at a time costs more than the translation itself in WebAssembly.
        std::size_t end = i;
        while (end < text.size() && text[end] < 0x80) ++end;
        if (end > i) {
            const std::size_t at = out.size();
            out.resize(at + (end - i));
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(end),
                      out.begin() + static_cast<std::ptrdiff_t>(at));
            i = end;
            // A run that reaches the end leaves no character for the code below to read.
            if (i == text.size()) break;
        }
        char32_t cp = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // Each half gives ten bits: D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsSurrogate(text[i])) {
            cp = 0xFFFD;
        }
        utf8::unchecked::append(cp, std::back_inserter(out));
        ++i;
    }
    return out;
}

std::u16string FromUtf8Lenient(std::string_view bytes) {
    std::string valid;
    // The unchecked conversion below validates nothing, so ill-formed bytes have to be replaced
    // first.
    utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(valid));
    std::u16string out;
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::size_t FirstIllFormedUtf8(std::string_view bytes) {
    const auto bad = utf8::find_invalid(bytes.begin(), bytes.end());
    return bad == bytes.end() ? std::string_view::npos : static_cast<std::size_t>(bad - bytes.begin());
}

bool DecodeUtf8Strict(std::string_view bytes, std::u16string& out) {
    if (utf8::find_invalid(bytes.begin(), bytes.end()) != bytes.end()) return false;
    std::u16string decoded;
    // Enough for any input, because no UTF-8 sequence yields more UTF-16 units than it has bytes.
    decoded.reserve(bytes.size());
    utf8::unchecked::utf8to16(bytes.begin(), bytes.end(), std::back_inserter(decoded));
    out = std::move(decoded);
    return true;
}

void ToWtf8(std::u16string_view text, std::string& out) {
    // Three bytes per unit is the most needed: a surrogate pair takes four bytes for its two
    // units.
    out.resize(3 * text.size());
    char* at = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            *at++ = static_cast<char>(c);
            continue;
        }
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        at = utf8::unchecked::append(c, at);  // a surrogate's code is written as any other
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

namespace {

// The length of the sequence that `lead` begins: 0 for a byte that begins none.
std::size_t SequenceLength(unsigned char lead) {
    // 80 to BF are continuation bytes, C0 and C1 could begin only overlong forms, and F5 upward
    // would pass U+10FFFF.
    return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

}  // namespace

void FromWtf8(std::string_view bytes, std::u16string& out) {
    out.resize(bytes.size());
    char16_t* at = out.data();
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {  // most of any source
            *at++ = lead;
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(lead);
        bool whole = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; whole && k < length; ++k) whole = (bytes[i + k] & 0xC0) == 0x80;
        if (!whole) {
            *at++ = u'\uFFFD';
            // Just the lead is skipped, and the bytes after it are tried anew: E2 82 41 gives
            // U+FFFD, U+FFFD and 'A'.
            ++i;
            continue;
        }
        // The mask keeps the lead's value bits, and each later byte adds six: for E2 82 AC, 0x02
        // becomes 0x82 and then 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        if (c >= 0x10000) {
            *at++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *at++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            *at++ = static_cast<char16_t>(c);
        }
        i += length;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

void FromLineBytes(std::string_view bytes, bool utf8, std::u16string& out) {
    if (utf8) return FromWtf8(bytes, out);
    out.resize(bytes.size());
    cp1252::Decode(bytes, out.data());
}

std::size_t Utf16Length(std::string_view wtf8) {
    std::size_t units = 0;
    for (const char b : wtf8) {
        const auto byte = static_cast<unsigned char>(b);
        // Counts by lead bytes without checking them, so the result matches FromWtf8 for whole
        // sequences; a stray continuation byte counts 0 here but becomes one U+FFFD there.
        units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace mnemora
