/*
 * Exposes listing bytes linked into the program as views that copy nothing, and parses them into
 * the caller's lists. Only the destination side depends on the target, so both destination files
 * must keep the row order of the single source listing.
 */
#include "engine/BuiltinListings.h"

#include <cstddef>

namespace mnemora {

namespace embedded {
// The arrays have no bound here, so sizeof cannot measure them and each needs its size constant.
extern const unsigned char SourceListingFile[];
extern const std::size_t SourceListingFileSize;
extern const unsigned char DestinationListingFile[];
extern const std::size_t DestinationListingFileSize;
extern const unsigned char ZilogDestinationListingFile[];
extern const std::size_t ZilogDestinationListingFileSize;
}  // namespace embedded

std::string_view BuiltinSourceListingFile() {
    return {reinterpret_cast<const char*>(embedded::SourceListingFile), embedded::SourceListingFileSize};
}

std::string_view BuiltinDestinationListingFile(TargetAssembler target) {
    // Any target other than Zilog falls through to the default listing.
    if (target == TargetAssembler::Zilog)
        return {reinterpret_cast<const char*>(embedded::ZilogDestinationListingFile),
                embedded::ZilogDestinationListingFileSize};
    return {reinterpret_cast<const char*>(embedded::DestinationListingFile), embedded::DestinationListingFileSize};
}

void FillBuiltinListings(LineList& sourceListing, LineList& destinationListing, TargetAssembler target) {
    sourceListing.LoadFromBytes(BuiltinSourceListingFile());
    destinationListing.LoadFromBytes(BuiltinDestinationListingFile(target));
}

}  // namespace mnemora
