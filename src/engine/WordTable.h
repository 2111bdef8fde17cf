// The one key and the one table of the engine's fixed word sets: the directive words,
// the words of other dialects, the mnemonics and names of the instruction tables, the
// mnemonics that keep their operand. A word of up to eight ASCII characters is packed
// into one number, upper-cased, first character lowest; 0 is no word.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace mnemora {

using WordKey = std::uint64_t;
inline constexpr std::size_t kWordKeyLength = 8;

// The key of a word written in any letter case; 0 when it is empty, longer than eight
// characters or holds a character beyond ASCII.
template <class Char>
constexpr WordKey KeyOf(std::basic_string_view<Char> word) {
    if (word.empty() || word.size() > kWordKeyLength) return 0;
    WordKey key = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto code = static_cast<std::make_unsigned_t<Char>>(word[i]);
        if (code >= 0x80) return 0;
        key |= WordKey(code >= 'a' && code <= 'z' ? code - 32 : code) << (8 * i);
    }
    return key;
}
constexpr WordKey KeyOf(std::string_view word) { return KeyOf<char>(word); }
constexpr WordKey KeyOf(std::u16string_view word) { return KeyOf<char16_t>(word); }

// Words with a value each, in a fixed table of `Slots` (a power of two) entries kept at
// most half full: a lookup is a multiplication and, as a rule, one comparison. A set of
// words is a table of bools.
template <class Value, std::size_t Slots = 256>
class WordTable {
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");

public:
    // The value of `key`, entered (with a value-initialized value) when it was not there.
    constexpr Value& operator[](WordKey key) {
        std::size_t at = SlotOf(key);
        while (keys_[at] != 0 && keys_[at] != key) at = (at + 1) & (Slots - 1);
        if (keys_[at] == 0) ++count_;
        keys_[at] = key;
        return values_[at];
    }
    constexpr void Insert(WordKey key) { (*this)[key] = Value{true}; }

    constexpr const Value* Find(WordKey key) const {
        if (key == 0) return nullptr;
        for (std::size_t at = SlotOf(key); keys_[at] != 0; at = (at + 1) & (Slots - 1))
            if (keys_[at] == key) return &values_[at];
        return nullptr;
    }
    constexpr bool Contains(WordKey key) const { return Find(key) != nullptr; }
    constexpr std::size_t Count() const { return count_; }

private:
    static constexpr std::size_t SlotOf(WordKey key) {
        constexpr int kBits = std::countr_zero(Slots);
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
    }

    std::array<WordKey, Slots> keys_{};
    std::array<Value, Slots> values_{};
    std::size_t count_ = 0;
};

}  // namespace mnemora
