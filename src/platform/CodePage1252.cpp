/*
 * Converts between bytes and UTF-16 through one 32-entry table, indexed to decode and searched in
 * reverse to encode, so the two directions cannot disagree.
 */
#include "platform/CodePage1252.h"

#include "platform/Utf16.h"

#include <algorithm>
#include <array>

namespace mnemora::cp1252 {
namespace {

// Bytes 80..9F; every other byte decodes to the character of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

}  // namespace

int EncodeExact(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    // U+20AC sits at index 0 and gives 0x80. U+0080 is not in the table, so it gives -1, though
    // U+0081 gives 0x81.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

char16_t Decode(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0x9F) ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

void Decode(std::string_view bytes, char16_t* out) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // The mask keeps the top three bits, which are 100 just for 80..9F: 0x93 gives 0x80 and
        // reads kHigh[0x13], U+201C.
        out[i] = (byte & 0xE0) == 0x80 ? kHigh[byte - 0x80] : byte;
    }
}

std::u16string Decode(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    Decode(bytes, text.data());
    return text;
}

void Encode(std::u16string_view text, std::string& out) {
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A lone surrogate fails this test, and EncodeExact then returns -1 for it, so it too
        // becomes one '?'.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out.push_back('?');
            ++i;
            continue;
        }
        const int byte = EncodeExact(c);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
}

}  // namespace mnemora::cp1252
