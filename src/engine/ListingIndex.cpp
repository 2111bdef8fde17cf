/*
 * Fills the prefix table and answers the lookups that need more than its short-key path. Rebuild
 * walks the listing once and passes the growing prefixes of a row to Enter, which files them by
 * length in the slot table or the map. The UTF-16 FindFirst narrows its key for the byte overload,
 * which refreshes the table before searching; a key that cannot be narrowed is compared with the
 * rows directly.
 */
#include "engine/ListingIndex.h"

#include <algorithm>

#include "platform/CodePage1252.h"
#include "storage/TextRules.h"

namespace mnemora {

void ListingIndex::Enter(std::string_view prefix, const Row& row) {
    if (prefix.size() > sizeof(std::uint64_t)) {
        // try_emplace leaves an existing entry alone, so the earliest row keeps the prefix.
        longKeys_.try_emplace(std::string(prefix), row);
        return;
    }
    // At least half the slots stay free, so the probing in SlotFor ends. With 64 slots, the 33rd
    // key gives 66 > 64 and the table doubles to 128; the mask needs a power of two.
    if (2 * (shortCount_ + 1) > shortKeys_.size()) {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * shortKeys_.size()));
        old.swap(shortKeys_);
        for (const Slot& slot : old)
            if (slot.length != 0) shortKeys_[SlotFor(slot.key, slot.length)] = slot;
    }
    const std::uint64_t packed = PackBytes(prefix);
    Slot& slot = shortKeys_[SlotFor(packed, prefix.size())];
    if (slot.length != 0) return;  // an earlier row has it
    slot = {packed, prefix.size(), row};
    ++shortCount_;
}

const ListingIndex::Row* ListingIndex::FindLong(std::string_view key) const {
    const auto found = longKeys_.find(key);
    return found == longKeys_.end() ? nullptr : &found->second;
}

void ListingIndex::Rebuild(const LineList& listing) {
    listing_ = &listing;
    revision_ = listing.Revision();
    shortKeys_.clear();
    shortCount_ = 0;
    longKeys_.clear();
    firstEmptyRow_ = {};
    std::u16string text;
    std::string prefix;
    for (int i = 0, rows = listing.Count(); i < rows; ++i) {
        listing.Strings(i, text);
        // The length covers the whole row, so a row cut short at an unencodable character is not
        // taken as exact for its stored prefixes.
        const Row row{i, text.size(), text.empty() ? char16_t{0} : UpperAscii(text.back())};
        if (text.empty() && firstEmptyRow_.number < 0) firstEmptyRow_ = row;
        // Rows are taken in order, so a prefix keeps the first row that has it.
        prefix.clear();
        for (const char16_t c : text) {
            const int byte = cp1252::EncodeExact(c);
            if (byte < 0) break;
            prefix.push_back(static_cast<char>(byte));
            Enter(prefix, row);
        }
    }
}

ListingIndex::Match ListingIndex::FindFirst(const LineList& listing, std::u16string_view key) {
    encoded_.clear();
    for (const char16_t c : key) {
        const int byte = cp1252::EncodeExact(c);
        if (byte < 0) {
            // Not in the table: a scan, as the rows themselves would answer.
            std::u16string text;
            for (int i = 0, rows = listing.Count(); i < rows; ++i) {
                listing.Strings(i, text);
                // The key holds at least the character that failed to encode, so a matching row is
                // not empty and back() is valid.
                if (text.starts_with(key)) return {i, text.size() == key.size(), UpperAscii(text.back())};
            }
            return {};
        }
        encoded_.push_back(static_cast<char>(byte));
    }
    return FindFirst(listing, std::string_view(encoded_));
}

}  // namespace mnemora
