// The assembler directive words: a line that begins with one of them is copied into
// the translation unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/DialectWords.h"
#include "engine/WordTable.h"
#include "storage/TextRules.h"

namespace mnemora {

// The words that begin a directive line, as the directive words table
// (resources/instructions/directives.txt) writes them: "DB", "BYTE EXT", ...
const std::vector<std::string_view>& DirectiveLineWords();

namespace directive_words {

// Per ASCII character: its upper-case form when it can continue a name (A-Z, a-z,
// 0-9 and $ . ? @ _ :), else 0.
constexpr std::array<char, 256> kNameCharacters = [] {
    std::array<char, 256> table{};
    for (char16_t c = 0; c < 128; ++c)
        if (IsNameCharacter(c) || c == u':') table[c] = static_cast<char>(UpperAscii(c));
    return table;
}();

// The directive words; "BYTE EXT", "BYTE EXTRN" and "BYTE EXTERNAL" as the words
// after "BYTE ". Read, as the program is compiled, from the rows of the directive
// words table that are copied.
struct Table {
    WordTable<bool> words, wordsAfterByte;
};
extern const Table kTable;

// The key of the word at the start of `text`: its first character, whatever it is,
// and the name characters after it; 0 when it is longer than a key or not ASCII.
template <class Char>
constexpr WordKey PackWord(std::basic_string_view<Char> text, std::size_t& length) {
    if (text.empty() || Code(text[0]) >= 0x80) return 0;
    WordKey key = WordKey(Code(UpperAscii(text[0])));
    for (length = 1; length < text.size(); ++length) {
        const auto c = Code(text[length]);
        const char name = c < kNameCharacters.size() ? kNameCharacters[c] : 0;
        if (name == 0) break;
        if (length == kWordKeyLength) return 0;
        key |= WordKey(static_cast<unsigned char>(name)) << (8 * length);
    }
    return key;
}

}  // namespace directive_words

// True when the line, upper-cased and trimmed at its start, begins with a directive
// word that stands as a whole word: the end of the line or a character that cannot
// continue a name (anything but A-Z, a-z, 0-9 and $ . ? @ _ :) follows it. So "ENDIF"
// and "\tDB 0" are directive lines, while a label such as "ENDLOOP:" is not.
// Works alike on UTF-16 text and on Windows-1252 bytes. The first word read, its key
// and its length, go to `word` and `length`, as PackWord gives them.
template <class Char>
[[gnu::always_inline]] inline bool IsDirectiveLine(std::basic_string_view<Char> line, WordKey& word,
                                                   std::size_t& length) {
    using namespace directive_words;
    const std::basic_string_view<Char> text = TrimStart(line);
    length = 0;
    word = PackWord(text, length);
    if (word == 0) return false;
    if (kTable.words.Contains(word)) return true;
    // "BYTE EXT" and its kin: one space, then the word.
    constexpr WordKey kByte = KeyOf("BYTE");
    if (word != kByte || length + 1 >= text.size() || text[length] != Char(' ')) return false;
    std::size_t afterLength = 0;
    const WordKey after = PackWord(text.substr(length + 1), afterLength);
    return after != 0 && kTable.wordsAfterByte.Contains(after);
}
template <class Char>
bool IsDirectiveLine(std::basic_string_view<Char> line) {
    WordKey word = 0;
    std::size_t length = 0;
    return IsDirectiveLine(line, word, length);
}
inline bool IsDirectiveLine(std::u16string_view line) { return IsDirectiveLine<char16_t>(line); }

}  // namespace mnemora
