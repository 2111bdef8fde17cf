#include "engine/ListingIndex.h"

#include "storage/TextRules.h"

namespace mnemora {

void ListingIndex::Rebuild(const LineList& listing) {
    listing_ = &listing;
    revision_ = listing.Revision();
    firstRowWith_.clear();
    firstEmptyRow_ = {};
    std::u16string text;
    for (int i = 0, rows = listing.Count(); i < rows; ++i) {
        listing.Strings(i, text);
        const Row row{i, text.size(), text.empty() ? char16_t{0} : UpperAscii(text.back())};
        if (text.empty() && firstEmptyRow_.number < 0) firstEmptyRow_ = row;
        // Rows are taken in order, so a prefix keeps the first row that has it.
        for (std::size_t length = 1; length <= text.size(); ++length) firstRowWith_.try_emplace(text.substr(0, length), row);
    }
}

ListingIndex::Match ListingIndex::FindFirst(const LineList& listing, std::u16string_view key) {
    if (listing_ != &listing || revision_ != listing.Revision()) Rebuild(listing);
    const Row* row = &firstEmptyRow_;
    if (!key.empty()) {
        const auto found = firstRowWith_.find(key);
        row = found == firstRowWith_.end() ? nullptr : &found->second;
    }
    if (row == nullptr || row->number < 0) return {};
    return {row->number, row->length == key.size(), row->patternEnd};
}

}  // namespace mnemora
