#include "engine/ListingIndex.h"

#include <algorithm>
#include <bit>

#include "storage/TextRules.h"

namespace mnemora {

namespace {
constexpr std::size_t kAnswerSlots = 1024;
}  // namespace

void ListingIndex::Rebuild(const LineList& listing) {
    listing_ = &listing;
    revision_ = listing.Revision();
    answers_.assign(kAnswerSlots, Answer{});
    const int rows = listing.Count();
    sorted_.clear();
    sorted_.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) sorted_.emplace_back(listing.Strings(i), i);
    std::sort(sorted_.begin(), sorted_.end());

    minRow_.assign(1, std::vector<int>(sorted_.size()));
    for (std::size_t i = 0; i < sorted_.size(); ++i) minRow_[0][i] = sorted_[i].second;
    for (std::size_t span = 2; span <= sorted_.size(); span *= 2) {
        const std::vector<int>& half = minRow_.back();
        std::vector<int> level(sorted_.size() - span + 1);
        for (std::size_t i = 0; i < level.size(); ++i) level[i] = std::min(half[i], half[i + span / 2]);
        minRow_.push_back(std::move(level));
    }
}

int ListingIndex::MinRow(std::size_t from, std::size_t to) const {
    const auto level = static_cast<std::size_t>(std::bit_width(to - from) - 1);
    return std::min(minRow_[level][from], minRow_[level][to - (std::size_t{1} << level)]);
}

ListingIndex::Match ListingIndex::FindFirst(const LineList& listing, std::u16string_view key) {
    if (listing_ != &listing || revision_ != listing.Revision()) Rebuild(listing);
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char16_t c : key) hash = (hash ^ c) * 16777619u;
    Answer& slot = answers_[hash % kAnswerSlots];
    if (!slot.known || slot.key != key) {
        slot.key.assign(key);
        slot.match = Search(key);
        slot.known = true;
    }
    return slot.match;
}

ListingIndex::Match ListingIndex::Search(std::u16string_view key) const {
    const auto first = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                                        [](const auto& row, std::u16string_view k) { return row.first < k; });
    if (key.empty()) {
        if (first == sorted_.end() || !first->first.empty()) return {};
        return {first->second, true, 0};
    }
    // Rows that begin with the key follow one another in sorted order.
    const auto last = std::partition_point(first, sorted_.end(), [key](const auto& row) {
        return std::u16string_view(row.first).substr(0, key.size()) == key;
    });
    if (first == last) return {};
    const int row =
        MinRow(static_cast<std::size_t>(first - sorted_.begin()), static_cast<std::size_t>(last - sorted_.begin()));
    const std::u16string& text = std::find_if(first, last, [row](const auto& r) { return r.second == row; })->first;
    return {row, text.size() == key.size(), UpperAscii(text.back())};
}

}  // namespace mnemora
