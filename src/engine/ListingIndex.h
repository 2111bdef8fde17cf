// Finds the first row of a source listing that equals a key or begins with it, as a
// scan from the first row would, without scanning. The index is rebuilt whenever the
// listing's revision changes, so any edit is seen by the next lookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/LineList.h"

namespace mnemora {

class ListingIndex {
public:
    struct Match {
        int row = -1;               // -1: no row matches
        bool exact = false;         // the row equals the key
        char16_t patternEnd = 0;    // the row's last character, upper-cased
    };

    // The first row that equals `key` or begins with it. The empty key matches only an
    // empty row: searching for the empty text finds nothing.
    Match FindFirst(const LineList& listing, std::u16string_view key);

private:
    void Rebuild(const LineList& listing);
    Match Search(std::u16string_view key) const;
    // Smallest row number among sorted positions [from, to).
    int MinRow(std::size_t from, std::size_t to) const;

    const LineList* listing_ = nullptr;
    std::uint64_t revision_ = 0;
    // Rows sorted by text, each with its row number.
    std::vector<std::pair<std::u16string, int>> sorted_;
    // minRow_[k][i]: smallest row number among sorted positions [i, i + 2^k).
    std::vector<std::vector<int>> minRow_;
    // Answers already given since the last rebuild, one per slot of a small table: a
    // source repeats its keys, and a slot is simply overwritten by a newer key.
    struct Answer {
        std::u16string key;
        Match match;
        bool known = false;
    };
    std::vector<Answer> answers_;
};

}  // namespace mnemora
