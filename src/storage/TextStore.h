// The text of a text-form LineList: one byte per character while every character is
// below U+0100 (the usual case for assembly sources), two bytes per character from the
// first wider one on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/TextBuffer.h"

namespace mnemora {

class TextStore {
public:
    std::size_t size() const { return wide_ ? wideText_.size() : narrowText_.size(); }
    char16_t at(std::size_t i) const { return wide_ ? wideText_[i] : static_cast<unsigned char>(narrowText_[i]); }
    bool isWide() const { return wide_; }
    // One byte per character and none of them in 80..9F: the bytes are already what
    // a saved file holds.
    bool isC1Free() const { return !wide_ && c1Free_; }
    std::string_view narrow() const { return narrowText_.view(); }
    std::u16string_view wide() const { return wideText_.view(); }

    void clear();
    // Appends text; returns whether it holds a CR, which may begin a line end.
    bool append(std::u16string_view text);
    // Appends text and CR LF; returns whether the text holds a CR.
    bool appendLine(std::u16string_view text);
    void append(const TextStore& other);
    void assignNarrow(TextBuffer<char>&& latin1, bool c1Free);
    void assignWide(TextBuffer<char16_t>&& text);
    void reserve(std::size_t characters);
    // Characters [pos, pos + count) into `out`.
    void copy(std::size_t pos, std::size_t count, std::u16string& out) const;
    // Index of the next CR LF pair at or after `from`, or npos.
    std::size_t findCrLf(std::size_t from) const;

private:
    void widen();
    // Appends text, then CR LF when `lineEnd` is set.
    bool appendWithTail(std::u16string_view text, bool lineEnd);

    bool wide_ = false;
    bool c1Free_ = true;
    TextBuffer<char> narrowText_;
    TextBuffer<char16_t> wideText_;
};

}  // namespace mnemora
