#include "storage/LineList.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>
#include <stdexcept>

#include "platform/CodePage1252.h"
#include "platform/FileAccess.h"
#include "platform/Utf16.h"
#include "storage/FileError.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

constexpr std::size_t kEncodeChunk = 1 << 20;

// What one pass over a Windows-1252 file tells: whether its bytes can stand for the
// decoded characters as they are, whether any of them lies in 80..9F, and its CRs.
struct ByteCensus {
    std::size_t carriageReturns = 0;
    bool c1Free = true;
    bool latin1Identity = true;
};

ByteCensus TakeCensus(std::string_view bytes) {
    std::size_t carriageReturns = 0;
    unsigned char c1 = 0;
    for (unsigned char b : bytes) {  // vectorises
        carriageReturns += b == '\r';
        c1 |= static_cast<unsigned char>(static_cast<unsigned char>(b - 0x80) < 0x20);
    }
    return {carriageReturns, c1 == 0, c1 == 0 || cp1252::IsLatin1Identity(bytes)};
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.size() >= mark.size() && bytes.substr(0, mark.size()) == mark;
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
    starts.clear();
    starts.reserve(carriageReturns + 1);
    starts.push_back(0);
    const char* const begin = in.data();
    const char* const end = begin + in.size();
    for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;) {
        if (at == begin || at[-1] != '\r') return false;
        ++at;
        starts.push_back(static_cast<std::uint32_t>(at - begin));
    }
    if (starts.size() - 1 != carriageReturns) return false;
    bytes.shrink(in.size());
    return true;
}

void NormalizeInto(std::u16string_view in, TextStore& store, LineStarts& starts) {
    if (std::all_of(in.begin(), in.end(), [](char16_t c) { return c < 0x100; })) {
        TextBuffer<char> narrow;
        NormalizeInto(in, narrow, starts);
        const bool c1Free = std::none_of(in.begin(), in.end(), [](char16_t c) { return c >= 0x80 && c < 0xA0; });
        store.assignNarrow(std::move(narrow), c1Free);
    } else {
        TextBuffer<char16_t> wide;
        NormalizeInto(in, wide, starts);
        store.assignWide(std::move(wide));
    }
}

// A UTF-8 text with an ill-formed sequence, at this byte of the file.
struct IllFormedUtf8 {
    std::size_t offset;
};

// Byte-order mark, then the encoding it names: UTF-16 LE or BE (an odd last byte is
// ignored), strict UTF-8 (an ill-formed sequence throws IllFormedUtf8), or
// Windows-1252.
void Decode(TextBuffer<char>&& buffer, TextStore& store, LineStarts& starts) {
    const std::string_view bytes = buffer.view();
    std::u16string decoded;
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        decoded = DecodeUtf16(bytes.substr(2), bytes[0] == '\xFE');
    } else if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        const std::size_t bad = FirstIllFormedUtf8(bytes.substr(3));
        if (bad != std::string_view::npos) throw IllFormedUtf8{3 + bad};
        DecodeUtf8Strict(bytes.substr(3), decoded);
    } else if (const ByteCensus census = TakeCensus(bytes); census.latin1Identity) {
        if (NormalizeCrLfBytes(buffer, census.carriageReturns, starts)) {
            store.assignNarrow(std::move(buffer), census.c1Free);
            return;
        }
        TextBuffer<char> narrow;
        NormalizeInto(bytes, narrow, starts);
        store.assignNarrow(std::move(narrow), census.c1Free);
        return;
    } else {
        decoded.resize(bytes.size());
        std::transform(bytes.begin(), bytes.end(), decoded.begin(),
                       [](char b) { return cp1252::Decode(static_cast<unsigned char>(b)); });
    }
    NormalizeInto(decoded, store, starts);
}

// Each list counts its own changes from a base no other list shares, so revisions of
// different lists never meet (unless one list changes 2^32 times) and threads working
// on different lists share no counter.
std::uint64_t NextRevisionBase() {
    static std::atomic<std::uint64_t> lists{0};
    return (lists.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}

}  // namespace

LineList::LineList(Form form) : form_(form), revision_(NextRevisionBase()) { ResetStarts(); }

void LineList::Changed() { ++revision_; }

int LineList::Count() const {
    if (form_ == Form::Items) return static_cast<int>(items_.size());
    const int physical = PhysicalLines();
    return starts_.back() == text_.size() ? physical - 1 : physical;
}

