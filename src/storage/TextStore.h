// The text of a text-form LineList: one byte per character, in Windows-1252, while the
// code page holds every character (the usual case for assembly sources, and always for
// a file read in that code page), two bytes per character from the first other one on.
// The narrow form is thus exactly what a saved file holds, and the translation reads
// and writes it without conversion.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/TextBuffer.h"

namespace mnemora {

class TextStore {
public:
    std::size_t size() const { return wide_ ? wideText_.size() : narrowText_.size(); }
    char16_t at(std::size_t i) const;
    bool isWide() const { return wide_; }
    // The text in Windows-1252; only while !isWide().
    std::string_view narrow() const { return narrowText_.view(); }
    std::u16string_view wide() const { return wideText_.view(); }

    void clear();
    // Appends text; returns whether it holds a CR, which may begin a line end.
    bool append(std::u16string_view text);
    // Appends text and CR LF; returns whether the text holds a CR.
    bool appendLine(std::u16string_view text);
    // Narrow only: room for `count` more bytes at the end, which the caller fills; and
    // the end cut back to `size` bytes, then CR LF put in the room that follows them.
    char* growNarrow(std::size_t count) { return narrowText_.grow(count); }
    void endNarrowLine(std::size_t size) {
        char* const end = narrowText_.data() + size;
        end[0] = '\r';
        end[1] = '\n';
        narrowText_.shrink(size + 2);
    }
    void append(const TextStore& other);
    void assignNarrow(TextBuffer<char>&& bytes);
    void assignWide(TextBuffer<char16_t>&& text);
    void reserve(std::size_t characters);
    // Characters [pos, pos + count) into `out`.
    void copy(std::size_t pos, std::size_t count, std::u16string& out) const;
    // Index of the next CR LF pair at or after `from`, or npos.
    std::size_t findCrLf(std::size_t from) const;

private:
    void widen();
    void appendWide(std::string_view bytes);
    // Appends text, then CR LF when `lineEnd` is set.
    bool appendWithTail(std::u16string_view text, bool lineEnd);

    bool wide_ = false;
    TextBuffer<char> narrowText_;
    TextBuffer<char16_t> wideText_;
};

}  // namespace mnemora
