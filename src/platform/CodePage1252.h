// Windows-1252, the 8-bit code page that stands for the "ANSI" code page of the
// platform the files come from. Decoding never fails; encoding writes one '?' for a
// character the code page cannot hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mnemora::cp1252 {

// The five bytes Windows-1252 leaves undefined (81, 8D, 8F, 90, 9D) read as the C1
// controls of the same value, so a file read in this code page writes back unchanged.
char16_t Decode(unsigned char byte);

// True when every byte decodes to the character of the same value (Latin-1 identity),
// so that a byte string can stand for the decoded text without conversion.
bool IsLatin1Identity(std::string_view bytes);
bool IsLatin1Identity(unsigned char byte);

// Appends the bytes for UTF-16 text. A surrogate pair is one character: one '?'.
void Encode(std::u16string_view text, std::string& out);

// Same for text stored as Latin-1 code units (each byte is a character below U+0100).
void EncodeLatin1(std::string_view text, std::string& out);

}  // namespace mnemora::cp1252
