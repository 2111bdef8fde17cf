// LineList: the ordered list of text lines that every text of the program is.
//
// Text form: one text with CR LF between lines, as a multi-line text field holds it.
// The list keeps the start of every physical line, so Count and Strings answer in O(1)
// and Add is amortised O(1). While every character is below U+0100 the text is kept as
// one byte per character, which halves the memory of the large sources and translations
// the command line holds; the first wider character widens the store once.
//
// Item form: separate items, as a combo box holds them.
//
// Files are read and written by the program's rules (byte-order marks, Windows-1252,
// CR LF); see LoadFromFile and SaveToFile.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage1252.h"
#include "storage/TextStore.h"

namespace mnemora {

// The encodings a text file is read in.
enum class FileEncoding { Windows1252, Utf8, Utf16LE, Utf16BE };

// Which files a read takes: any that can be opened (a pipe, a device), or only a regular
// file, where waiting for a writer or reading without end would freeze a window.
enum class ReadFrom { AnyFile, RegularFileOnly };

// Where the physical lines of a text begin.
using LineStarts = TextBuffer<std::uint32_t>;

// Told of every change of a list, so that a view of it can follow.
class LineListObserver {
public:
    virtual ~LineListObserver() = default;
    // The content changed as a whole (Clear, a load, an edit of the whole text, any
    // change of the item form).
    virtual void ContentReset() = 0;
    // Text form: text was added at the end, from character `from` on.
    virtual void TextAppended(std::size_t from) = 0;
};

class LineList {
public:
    enum class Form { Text, Items };

    // Readers of a text-form line see at most this many characters of it.
    static constexpr int kMaxLineLength = 4096;

    explicit LineList(Form form = Form::Text);

    int Count() const {
        if (form_ == Form::Items) return static_cast<int>(items_.size());
        const int physical = PhysicalLines();
        return starts_.back() == text_.size() ? physical - 1 : physical;
    }
    // The line or item at `index`; the empty text outside the list. Text-form lines are
    // cut to kMaxLineLength characters.
    std::u16string Strings(int index) const;
    // The same into a caller's buffer, which keeps its capacity from line to line.
    void Strings(int index, std::u16string& out) const;
    // The line at `index` whole, however long: what a translation must keep.
    void WholeLine(int index, std::u16string& out) const;
    void Add(std::u16string_view line);
    // The same for a line in Windows-1252, which a byte-per-character text takes as it is.
    void Add(std::string_view line) {
        if (char* const room = BeginNarrowLine(line.size())) {
            EndNarrowLine(std::copy(line.begin(), line.end(), room));
            return;
        }
        Add(cp1252::Decode(line));
    }  // Adds every line of another list, whole, as one Add per line would.
    void AppendLines(const LineList& other);
    void Clear();
    // Item form: removes one item; an index outside the list changes nothing.
    void Delete(int index);
    // Item form: index of the first item equal to `text` with ASCII letter case
    // ignored, or -1.
    int IndexOf(std::u16string_view text) const;

    // Replaces the content with the file's lines. Throws FileError (also when the file
    // is larger than the memory allows, or shrinks while it is read); on failure the
    // list keeps its former content.
    void LoadFromFile(const std::filesystem::path& path, ReadFrom from = ReadFrom::AnyFile);
    // Replaces the content with the lines of bytes already read (standard input, say);
    // `name` says where they came from in a message, and `firstByte` where in that
    // file they begin. Bytes from within a file (`firstByte` past its byte-order mark)
    // are decoded in the `known` encoding of that file, and never as a file of their own.
    void LoadFromBytes(std::string_view bytes, std::u16string_view name = u"the text");
    void LoadFromBytes(TextBuffer<char>&& bytes, std::u16string_view name = u"the text", std::size_t firstByte = 0,
                       std::optional<FileEncoding> known = std::nullopt);

    // Writes the content in Windows-1252 with CR LF line ends. The old file stays
    // intact until the new one is complete. Throws FileError.
    void SaveToFile(const std::filesystem::path& path) const;
    // Hands the bytes a saved file would hold to `sink`, in pieces, until the sink
    // returns false. Returns whether every piece was taken.
    bool WriteEncoded(const std::function<bool(std::string_view)>& sink) const;
    std::string EncodedBytes() const;

