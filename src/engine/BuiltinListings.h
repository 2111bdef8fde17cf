// The opcode translation listings the program starts with: 8080 instruction patterns
// and their Z80 forms, paired by row. They are the listing files
// resources/listings/source.otl and destination.otl, carried in the program, and the
// Z80 forms in standard Zilog syntax: destination.otl with the rows of
// destination-zilog.rows in place of its own, put together on first use.
#pragma once

#include <string>
#include <string_view>

#include "engine/TranslationOptions.h"
#include "storage/LineList.h"

namespace mnemora {

// The bytes of the two listing files, as a saved listing holds them.
std::string_view BuiltinSourceListingFile();
std::string_view BuiltinDestinationListingFile(TargetAssembler target = TargetAssembler::Macro80);

// `listing` (rows with their line ends) with some rows replaced: `rows` holds a line
// "NUMBER<TAB>TEXT" per replaced row, the first row being 1, and comment lines that
// start with "#"; a replaced row keeps its line end. Throws std::invalid_argument for
// a line that names no row of the listing or a row named twice.
std::string ApplyListingRows(std::string_view listing, std::string_view rows);

// Fills both listings with the built-in rows.
void FillBuiltinListings(LineList& sourceListing, LineList& destinationListing,
                         TargetAssembler target = TargetAssembler::Macro80);

}  // namespace mnemora
