// Fuzz target: user listings. The bytes are a source listing, a destination listing
// and keys, separated by NUL bytes; the index must find for every key the row a scan
// from the first row finds, and a translation with these listings, verified, and the
// check of their rows must not fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ListingIndex.h"
#include "engine/Translator.h"
#include "storage/FileError.h"
#include "storage/TextRules.h"

using namespace mnemora;

namespace {

int ScanFirst(const LineList& listing, std::u16string_view key) {
    std::u16string row;
    for (int i = 0; i < listing.Count(); ++i) {
        listing.Strings(i, row);
        if (row == key || (!key.empty() && row.starts_with(key))) return i;
    }
    return -1;
}

std::vector<std::string_view> Split(std::string_view bytes) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t nul = bytes.find('\0', from);
        parts.push_back(bytes.substr(from, nul - from));
        if (nul == std::string_view::npos) return parts;
        from = nul + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = Split(std::string_view(reinterpret_cast<const char*>(data), size));
    LineList sourceListing, destinationListing, keys;
    try {
        sourceListing.LoadFromBytes(parts[0]);
        if (parts.size() > 1) destinationListing.LoadFromBytes(parts[1]);
        if (parts.size() > 2) keys.LoadFromBytes(parts[2]);
    } catch (const FileError&) {
        return 0;
    }
    ListingIndex index;
    std::u16string key;
    for (int i = 0; i < keys.Count(); ++i) {
        keys.Strings(i, key);
        if (index.FindFirst(sourceListing, key).row != ScanFirst(sourceListing, key)) std::abort();
    }
    // The keys as a source, translated with these listings.
    LineList output, errors;
    TranslationOptions options;
    options.Verify = true;
    SilentHost host;
    Translator translator({keys, output, sourceListing, destinationListing, errors}, options, host);
    translator.TranslateSource();
    if (output.Count() != keys.Count()) std::abort();
    int checked = 0;
    const std::vector<ListingRowFault> faults = CheckListingRows(sourceListing, destinationListing, &checked);
    if (checked > sourceListing.Count() || faults.size() > static_cast<std::size_t>(checked)) std::abort();
    return 0;
}