    // Text form: the whole text; an edit of the text as a whole.
    std::u16string Text() const;
    // The whole text in UTF-8, as a page or another program outside shows it.
    std::string Utf8Text() const;
    void SetText(std::u16string_view text);
    // A line written straight into a byte-per-character text: BeginNarrowLine gives
    // room for at most `maxBytes` bytes at its end, or null when the text cannot take a
    // line so (then Add it); EndNarrowLine adds the line that ends at `end` there.
    char* BeginNarrowLine(std::size_t maxBytes) {
        const std::size_t size = text_.size();
        // A line starts at every CR LF: the text is empty or ends with one when a line
        // starts at its end.
        if (form_ != Form::Text || text_.isWide() || starts_.back() != size || maxBytes + 2 > kMaxCharacters - size ||
            starts_.size() >= kMaxLines)
            return nullptr;
        return text_.growNarrow(maxBytes + 2);
    }
    // A writer that knows its line holds no CR says so, and spares the search.
    void EndNarrowLine(const char* end, bool mayHoldCarriageReturn = true) {
        // The text ended with a line end, so its last physical line, empty, began where
        // this line does.
        const std::size_t begin = starts_.back();
        const char* const line = text_.narrow().data() + begin;
        const auto length = static_cast<std::size_t>(end - line);
        const bool carriageReturn =
            mayHoldCarriageReturn && std::string_view(line, length).find('\r') != std::string_view::npos;
        text_.endNarrowLine(begin + length);
        Changed();
        if (carriageReturn)
            IndexFrom(begin);
        else
            starts_.push_back(static_cast<std::uint32_t>(text_.size()));
        NotifyAppended(begin);
    }

    // Text form: whether every character is held as its Windows-1252 byte; then
    // NarrowLine gives a line's bytes, whole, without copying them (valid until the
    // next change).
    bool IsNarrow() const { return form_ == Form::Text && !text_.isWide(); }
    // Where IsNarrow: the whole text's bytes, as EncodedBytes gives them, without
    // copying them (valid until the next change).
    std::string_view NarrowText() const { return text_.narrow(); }
    std::string_view NarrowLine(int index) const {
        const auto i = static_cast<std::size_t>(index);
        const std::size_t begin = starts_[i];
        const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 2 : text_.size();
        return text_.narrow().substr(begin, end - begin);
    }

    // Text form: the length of the text, and room for text about to be added (memory
    // that is reserved but never written costs nothing).
    std::size_t Characters() const { return text_.size(); }
    void Reserve(std::size_t characters, std::size_t lines);

    // A text-form list holds at most this many characters (4 GiB - 1); more is refused
    // as "Text exceeds memo capacity".
    static constexpr std::size_t kMaxCharacters = 0xFFFFFFFFu;
    // And at most this many lines, so that every count fits an int; more is refused in
    // the same words.
    static constexpr std::size_t kMaxLines = 0x7FFFFFFFu;

    // One observer at a time; null for none.
    void SetObserver(LineListObserver* observer) { observer_ = observer; }
    // Text form: the text from character `from` on, up to character `to`.
    std::u16string TextFrom(std::size_t from, std::size_t to = std::u16string::npos) const;
    // Text form: where the line `lines` lines after the one holding character `from`
    // begins, or the end of the text: a place to cut a long addition at a line start.
    std::size_t StartAfterLines(std::size_t from, std::size_t lines) const;
    // Item form: all items.
    const std::vector<std::u16string>& Items() const { return items_; }

    // Changes with every change of the content and differs between lists, so whoever
    // derives data from a list can tell when it is stale.
    std::uint64_t Revision() const { return revision_; }

private:
    int PhysicalLines() const { return static_cast<int>(starts_.size()); }
    void Line(int index, std::u16string& out, std::size_t maxLength) const;
    // Records where a line begins; refuses a line beyond kMaxLines.
    void PushStart(std::size_t position);
    // Text form: physical line i, uncut, without its CR LF.
    void PhysicalLine(std::size_t i, std::u16string& out, std::size_t maxLength) const;
    bool EndsWithCrLf() const;
    // Records the starts of the lines that begin at or after text position `from`.
    void IndexFrom(std::size_t from);
    void Changed() { ++revision_; }
    void NotifyReset() {
        if (observer_ != nullptr) observer_->ContentReset();
    }
    void NotifyAppended(std::size_t from) {
        if (observer_ != nullptr) observer_->TextAppended(from);
    }
    void ResetStarts() {
        starts_.clear();
        starts_.push_back(0);
    }

    Form form_;
    TextStore text_;
    // Where each physical line begins; 32 bits suffice for the largest text allowed.
    LineStarts starts_;
    std::vector<std::u16string> items_;
    std::uint64_t revision_;
    LineListObserver* observer_ = nullptr;
};

}  // namespace mnemora
