// The text file codec: how the bytes of a file become the lines of a list and back.
// Reading: a byte-order mark chooses UTF-16 (little- or big-endian) or strict UTF-8,
// anything else is Windows-1252; the text ends at its first NUL, and every line end
// (CR LF, a lone CR, a lone LF) becomes CR LF. Writing: Windows-1252, CR LF, no mark.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextBuffer.h"
#include "storage/LineList.h"
#include "storage/TextStore.h"

namespace mnemora {

// What a file's first bytes say of its encoding: a byte-order mark names UTF-16 (little-
// or big-endian) or UTF-8; without one the file is Windows-1252.
struct EncodingMark {
    FileEncoding encoding;
    std::string_view mark;  // the byte-order mark, empty for Windows-1252
};
EncodingMark DetectEncoding(std::string_view bytes);

// Thrown by DecodeFileBytes for a UTF-8 file with an ill-formed sequence at this byte
// (the byte-order mark counted).
struct IllFormedUtf8 {
    std::size_t offset;
};

// Thrown by DecodeFileBytes for UTF-16 bytes of odd number with no NUL before the end:
// the last byte, at this offset (the byte-order mark counted), is half a character.
struct OddUtf16Byte {
    std::size_t offset;
};

// Decodes a file's bytes into a store and the starts of its lines. Throws
// IllFormedUtf8, OddUtf16Byte, FileError ("Text exceeds memo capacity" when the text or its line
// count is over the limits) and std::bad_alloc. With `known`, the bytes are a later
// part of a file in that encoding: no byte-order mark is looked for, since bytes that
// look like one there are text.
void DecodeFileBytes(TextBuffer<char>&& bytes, TextStore& store, LineStarts& starts,
                     std::optional<FileEncoding> known = std::nullopt);

// Hands the bytes a saved file holds to `sink`, in pieces, until it returns false;
// returns whether every piece was taken.
bool EncodeText(const TextStore& text, const std::function<bool(std::string_view)>& sink);
bool EncodeItems(const std::vector<std::u16string>& items, const std::function<bool(std::string_view)>& sink);

}  // namespace mnemora
