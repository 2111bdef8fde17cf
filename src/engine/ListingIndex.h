// Finds the first row of a source listing that equals a key or begins with it, as a
// scan from the first row would, without scanning: every prefix of every row maps to
// the first row that begins with it (a row equal to the key begins with it too). The
// index is rebuilt whenever the listing's revision changes, so any edit is seen by the
// next lookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/WordTable.h"
#include "storage/LineList.h"

namespace mnemora {

// Whether the operand that a row takes for its "$" is a value of its 8080 instruction
// (JMP $, MVI A,$), or a register (MOV A,$).
enum RowOperand : std::uint8_t { kRowTakesValue = 1, kRowTakesRegister = 2 };

class ListingIndex {
public:
    struct Match {
        int row = -1;             // -1: no row matches
        bool exact = false;       // the row equals the key
        char16_t patternEnd = 0;  // the row's last character, upper-cased
        std::uint8_t takes = 0;   // RowOperand bits of the row
    };

    // The first row that equals `key` or begins with it. The empty key matches only an
    // empty row: searching for the empty text finds nothing. A key in Windows-1252:
    Match FindFirst(const LineList& listing, std::string_view key) {
        Refresh(listing);
        if (key.empty()) return Answer(&firstEmptyRow_, 0);
        return Answer(key.size() <= sizeof(std::uint64_t) ? FindShort(key) : FindLong(key), key.size());
    }
    // and one in UTF-16.
    Match FindFirst(const LineList& listing, std::u16string_view key);

private:
    void Refresh(const LineList& listing) {
        if (listing_ != &listing || revision_ != listing.Revision()) Rebuild(listing);
    }
    void Rebuild(const LineList& listing);

    // Lets the table be searched with a view, without building a string per lookup.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    struct Row {
        int number = -1;
        std::uint32_t length = 0;
        char16_t patternEnd = 0;
        std::uint8_t takes = 0;
    };
    Match Answer(const Row* row, std::size_t keyLength) const {
        if (row == nullptr || row->number < 0) return {};
        return {row->number, row->length == keyLength, row->patternEnd, row->takes};
    }

    // `packed`: the prefix's first eight bytes as PackBytes packs them.
    void Enter(std::string_view prefix, std::uint64_t packed, const Row& row);
    static std::size_t SlotOf(std::uint64_t packed, std::size_t length, std::size_t mask) {
        return static_cast<std::size_t>(((packed ^ length) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    // The slot that holds a short key, or the free slot where it would go.
    std::size_t SlotFor(std::uint64_t packed, std::size_t length) const {
        const std::size_t mask = shortKeys_.size() - 1;
        std::size_t i = SlotOf(packed, length, mask);
        while (shortKeys_[i].length != 0 && (shortKeys_[i].key != packed || shortKeys_[i].length != length))
            i = (i + 1) & mask;
        return i;
    }
    const Row* FindShort(std::string_view key) const {
        if (shortKeys_.empty()) return nullptr;
        const Slot& slot = shortKeys_[SlotFor(PackBytes(key), key.size())];
        return slot.length != 0 ? &slot.row : nullptr;
    }
    const Row* FindLong(std::string_view key) const;

    const LineList* listing_ = nullptr;
    std::uint64_t revision_ = 0;
    // Keys in Windows-1252. A row with a character the code page lacks is entered with
    // the prefixes before that character; a key with one is looked for by a scan.
    // Keys of up to eight bytes, nearly all of them, are packed into a number and kept
    // in an open-addressing table; longer ones in a map.
    struct Slot {
        std::uint64_t key = 0;
        std::uint8_t length = 0;  // 0: the slot is free
        Row row;
    };
    std::vector<Slot> shortKeys_;
    std::unordered_map<std::string, Row, Hash, std::equal_to<>> longKeys_;
    Row firstEmptyRow_;
    std::vector<std::uint8_t> rowTakes_;  // RowOperand bits of each row
    std::string encoded_;
};

}  // namespace mnemora
