// The opcode translation listings the program starts with: 8080 instruction patterns
// and their Z80 forms, paired by row.
#pragma once

#include <array>
#include <string_view>

#include "storage/LineList.h"

namespace mnemora {

struct ListingRow {
    std::u16string_view source;
    std::u16string_view destination;
};

extern const std::array<ListingRow, 119> BuiltinListingRows;

// Fills both listings with the built-in rows, one Add per row.
void FillBuiltinListings(LineList& sourceListing, LineList& destinationListing);

}  // namespace mnemora
