// The opcode translation listings the program starts with: 8080 instruction patterns
// and their Z80 forms, paired by row. They are the listing files
// resources/listings/source.otl and destination.otl, carried in the program, and
// destination-zilog.otl, the Z80 forms in standard Zilog syntax.
#pragma once

#include <string_view>

#include "engine/TranslationOptions.h"
#include "storage/LineList.h"

namespace mnemora {

// The bytes of the two listing files, as a saved listing holds them.
std::string_view BuiltinSourceListingFile();
std::string_view BuiltinDestinationListingFile(TargetAssembler target = TargetAssembler::Macro80);

// Fills both listings with the built-in rows.
void FillBuiltinListings(LineList& sourceListing, LineList& destinationListing,
                         TargetAssembler target = TargetAssembler::Macro80);

}  // namespace mnemora
