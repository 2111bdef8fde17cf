#include "storage/LineList.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <stdexcept>

#include "platform/CodePage1252.h"
#include "platform/FileAccess.h"
#include "storage/FileError.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

constexpr std::size_t kEncodeChunk = 1 << 20;

// A decoded file: one byte per character when every character is below U+0100.
struct DecodedText {
    bool wide = false;
    std::string narrow;
    std::u16string wide16;
};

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

void NarrowIfPossible(DecodedText& decoded) {
    if (!std::all_of(decoded.wide16.begin(), decoded.wide16.end(), [](char16_t c) { return c < 0x100; })) return;
    decoded.narrow.assign(decoded.wide16.begin(), decoded.wide16.end());
    decoded.wide16 = std::u16string();
    decoded.wide = false;
}

// Byte-order mark, then the encoding it names: UTF-16 LE or BE (an odd last byte is
// ignored), strict UTF-8 (an ill-formed file reads as the empty text), or Windows-1252.
DecodedText Decode(std::string bytes) {
    DecodedText decoded;
    std::string_view view(bytes);
    if (StartsWith(view, "\xFF\xFE") || StartsWith(view, "\xFE\xFF")) {
        decoded.wide16 = DecodeUtf16(view.substr(2), view[0] == '\xFE');
        decoded.wide = true;
    } else if (StartsWith(view, "\xEF\xBB\xBF")) {
        DecodeUtf8Strict(view.substr(3), decoded.wide16);
        decoded.wide = true;
    } else if (cp1252::IsLatin1Identity(view)) {
        decoded.narrow = std::move(bytes);
        return decoded;
    } else {
        decoded.wide16.resize(view.size());
        std::transform(view.begin(), view.end(), decoded.wide16.begin(),
                       [](char b) { return cp1252::Decode(static_cast<unsigned char>(b)); });
        decoded.wide = true;
    }
    NarrowIfPossible(decoded);
    return decoded;
}

// The text up to its first NUL, with every line end (CR LF, a lone CR, a lone LF)
// written as CR LF, and the start of every physical line of the result.
template <class String>
void NormalizeLines(String& text, std::vector<std::uint32_t>& starts) {
    using Char = typename String::value_type;
    const std::size_t nul = text.find(Char(0));
    if (nul != String::npos) text.resize(nul);

    // One pass records the line starts while the text has CR LF line ends only, the
    // common case; a lone CR or LF sends it to the rewriting pass below.
    const std::size_t n = text.size();
    starts.assign(1, 0);
    std::size_t i = 0;
    for (; i < n; ++i) {
        if (static_cast<std::make_unsigned_t<Char>>(text[i]) > 13) continue;
        if (text[i] == Char('\r') && i + 1 < n && text[i + 1] == Char('\n')) {
            ++i;
            starts.push_back(static_cast<std::uint32_t>(i + 1));
        } else if (text[i] == Char('\r') || text[i] == Char('\n')) {
            break;
        }
    }
    if (i >= n) {
        if (n > LineList::kMaxCharacters) throw FileError::MemoCapacity();
        return;
    }

    const std::size_t extra = static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), Char('\n'))) +
                              static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), Char('\r')));
    if (n + extra > LineList::kMaxCharacters) throw FileError::MemoCapacity();
    String out;
    out.reserve(n + extra);
    out.append(text, 0, i);
    for (; i < n; ++i) {
        const Char c = text[i];
        if (c == Char('\r') || c == Char('\n')) {
            out.push_back(Char('\r'));
            out.push_back(Char('\n'));
            if (c == Char('\r') && i + 1 < n && text[i + 1] == Char('\n')) ++i;
            starts.push_back(static_cast<std::uint32_t>(out.size()));
        } else {
            out.push_back(c);
        }
    }
    text = std::move(out);
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

// ---- TextStore ---------------------------------------------------------------------

void LineList::TextStore::clear() {
    wide_ = false;
    narrowText_ = std::string();
    wideText_ = std::u16string();
}

void LineList::TextStore::widen() {
    wideText_.resize(narrowText_.size());
    std::transform(narrowText_.begin(), narrowText_.end(), wideText_.begin(),
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    narrowText_ = std::string();
    wide_ = true;
}

void LineList::TextStore::append(std::u16string_view text) {
    if (!wide_) {
        // Copy and test in one pass; undo when a character needs 16 bits.
        const std::size_t at = narrowText_.size();
        narrowText_.resize(at + text.size());
        char* out = narrowText_.data() + at;
        char16_t all = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            all |= text[i];
            out[i] = static_cast<char>(text[i]);
        }
        if (all < 0x100) return;
        narrowText_.resize(at);
        widen();
    }
    wideText_.append(text);
}

void LineList::TextStore::assignNarrow(std::string&& latin1) {
    clear();
    narrowText_ = std::move(latin1);
}

void LineList::TextStore::assignWide(std::u16string&& text) {
    clear();
    wideText_ = std::move(text);
    wide_ = true;
}

void LineList::TextStore::reserve(std::size_t characters) {
    if (wide_)
        wideText_.reserve(characters);
    else
        narrowText_.reserve(characters);
}

void LineList::TextStore::copy(std::size_t pos, std::size_t count, std::u16string& out) const {
    if (wide_) {
        out.assign(wideText_, pos, count);
        return;
    }
    out.resize(count);
    const char* from = narrowText_.data() + pos;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(from[i]);
}

