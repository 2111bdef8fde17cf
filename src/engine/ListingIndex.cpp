#include "engine/ListingIndex.h"

#include <algorithm>
#include <bit>

#include "engine/InstructionSet.h"
#include "platform/CodePage1252.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

// The RowOperand bits of a row, by the operand its "$" stands for: the commas before it
// count it. A user's row may put $ after any number of commas; no 8080 form has that
// many operands.
std::uint8_t OperandTaken(std::u16string_view pattern) {
    const std::size_t placeholder = pattern.find(u'$');
    const std::size_t tab = pattern.find(u'\t');
    if (placeholder == npos || tab == npos || tab > placeholder) return 0;
    const auto operand = static_cast<unsigned>(std::count(pattern.begin() + tab, pattern.begin() + placeholder, u','));
    const std::u16string_view mnemonic = pattern.substr(0, tab);
    const InstructionSet::OperandPlaces places = Builtin8080Set().PlacesOf(mnemonic);
    if (operand >= sizeof places.values * 8) return 0;
    return static_cast<std::uint8_t>((places.values >> operand & 1 ? kRowTakesValue : 0) |
                                     (places.registers >> operand & 1 ? kRowTakesRegister : 0));
}

}  // namespace

void ListingIndex::Enter(std::string_view prefix, std::uint64_t packed, const Row& row) {
    if (prefix.size() > sizeof(std::uint64_t)) {
        longKeys_.try_emplace(std::string(prefix), row);
        return;
    }
    Slot& slot = shortKeys_[SlotFor(packed, prefix.size())];
    if (slot.length != 0) return;  // an earlier row has it
    slot = {packed, static_cast<std::uint8_t>(prefix.size()), row};
}

const ListingIndex::Row* ListingIndex::FindLong(std::string_view key) const {
    const auto found = longKeys_.find(key);
    return found == longKeys_.end() ? nullptr : &found->second;
}

void ListingIndex::Rebuild(const LineList& listing) {
    listing_ = &listing;
    revision_ = listing.Revision();
    longKeys_.clear();
    firstEmptyRow_ = {};
    const int rows = listing.Count();
    // Room for every short prefix at once, at most half the slots taken: a table grown
    // as rows come cost each start of the program more than entering the rows.
    std::size_t shortPrefixes = 0;
    for (int i = 0; i < rows; ++i)
        shortPrefixes += std::min<std::size_t>(listing.IsNarrow() ? listing.NarrowLine(i).size() : 8, 8);
    shortKeys_.assign(std::bit_ceil(std::max<std::size_t>(64, 2 * shortPrefixes + 2)), Slot{});
    std::u16string wide;
    std::string prefix;
    rowTakes_.assign(static_cast<std::size_t>(rows), 0);
    for (int i = 0; i < rows; ++i) {
        listing.WholeLine(i, wide);
        rowTakes_[static_cast<std::size_t>(i)] = OperandTaken(wide);
        // A row as a reader of the listing sees it; a wide one in Windows-1252 up to the
        // first character the code page lacks.
        std::string_view bytes;
        bool whole = true;
        if (listing.IsNarrow()) {
            bytes = listing.NarrowLine(i).substr(0, LineList::kMaxLineLength);
        } else {
            listing.Strings(i, wide);
            prefix.clear();
            for (const char16_t c : wide) {
                const int byte = cp1252::EncodeExact(c);
                if (byte < 0) {
                    whole = false;
                    break;
                }
                prefix.push_back(static_cast<char>(byte));
            }
            bytes = prefix;
        }
        const std::size_t length = listing.IsNarrow() ? bytes.size() : wide.size();
        const char16_t last = length == 0 ? char16_t{0}
                              : whole      ? cp1252::Decode(static_cast<unsigned char>(bytes.back()))
                                           : wide.back();
        const Row row{i, static_cast<std::uint32_t>(length), UpperAscii(last), rowTakes_[static_cast<std::size_t>(i)]};
        if (length == 0 && firstEmptyRow_.number < 0) firstEmptyRow_ = row;
        // Rows are taken in order, so a prefix keeps the first row that has it.
        std::uint64_t packed = 0;
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            if (k < sizeof packed) packed |= std::uint64_t(static_cast<unsigned char>(bytes[k])) << (8 * k);
            Enter(bytes.substr(0, k + 1), packed, row);
        }
    }
}

ListingIndex::Match ListingIndex::FindFirst(const LineList& listing, std::u16string_view key) {
    Refresh(listing);
    encoded_.clear();
    for (const char16_t c : key) {
        const int byte = cp1252::EncodeExact(c);
        if (byte < 0) {
            // Not in the table: a scan, as the rows themselves would answer.
            std::u16string text;
            for (int i = 0, rows = listing.Count(); i < rows; ++i) {
                listing.Strings(i, text);
                if (text.starts_with(key))
                    return {i, text.size() == key.size(), UpperAscii(text.back()),
                            rowTakes_[static_cast<std::size_t>(i)]};
            }
            return {};
        }
        encoded_.push_back(static_cast<char>(byte));
    }
    return FindFirst(listing, std::string_view(encoded_));
}

}  // namespace mnemora