std::u16string LineList::Strings(int index) const {
    std::u16string line;
    Strings(index, line);
    return line;
}

void LineList::Strings(int index, std::u16string& out) const { Line(index, out, kMaxLineLength); }

void LineList::WholeLine(int index, std::u16string& out) const { Line(index, out, std::u16string::npos); }

void LineList::Line(int index, std::u16string& out, std::size_t maxLength) const {
    if (index < 0 || index >= Count()) {
        out.clear();
        return;
    }
    if (form_ == Form::Items) {
        out = items_[static_cast<std::size_t>(index)];
        return;
    }
    PhysicalLine(static_cast<std::size_t>(index), out, maxLength);
}

void LineList::PhysicalLine(std::size_t i, std::u16string& out, std::size_t maxLength) const {
    const std::size_t begin = starts_[i];
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 2 : text_.size();
    text_.copy(begin, std::min(end - begin, maxLength), out);
}

bool LineList::EndsWithCrLf() const {
    const std::size_t n = text_.size();
    return n >= 2 && text_.at(n - 2) == kCR && text_.at(n - 1) == kLF;
}

void LineList::IndexFrom(std::size_t from) {
    // Every caller starts at the beginning or just after a CR LF, so no line end can
    // straddle `from`.
    std::size_t pos = from;
    while ((pos = text_.findCrLf(pos)) != std::u16string::npos) {
        pos += 2;
        PushStart(pos);
    }
}

void LineList::PushStart(std::size_t position) {
    if (starts_.size() >= kMaxLines) throw FileError::MemoCapacity();
    starts_.push_back(static_cast<std::uint32_t>(position));
}

void LineList::Add(std::u16string_view line) {
    Changed();
    if (form_ == Form::Items) {
        try {
            items_.emplace_back(line);
        } catch (const std::bad_alloc&) {
            throw FileError::CannotInsertLine();
        }
        NotifyReset();
        return;
    }
    const std::size_t oldSize = text_.size();
    if (line.size() + 2 > kMaxCharacters - oldSize) throw FileError::MemoCapacity();
    // Only a CR in the line itself can begin a line end other than the one added here.
    if (oldSize == 0 || EndsWithCrLf()) {
        if (text_.appendLine(line))
            IndexFrom(oldSize);
        else
            PushStart(text_.size());
    } else {
        text_.append(u"\r\n");
        PushStart(oldSize + 2);
        if (text_.append(line)) IndexFrom(oldSize + 2);
    }
    NotifyAppended(oldSize);
}

void LineList::AppendLines(const LineList& other) {
    if (form_ == Form::Items || other.form_ == Form::Items || (text_.size() != 0 && !EndsWithCrLf()) ||
        (other.text_.size() != 0 && !other.EndsWithCrLf())) {
        std::u16string line;
        for (int i = 0; i < other.Count(); ++i) {
            if (other.form_ == Form::Items)
                line = other.items_[static_cast<std::size_t>(i)];
            else
                other.PhysicalLine(static_cast<std::size_t>(i), line, std::u16string::npos);
            Add(line);
        }
        return;
    }
    // Both texts end with CR LF (or are empty): the lines simply follow one another.
    if (other.text_.size() > kMaxCharacters - text_.size() || other.starts_.size() > kMaxLines - starts_.size())
        throw FileError::MemoCapacity();
    Changed();
    const auto offset = static_cast<std::uint32_t>(text_.size());
    text_.append(other.text_);
    starts_.pop_back();
    for (std::uint32_t start : other.starts_) starts_.push_back(offset + start);
    NotifyAppended(offset);
}

void LineList::Clear() {
    Changed();
    items_.clear();
    text_.clear();
    ResetStarts();
    NotifyReset();
}

void LineList::Delete(int index) {
    if (form_ != Form::Items || index < 0 || index >= Count()) return;
    Changed();
    items_.erase(items_.begin() + index);
    NotifyReset();
}

int LineList::IndexOf(std::u16string_view text) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (EqualIgnoringAsciiCase(items_[i], text)) return static_cast<int>(i);
    return -1;
}

