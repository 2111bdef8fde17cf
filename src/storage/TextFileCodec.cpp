#include "storage/TextFileCodec.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/CodePage1252.h"
#include "platform/Utf16.h"
#include "storage/FileError.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

constexpr std::size_t kEncodeChunk = 1 << 20;

// How often a byte occurs: counted in blocks of 255 with a one-byte counter, so that
// the compiler compares a whole vector register of bytes at a time.
std::size_t CountByte(std::string_view bytes, char wanted) {
    std::size_t total = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
        const char* const block = bytes.data() + at;
        unsigned char count = 0;
        for (std::size_t i = 0; i < n; ++i) count += block[i] == wanted;
        total += count;
    }
    return total;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = bigEndian ? static_cast<char16_t>(b0 << 8 | b1) : static_cast<char16_t>(b1 << 8 | b0);
    }
    return text;
}

// The lines of a decoded text by the reading rules: the text ends at its first NUL,
// every line end (CR LF, a lone CR, a lone LF) is written as CR LF, and `starts` gets
// where each physical line begins.
template <class In, class Out>
void NormalizeInto(std::basic_string_view<In> in, TextBuffer<Out>& out, LineStarts& starts) {
    using Unsigned = std::make_unsigned_t<In>;
    in = in.substr(0, in.find(In(0)));
    const std::size_t n = in.size();
    std::size_t lineEnds = 0;
    std::size_t lone = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<Unsigned>(in[i]) > 13) continue;
        if (in[i] == In('\r') && i + 1 < n && in[i + 1] == In('\n')) {
            ++lineEnds;
            ++i;
        } else if (in[i] == In('\r') || in[i] == In('\n')) {
            ++lineEnds;
            ++lone;
        }
    }
    if (n + lone > LineList::kMaxCharacters || lineEnds >= LineList::kMaxLines) throw FileError::MemoCapacity();
    starts.clear();
    starts.reserve(lineEnds + 1);
    starts.push_back(0);
    out.clear();
    out.reserve(n + lone);
    Out* const begin = out.grow(n + lone);
    Out* to = begin;
    for (std::size_t i = 0; i < n; ++i) {
        const In c = in[i];
        if (static_cast<Unsigned>(c) <= 13 && (c == In('\r') || c == In('\n'))) {
            *to++ = Out('\r');
            *to++ = Out('\n');
            if (c == In('\r') && i + 1 < n && in[i + 1] == In('\n')) ++i;
            starts.push_back(static_cast<std::uint32_t>(to - begin));
        } else {
            *to++ = static_cast<Out>(c);
        }
    }
}

// The common case of the above, a byte text whose every line end is CR LF, found fast:
// the bytes stay where they are, cut at a NUL, and only the LFs are looked at. False
// (the bytes untouched) when the text holds a lone CR or LF.
bool NormalizeCrLfBytes(TextBuffer<char>& bytes, std::size_t carriageReturns, LineStarts& starts) {
    const std::string_view in = bytes.view().substr(0, bytes.view().find('\0'));
    if (in.size() > LineList::kMaxCharacters || carriageReturns >= LineList::kMaxLines) throw FileError::MemoCapacity();
    if (in.empty()) {  // no bytes to search: memchr wants a valid pointer even for none
        starts.clear();
        starts.push_back(0);
        bytes.shrink(0);
        return true;
    }
    // Every LF taken follows a CR of its own, so there are no more starts than CRs + 1.
    starts.clear();
    std::uint32_t* const first = starts.grow(carriageReturns + 1);
    std::uint32_t* next = first;
    *next++ = 0;
    const char* const begin = in.data();
    const char* const end = begin + in.size();
    for (const char* at = begin;
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;) {
        if (at == begin || at[-1] != '\r') return false;
        ++at;
        *next++ = static_cast<std::uint32_t>(at - begin);
    }
    if (static_cast<std::size_t>(next - first) - 1 != carriageReturns) return false;
    bytes.shrink(in.size());
    return true;
}

// The common case of a text from a Unix system, bytes without any CR: every LF ends a
// line, and each line is copied whole.
void NormalizeLfBytes(std::string_view in, TextBuffer<char>& out, LineStarts& starts) {
    in = in.substr(0, in.find('\0'));
    const std::size_t lineFeeds = CountByte(in, '\n');
    if (in.size() + lineFeeds > LineList::kMaxCharacters || lineFeeds >= LineList::kMaxLines)
        throw FileError::MemoCapacity();
    starts.clear();
    starts.reserve(lineFeeds + 1);
    starts.push_back(0);
    out.clear();
    char* const begin = out.grow(in.size() + lineFeeds);
    char* to = begin;
    const char* const end = in.data() + in.size();
    for (const char* at = in.data(); at < end;) {
        const auto* lineFeed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        const char* const lineEnd = lineFeed != nullptr ? lineFeed : end;
        std::memcpy(to, at, static_cast<std::size_t>(lineEnd - at));
        to += lineEnd - at;
        if (lineFeed == nullptr) break;
        *to++ = '\r';
        *to++ = '\n';
        starts.push_back(static_cast<std::uint32_t>(to - begin));
        at = lineFeed + 1;
    }
}

