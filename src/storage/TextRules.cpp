#include "storage/TextRules.h"

#include "platform/Utf16.h"

#include <utf8.h>

#include <algorithm>
#include <iterator>

namespace mnemora {

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return UpperAscii(x) == UpperAscii(y); });
}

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
            if (i == text.size()) break;
        }
        char32_t cp = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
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
    decoded.reserve(bytes.size());
    utf8::unchecked::utf8to16(bytes.begin(), bytes.end(), std::back_inserter(decoded));
    out = std::move(decoded);
    return true;
}

}  // namespace mnemora
