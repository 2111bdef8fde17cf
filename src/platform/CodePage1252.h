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
// Decodes bytes.size() bytes into `out`, which has room for them.
void Decode(std::string_view bytes, char16_t* out);
std::u16string Decode(std::string_view bytes);

// The byte that stands for a character, or -1 when the code page has none for it.
int EncodeExact(char16_t c);

// Appends the bytes for UTF-16 text. A surrogate pair is one character: one '?'.
void Encode(std::u16string_view text, std::string& out);

}  // namespace mnemora::cp1252