void LineList::LoadFromFile(const std::filesystem::path& path) {
    TextBuffer<char> bytes;
    if (const int error = platform::ReadWholeFile(path, bytes)) throw FileError::CannotOpen(path, error);
    LoadFromBytes(std::move(bytes), u"file \"" + DisplayPath(path) + u"\"");
}

void LineList::LoadFromBytes(std::string_view bytes, std::u16string_view name) {
    TextBuffer<char> buffer;
    buffer.append(bytes);
    LoadFromBytes(std::move(buffer), name);
}

void LineList::LoadFromBytes(TextBuffer<char>&& bytes, std::u16string_view name) {
    TextStore text;
    LineStarts starts;
    try {
        Decode(std::move(bytes), text, starts);
    } catch (const IllFormedUtf8& error) {
        throw FileError::CannotDecode(name, error.offset);
    } catch (const std::bad_alloc&) {
        throw form_ == Form::Text ? FileError::MemoCapacity() : FileError::CannotInsertLine();
    } catch (const std::length_error&) {
        throw form_ == Form::Text ? FileError::MemoCapacity() : FileError::CannotInsertLine();
    }

    Changed();
    if (form_ == Form::Text) {
        text_ = std::move(text);
        starts_ = std::move(starts);
        NotifyReset();
        return;
    }
    // Item form: each line is an item; a line end at the very end begins no item.
    items_.clear();
    const std::size_t lines = starts.back() == text.size() ? starts.size() - 1 : starts.size();
    std::u16string item;
    for (std::size_t i = 0; i < lines; ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 2 : text.size();
        text.copy(starts[i], end - starts[i], item);
        try {
            items_.push_back(item);
        } catch (const std::bad_alloc&) {
            NotifyReset();
            throw FileError::CannotInsertLine();
        }
    }
    NotifyReset();
}

bool LineList::WriteEncoded(const std::function<bool(std::string_view)>& sink) const {
    std::string chunk;
    if (form_ == Form::Items) {
        for (const std::u16string& item : items_) {
            cp1252::Encode(item, chunk);
            chunk += "\r\n";
            if (chunk.size() >= kEncodeChunk) {
                if (!sink(chunk)) return false;
                chunk.clear();
            }
        }
        return chunk.empty() || sink(chunk);
    }
    if (!text_.isWide()) {
        const std::string_view narrow = text_.narrow();
        if (text_.isC1Free()) return narrow.empty() || sink(narrow);
        for (std::size_t at = 0; at < narrow.size(); at += kEncodeChunk) {
            chunk.clear();
            cp1252::EncodeLatin1(narrow.substr(at, kEncodeChunk), chunk);
            if (!sink(chunk)) return false;
        }
        return true;
    }
    const std::u16string_view wide = text_.wide();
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

std::string LineList::EncodedBytes() const {
    std::string bytes;
    WriteEncoded([&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    });
    return bytes;
}

void LineList::SaveToFile(const std::filesystem::path& path) const {
    platform::FileReplacer file(path);
    if (const int error = file.Open()) throw FileError::CannotCreate(path, error);
    if (!WriteEncoded([&file](std::string_view piece) { return file.Write(piece); }))
        throw FileError::StreamWrite(path, file.Error());
    switch (file.Commit()) {
        case platform::FileReplacer::CommitResult::Ok:
            return;
        case platform::FileReplacer::CommitResult::WriteFailed:
            throw FileError::StreamWrite(path, file.Error());
        case platform::FileReplacer::CommitResult::RenameFailed:
            throw FileError::CannotCreate(path, file.Error());
    }
}

std::u16string LineList::TextFrom(std::size_t from) const {
    std::u16string text;
    if (form_ == Form::Text && from < text_.size()) text_.copy(from, text_.size() - from, text);
    return text;
}

std::u16string LineList::Text() const {
    std::u16string text;
    if (form_ == Form::Text) text_.copy(0, text_.size(), text);
    return text;
}

void LineList::Reserve(std::size_t characters, std::size_t lines) {
    if (form_ != Form::Text) return;
    text_.reserve(std::min(characters, kMaxCharacters));
    starts_.reserve(lines + 1);
}

void LineList::SetText(std::u16string_view text) {
    if (text.size() > kMaxCharacters) throw FileError::MemoCapacity();
    Changed();
    text_.clear();
    text_.append(text);
    ResetStarts();
    IndexFrom(0);
    NotifyReset();
}

}  // namespace mnemora
