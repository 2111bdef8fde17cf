// The one key and the one table of the engine's fixed word sets: the directive words,
// the words of other dialects, the mnemonics and names of the instruction tables, the
// mnemonics that keep their operand. A word of up to eight ASCII characters is packed
// into one number, upper-cased, first character lowest; 0 is no word.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Up to eight bytes as they stand, the first lowest, in two loads that may overlap.
inline std::uint64_t PackBytes(std::string_view bytes) {
    static_assert(std::endian::native == std::endian::little, "the first byte loads lowest");
    const std::size_t n = bytes.size();
    const auto* const p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (n >= 4) {
        std::uint32_t low = 0, high = 0;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return low | std::uint64_t(high) << (8 * (n - 4));
    }
    if (n == 0) return 0;
    return p[0] | std::uint64_t(p[n / 2]) << (8 * (n / 2)) | std::uint64_t(p[n - 1]) << (8 * (n - 1));
}

// KeyOf for bytes, all eight at once: a byte from 'a' to 'z' loses 0x20.
constexpr WordKey KeyOf(std::string_view word) {
    if (std::is_constant_evaluated()) return KeyOf<char>(word);
    if (word.empty() || word.size() > kWordKeyLength) return 0;
    const std::uint64_t packed = PackBytes(word);
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    if (packed & kHighBits) return 0;
    const std::uint64_t fromA = packed + 0x1F1F1F1F1F1F1F1F;  // high bit set from 'a' on
    const std::uint64_t pastZ = packed + 0x0505050505050505;  // and from the byte after 'z'
    return packed - ((fromA & ~pastZ & kHighBits) >> 2);
}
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
    // Calls `visit(key, value)` for every word, in no particular order.
    template <class Visit>
    constexpr void ForEach(Visit visit) const {
        for (std::size_t at = 0; at < Slots; ++at)
            if (keys_[at] != 0) visit(keys_[at], values_[at]);
    }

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