// A decoded text is kept in Windows-1252 when the code page holds all of it.
void NormalizeInto(std::u16string_view in, TextStore& store, LineStarts& starts) {
    if (std::all_of(in.begin(), in.end(), [](char16_t c) { return cp1252::EncodeExact(c) >= 0; })) {
        std::string bytes;
        cp1252::Encode(in, bytes);
        TextBuffer<char> narrow;
        NormalizeInto(std::string_view(bytes), narrow, starts);
        store.assignNarrow(std::move(narrow));
    } else {
        TextBuffer<char16_t> wide;
        NormalizeInto(in, wide, starts);
        store.assignWide(std::move(wide));
    }
}

}  // namespace

EncodingMark DetectEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return {FileEncoding::Utf16LE, "\xFF\xFE"};
    if (bytes.starts_with("\xFE\xFF")) return {FileEncoding::Utf16BE, "\xFE\xFF"};
    if (bytes.starts_with("\xEF\xBB\xBF")) return {FileEncoding::Utf8, "\xEF\xBB\xBF"};
    return {FileEncoding::Windows1252, {}};
}

// The byte-order mark, then the encoding it names: UTF-16 LE or BE (an odd last byte
// that no NUL comes before throws OddUtf16Byte: half a character is no text), strict
// UTF-8 (an ill-formed sequence throws IllFormedUtf8), or Windows-1252.
void DecodeFileBytes(TextBuffer<char>&& buffer, TextStore& store, LineStarts& starts,
                     std::optional<FileEncoding> known) {
    const std::string_view bytes = buffer.view();
    const EncodingMark detected = known ? EncodingMark{*known, {}} : DetectEncoding(bytes);
    const std::string_view text = bytes.substr(detected.mark.size());
    std::u16string decoded;
    if (detected.encoding == FileEncoding::Utf16LE || detected.encoding == FileEncoding::Utf16BE) {
        decoded = DecodeUtf16(text, detected.encoding == FileEncoding::Utf16BE);
        if (text.size() % 2 != 0 && decoded.find(u'\0') == std::u16string::npos)
            throw OddUtf16Byte{detected.mark.size() + text.size() - 1};
    } else if (detected.encoding == FileEncoding::Utf8) {
        if (!DecodeUtf8Strict(text, decoded)) throw IllFormedUtf8{detected.mark.size() + FirstIllFormedUtf8(text)};
    } else {
        // Windows-1252: the bytes are the narrow store as they stand.
        const std::size_t carriageReturns = CountByte(bytes, '\r');
        if (!NormalizeCrLfBytes(buffer, carriageReturns, starts)) {
            TextBuffer<char> narrow;
            if (carriageReturns == 0)
                NormalizeLfBytes(bytes, narrow, starts);
            else
                NormalizeInto(bytes, narrow, starts);
            buffer = std::move(narrow);
        }
        store.assignNarrow(std::move(buffer));
        return;
    }
    NormalizeInto(decoded, store, starts);
}

bool EncodeItems(const std::vector<std::u16string>& items, const std::function<bool(std::string_view)>& sink) {
    std::string chunk;
    for (const std::u16string& item : items) {
        cp1252::Encode(item, chunk);
        chunk += "\r\n";
        if (chunk.size() >= kEncodeChunk) {
            if (!sink(chunk)) return false;
            chunk.clear();
        }
    }
    return chunk.empty() || sink(chunk);
}

bool EncodeText(const TextStore& text, const std::function<bool(std::string_view)>& sink) {
    std::string chunk;
    if (!text.isWide()) return text.narrow().empty() || sink(text.narrow());
    const std::u16string_view wide = text.wide();
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t count = std::min(kEncodeChunk, wide.size() - at);
        // Keep a surrogate pair in one piece so that it stays one character.
        if (at + count < wide.size() && IsHighSurrogate(wide[at + count - 1])) ++count;
        chunk.clear();
        cp1252::Encode(wide.substr(at, count), chunk);
        if (!sink(chunk)) return false;
        at += count;
    }
    return true;
}

}  // namespace mnemora
