/*
 * Hands out the built-in listings as views over bytes linked into the program, and makes the Zilog
 * form of the destination by laying replacement rows over the default one. The source and the
 * default destination are not copied. The Zilog text is put together on the first request and kept
 * in a static string, so a view of it stays valid between calls. FillBuiltinListings loads both
 * texts into the caller's lists.
 */
#include "engine/BuiltinListings.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace mnemora {

namespace embedded {
extern const unsigned char SourceListingFile[];
extern const std::size_t SourceListingFileSize;
extern const unsigned char DestinationListingFile[];
extern const std::size_t DestinationListingFileSize;
extern const unsigned char ZilogDestinationRows[];
extern const std::size_t ZilogDestinationRowsSize;
}  // namespace embedded

namespace {

std::string_view Embedded(const unsigned char* bytes, std::size_t size) {
    return {reinterpret_cast<const char*>(bytes), size};
}

// The lines of `text`, each with its line end.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

}  // namespace

std::string ApplyListingRows(std::string_view listing, std::string_view rows) {
    const std::vector<std::string_view> lines = Lines(listing);
    std::vector<std::string> replaced(lines.size());
    std::vector<bool> isReplaced(lines.size(), false);
    for (std::string_view row : Lines(rows)) {
        // A line that holds nothing but its line end becomes empty here, because npos + 1 is 0.
        row = row.substr(0, row.find_last_not_of("\r\n") + 1);
        if (row.empty() || row.front() == '#') continue;
        const std::size_t tab = row.find('\t');
        // Zero stands for an unreadable number. It also covers an overflow, where from_chars
        // leaves the value untouched, and a field such as "12x", where it stops before numberEnd.
        std::size_t number = 0;
        const char* const numberEnd = row.data() + std::min(tab, row.size());
        if (std::from_chars(row.data(), numberEnd, number).ptr != numberEnd) number = 0;
        if (tab == std::string_view::npos || number == 0 || number > lines.size() || isReplaced[number - 1])
            throw std::invalid_argument("listing rows: \"" + std::string(row) + "\" names no row of the listing once");
        std::string_view old = lines[number - 1];
        const std::size_t textEnd = old.find_last_not_of("\r\n") + 1;
        // The new text takes over the old line end: "3", a tab and "NOP" over "HALT\r\n" gives
        // "NOP\r\n", and a last row without a line end stays without one.
        replaced[number - 1] = std::string(row.substr(tab + 1)).append(old.substr(textEnd));
        isReplaced[number - 1] = true;
    }
    std::string result;
    // An upper bound: a replacement text is shorter than its line in `rows`.
    result.reserve(listing.size() + rows.size());
    for (std::size_t i = 0; i < lines.size(); ++i) result.append(isReplaced[i] ? std::string_view(replaced[i]) : lines[i]);
    return result;
}

std::string_view BuiltinSourceListingFile() {
    return Embedded(embedded::SourceListingFile, embedded::SourceListingFileSize);
}

std::string_view BuiltinDestinationListingFile(TargetAssembler target) {
    const std::string_view macro80 = Embedded(embedded::DestinationListingFile, embedded::DestinationListingFileSize);
    if (target != TargetAssembler::Zilog) return macro80;
    // If ApplyListingRows throws, the static stays uninitialized and the next call tries again.
    static const std::string zilog =
        ApplyListingRows(macro80, Embedded(embedded::ZilogDestinationRows, embedded::ZilogDestinationRowsSize));
    return zilog;
}

void FillBuiltinListings(LineList& sourceListing, LineList& destinationListing, TargetAssembler target) {
    sourceListing.LoadFromBytes(BuiltinSourceListingFile());
    destinationListing.LoadFromBytes(BuiltinDestinationListingFile(target));
}

}  // namespace mnemora
