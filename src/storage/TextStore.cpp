#include "storage/TextStore.h"

#include <cstring>

namespace mnemora {

void TextStore::clear() {
    wide_ = false;
    c1Free_ = true;
    narrowText_.release();
    wideText_.release();
}

void TextStore::widen() {
    wideText_.reserve(narrowText_.size());
    char16_t* out = wideText_.grow(narrowText_.size());
    for (std::size_t i = 0; i < narrowText_.size(); ++i) out[i] = static_cast<unsigned char>(narrowText_[i]);
    narrowText_.release();
    wide_ = true;
}

bool TextStore::append(std::u16string_view text) { return appendWithTail(text, false); }

bool TextStore::appendLine(std::u16string_view text) { return appendWithTail(text, true); }

bool TextStore::appendWithTail(std::u16string_view text, bool lineEnd) {
    if (!wide_) {
        // Copy and test in one pass; undo when a character needs 16 bits.
        char* out = narrowText_.grow(text.size() + (lineEnd ? 2 : 0));
        // Separate loops, so that each vectorises.
        char16_t all = 0;
        char16_t carriageReturn = 0;
        char16_t c1 = 0;
        for (const char16_t c : text) {
            all |= c;
            carriageReturn |= static_cast<char16_t>(c == u'\r');
            c1 |= static_cast<char16_t>(static_cast<char16_t>(c - 0x80) < 0x20);
        }
        for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i]);
        if (all < 0x100) {
            c1Free_ = c1Free_ && !c1;
            if (lineEnd) std::memcpy(out + text.size(), "\r\n", 2);
            return carriageReturn != 0;
        }
        narrowText_.shrink(narrowText_.size() - text.size() - (lineEnd ? 2 : 0));
        widen();
    }
    wideText_.append(text);
    if (lineEnd) wideText_.append(u"\r\n");
    return text.find(u'\r') != std::u16string_view::npos;
}

void TextStore::append(const TextStore& other) {
    if (other.wide_ && !wide_) widen();
    if (wide_ && !other.wide_) {
        char16_t* out = wideText_.grow(other.narrowText_.size());
        for (std::size_t i = 0; i < other.narrowText_.size(); ++i) out[i] = static_cast<unsigned char>(other.narrowText_[i]);
    } else if (wide_) {
        wideText_.append(other.wideText_.view());
    } else {
        narrowText_.append(other.narrowText_.view());
        c1Free_ = c1Free_ && other.c1Free_;
    }
}

void TextStore::assignNarrow(TextBuffer<char>&& latin1, bool c1Free) {
    clear();
    narrowText_ = std::move(latin1);
    c1Free_ = c1Free;
}

void TextStore::assignWide(TextBuffer<char16_t>&& text) {
    clear();
    wideText_ = std::move(text);
    wide_ = true;
}

void TextStore::reserve(std::size_t characters) {
    if (wide_)
        wideText_.reserve(characters);
    else
        narrowText_.reserve(characters);
}

void TextStore::copy(std::size_t pos, std::size_t count, std::u16string& out) const {
    if (wide_) {
        out.assign(wideText_.data() + pos, count);
        return;
    }
    out.resize(count);
    const char* from = narrowText_.data() + pos;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(from[i]);
}

std::size_t TextStore::findCrLf(std::size_t from) const {
    return wide_ ? wide().find(u"\r\n", from) : narrow().find("\r\n", from);
}

}  // namespace mnemora
