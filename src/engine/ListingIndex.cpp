#include "engine/ListingIndex.h"

#include "platform/CodePage1252.h"
#include "storage/TextRules.h"

namespace mnemora {

void ListingIndex::Refresh(const LineList& listing) {
    if (listing_ == &listing && revision_ == listing.Revision()) return;
    listing_ = &listing;
    revision_ = listing.Revision();
    firstRowWith_.clear();
    firstEmptyRow_ = {};
    std::u16string text;
    std::string prefix;
    for (int i = 0, rows = listing.Count(); i < rows; ++i) {
        listing.Strings(i, text);
        const Row row{i, text.size(), text.empty() ? char16_t{0} : UpperAscii(text.back())};
        if (text.empty() && firstEmptyRow_.number < 0) firstEmptyRow_ = row;
        // Rows are taken in order, so a prefix keeps the first row that has it.
        prefix.clear();
        for (const char16_t c : text) {
            const int byte = cp1252::EncodeExact(c);
            if (byte < 0) break;
            prefix.push_back(static_cast<char>(byte));
            firstRowWith_.try_emplace(prefix, row);
        }
    }
}

ListingIndex::Match ListingIndex::Answer(const Row* row, std::size_t keyLength) const {
    if (row == nullptr || row->number < 0) return {};
    return {row->number, row->length == keyLength, row->patternEnd};
}

ListingIndex::Match ListingIndex::FindFirst(const LineList& listing, std::string_view key) {
    Refresh(listing);
    if (key.empty()) return Answer(&firstEmptyRow_, 0);
    const auto found = firstRowWith_.find(key);
    return Answer(found == firstRowWith_.end() ? nullptr : &found->second, key.size());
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
                if (text.starts_with(key)) return {i, text.size() == key.size(), UpperAscii(text.back())};
            }
            return {};
        }
        encoded_.push_back(static_cast<char>(byte));
    }
    return FindFirst(listing, std::string_view(encoded_));
}

}  // namespace mnemora
