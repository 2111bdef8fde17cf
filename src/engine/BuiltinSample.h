// The 8080 source the program starts with: MINIMON, a small machine-code monitor for
// CP/M, carried in the program itself (from resources/sample.asm).
#pragma once

#include <string_view>

#include "storage/LineList.h"

namespace mnemora {

// The sample's text, its lines ended by LF.
std::string_view BuiltinSampleText();

// Fills a list with the sample's lines, one Add per line.
void FillBuiltinSample(LineList& list);

}  // namespace mnemora
