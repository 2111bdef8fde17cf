/*
 * Holds a text in one of two buffers, Windows-1252 bytes or UTF-16 units, and `wide_` tells which
 * is in use. Appending stays with bytes until a character has no code there; widen then moves the
 * whole text over, and clear or assignNarrow leads back. A byte decodes to exactly one unit, so
 * positions mean the same in both forms.
 */
#include "storage/TextStore.h"

#include <cstring>

#include "platform/CodePage1252.h"

namespace mnemora {

char16_t TextStore::at(std::size_t i) const {
    return wide_ ? wideText_[i] : cp1252::Decode(static_cast<unsigned char>(narrowText_[i]));
}

void TextStore::clear() {
    wide_ = false;
    narrowText_.release();
    wideText_.release();
}

void TextStore::appendWide(std::string_view bytes) { cp1252::Decode(bytes, wideText_.grow(bytes.size())); }

void TextStore::widen() {
    wideText_.reserve(narrowText_.size());
    appendWide(narrowText_.view());
    // Released only after decoding, which reads from this buffer.
    narrowText_.release();
    wide_ = true;
}

bool TextStore::append(std::u16string_view text) { return appendWithTail(text, false); }

bool TextStore::appendLine(std::u16string_view text) { return appendWithTail(text, true); }

// Returns whether `text` itself holds a CR; the line end added here does not count.
bool TextStore::appendWithTail(std::u16string_view text, bool lineEnd) {
    if (!wide_) {
        // Encode and test in one pass; undo when a character has no byte.
        char* out = narrowText_.grow(text.size() + (lineEnd ? 2 : 0));
        bool carriageReturn = false;
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c < 0x80) {
                out[i] = static_cast<char>(c);
                carriageReturn |= c == u'\r';
                continue;
            }
            const int byte = cp1252::EncodeExact(c);
            if (byte < 0) break;
            out[i] = static_cast<char>(byte);
        }
        if (i == text.size()) {
            if (lineEnd) std::memcpy(out + text.size(), "\r\n", 2);
            return carriageReturn;
        }
        // Drops the half-written piece before widen decodes the buffer: 10 bytes grown by 5 and a
        // line end make 17, cut back to 10.
        narrowText_.shrink(narrowText_.size() - text.size() - (lineEnd ? 2 : 0));
        widen();
    }
    wideText_.append(text);
    if (lineEnd) wideText_.append(u"\r\n");
    // Searched afresh, as the loop above may have stopped before a later CR.
    return text.find(u'\r') != std::u16string_view::npos;
}

void TextStore::append(const TextStore& other) {
    if (other.wide_ && !wide_) widen();
    if (wide_ && !other.wide_)
        appendWide(other.narrowText_.view());
    else if (wide_)
        wideText_.append(other.wideText_.view());
    else
        narrowText_.append(other.narrowText_.view());
}

void TextStore::assignNarrow(TextBuffer<char>&& bytes) {
    clear();
    narrowText_ = std::move(bytes);
}

void TextStore::assignWide(TextBuffer<char16_t>&& text) {
    clear();
    wideText_ = std::move(text);
    // Must follow clear, which sets the flag to false.
    wide_ = true;
}

void TextStore::reserve(std::size_t characters) {
    if (wide_)
        wideText_.reserve(characters);
    else
        narrowText_.reserve(characters);
}

// The range must lie within the text, as the wide branch reads `count` units unchecked.
void TextStore::copy(std::size_t pos, std::size_t count, std::u16string& out) const {
    if (wide_) {
        out.assign(wideText_.data() + pos, count);
        return;
    }
    out.resize(count);
    cp1252::Decode(narrow().substr(pos, count), out.data());
}

std::size_t TextStore::findCrLf(std::size_t from) const {
    return wide_ ? wide().find(u"\r\n", from) : narrow().find("\r\n", from);
}

}  // namespace mnemora
