#include "storage/LineList.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>

#include "platform/CodePage1252.h"
#include "platform/FileAccess.h"
#include "storage/FileError.h"
#include "storage/StretchReader.h"
#include "storage/TextFileCodec.h"
#include "storage/TextFileWriter.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

// Each list counts its own changes from a base no other list shares, so revisions of
// different lists never meet (unless one list changes 2^32 times) and threads working
// on different lists share no counter.
std::uint64_t NextRevisionBase() {
    static std::atomic<std::uint64_t> lists{0};
    return (lists.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}

}  // namespace

LineList::LineList(Form form) : form_(form), revision_(NextRevisionBase()) { ResetStarts(); }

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
    if (!text_.isWide()) return text_.narrow().ends_with("\r\n");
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

void LineList::LoadFromFile(const std::filesystem::path& path, ReadFrom from) {
    StretchReader reader(path, from);
    try {
        reader.ReadWhole(*this);
    } catch (const std::bad_alloc&) {
        throw FileError::NotEnoughMemory(u"file \"" + DisplayPath(path) + u"\"");
    }
}

void LineList::LoadFromBytes(std::string_view bytes, std::u16string_view name) {
    TextBuffer<char> buffer;
    buffer.append(bytes);
    LoadFromBytes(std::move(buffer), name);
}

void LineList::LoadFromBytes(TextBuffer<char>&& bytes, std::u16string_view name, std::size_t firstByte,
                             std::optional<FileEncoding> known) {
    TextStore text;
    LineStarts starts;
    try {
        DecodeFileBytes(std::move(bytes), text, starts, known);
    } catch (const IllFormedUtf8& error) {
        throw FileError::CannotDecode(name, firstByte + error.offset);
    } catch (const OddUtf16Byte& error) {
        throw FileError::CannotDecode(name, firstByte + error.offset, true);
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
    return form_ == Form::Items ? EncodeItems(items_, sink) : EncodeText(text_, sink);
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
    TextFileWriter file(path);
    file.Write(*this);
    file.Commit();
}

std::u16string LineList::TextFrom(std::size_t from, std::size_t to) const {
    std::u16string text;
    to = std::min(to, text_.size());
    if (form_ == Form::Text && from < to) text_.copy(from, to - from, text);
    return text;
}

std::size_t LineList::StartAfterLines(std::size_t from, std::size_t lines) const {
    if (form_ != Form::Text || lines == 0) return std::min(from, text_.size());
    // The first start beyond `from` ends the line holding it.
    const auto next =
        static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), from) - starts_.begin());
    const std::size_t line = next + lines - 1;
    return line < starts_.size() ? starts_[line] : text_.size();
}

std::u16string LineList::Text() const {
    std::u16string text;
    if (form_ == Form::Text) text_.copy(0, text_.size(), text);
    return text;
}

std::string LineList::Utf8Text() const {
    if (form_ != Form::Text) return {};
    if (text_.isWide()) return ToUtf8(text_.wide());
    const std::string_view narrow = text_.narrow();
    std::string out;
    out.reserve(narrow.size());
    std::size_t i = 0;
    while (i < narrow.size()) {
        std::size_t end = i;
        while (end < narrow.size() && static_cast<unsigned char>(narrow[end]) < 0x80) ++end;
        out.append(narrow.substr(i, end - i));
        if (end == narrow.size()) break;
        const char16_t c = cp1252::Decode(static_cast<unsigned char>(narrow[end]));
        out += ToUtf8(std::u16string_view(&c, 1));
        i = end + 1;
    }
    return out;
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