std::size_t LineList::TextStore::findCrLf(std::size_t from) const {
    if (wide_) return wideText_.find(u"\r\n", from);
    return narrowText_.find("\r\n", from);
}

// ---- LineList ----------------------------------------------------------------------

namespace {
std::uint64_t NextRevision() {
    static std::uint64_t counter = 0;
    return ++counter;
}
}  // namespace

LineList::LineList(Form form) : form_(form), revision_(NextRevision()) {}

void LineList::Changed() { revision_ = NextRevision(); }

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

void LineList::Strings(int index, std::u16string& out) const {
    if (index < 0 || index >= Count()) {
        out.clear();
        return;
    }
    if (form_ == Form::Items) {
        out = items_[static_cast<std::size_t>(index)];
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    const std::size_t begin = starts_[i];
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 2 : text_.size();
    text_.copy(begin, std::min<std::size_t>(end - begin, kMaxLineLength), out);
}

bool LineList::EndsWithCrLf() const {
    const std::size_t n = text_.size();
    return n >= 2 && text_.at(n - 2) == kCR && text_.at(n - 1) == kLF;
}

void LineList::IndexFrom(std::size_t from) {
    // A CR at the old end may pair with an LF that was just appended.
    std::size_t pos = from > 0 ? from - 1 : 0;
    while ((pos = text_.findCrLf(pos)) != std::u16string::npos) {
        pos += 2;
        starts_.push_back(static_cast<std::uint32_t>(pos));
    }
}

void LineList::Add(std::u16string_view line) {
    Changed();
    if (form_ == Form::Items) {
        try {
            items_.emplace_back(line);
        } catch (const std::bad_alloc&) {
            throw FileError::CannotInsertLine();
        }
        return;
    }
    const std::size_t oldSize = text_.size();
    if (line.size() + 2 > kMaxCharacters - oldSize) throw FileError::MemoCapacity();
    if (oldSize == 0 || EndsWithCrLf()) {
        text_.append(line);
        text_.append(u"\r\n");
    } else {
        text_.append(u"\r\n");
        text_.append(line);
    }
    IndexFrom(oldSize);
}

void LineList::Clear() {
    Changed();
    items_.clear();
    text_.clear();
    starts_.assign(1, 0);
}

void LineList::Delete(int index) {
    if (form_ != Form::Items || index < 0 || index >= Count()) return;
    Changed();
    items_.erase(items_.begin() + index);
}

int LineList::IndexOf(std::u16string_view text) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::u16string& item = items_[i];
        if (item.size() == text.size() &&
            std::equal(item.begin(), item.end(), text.begin(),
                       [](char16_t a, char16_t b) { return UpperAscii(a) == UpperAscii(b); }))
            return static_cast<int>(i);
    }
    return -1;
}

void LineList::LoadFromFile(const std::filesystem::path& path) {
    std::string bytes;
    if (const int error = platform::ReadWholeFile(path, bytes)) throw FileError::CannotOpen(path, error);
    LoadFromBytes(std::move(bytes));
}

void LineList::LoadFromBytes(std::string bytes) {
    DecodedText decoded;
    std::vector<std::uint32_t> starts;
    try {
        decoded = Decode(std::move(bytes));
        if (decoded.wide)
            NormalizeLines(decoded.wide16, starts);
        else
            NormalizeLines(decoded.narrow, starts);
    } catch (const std::bad_alloc&) {
        throw form_ == Form::Text ? FileError::MemoCapacity() : FileError::CannotInsertLine();
    } catch (const std::length_error&) {
        throw form_ == Form::Text ? FileError::MemoCapacity() : FileError::CannotInsertLine();
    }

    Changed();
    if (form_ == Form::Text) {
        if (decoded.wide)
            text_.assignWide(std::move(decoded.wide16));
        else
            text_.assignNarrow(std::move(decoded.narrow));
        starts_ = std::move(starts);
        return;
    }
    // Item form: each line is an item; a line end at the very end begins no item.
    TextStore text;
    if (decoded.wide)
        text.assignWide(std::move(decoded.wide16));
    else
        text.assignNarrow(std::move(decoded.narrow));
    items_.clear();
    const std::size_t lines = starts.back() == text.size() ? starts.size() - 1 : starts.size();
    std::u16string item;
    for (std::size_t i = 0; i < lines; ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 2 : text.size();
        text.copy(starts[i], end - starts[i], item);
        try {
            items_.push_back(item);
        } catch (const std::bad_alloc&) {
            throw FileError::CannotInsertLine();
        }
    }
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
        const std::string& narrow = text_.narrow();
        if (cp1252::IsLatin1Identity(narrow)) return narrow.empty() || sink(narrow);
        for (std::size_t at = 0; at < narrow.size(); at += kEncodeChunk) {
            chunk.clear();
            cp1252::EncodeLatin1(std::string_view(narrow).substr(at, kEncodeChunk), chunk);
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
        throw FileError::StreamWrite();
    switch (file.Commit()) {
        case platform::FileReplacer::CommitResult::Ok:
            return;
        case platform::FileReplacer::CommitResult::WriteFailed:
            throw FileError::StreamWrite();
        case platform::FileReplacer::CommitResult::RenameFailed:
            throw FileError::CannotCreate(path, file.Error());
    }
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
    starts_.assign(1, 0);
    IndexFrom(0);
}

}  // namespace mnemora
