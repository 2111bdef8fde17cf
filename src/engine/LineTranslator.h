// The translation of single lines: classification, splitting, lookup and
// substitution. It reads the listings and options but writes none of the shared lists;
// an invalid opcode is handed to whoever owns it, so that lines can be translated on
// several threads at once and their errors recorded in order afterwards.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/LineSplitting.h"
#include "engine/ListingIndex.h"
#include "engine/TranslationOptions.h"
#include "storage/LineList.h"

namespace mnemora {

class LineTranslator {
public:
    // Told of every key that no row matches.
    using InvalidOpcodeSink = std::function<void(std::u16string_view key)>;

    LineTranslator(const LineList& sourceListing, const LineList& destinationListing,
                   const TranslationOptions& options, std::u16string& currentOperand, InvalidOpcodeSink invalidOpcode);

    // The output line for any source line: blank lines become empty, comment and
    // directive lines stay, instruction lines are translated.
    void TranslateAnyLine(std::u16string_view line, std::u16string& result);
    // One instruction line; false when its opcode is invalid. The label part ends at
    // the first ":", or after `labelPartLength` characters when a caller has found a
    // label of another form; a caller that has scanned the line passes its scan.
    bool TranslateLine(std::u16string_view line, std::u16string& result,
                       std::size_t labelPartLength = std::u16string_view::npos, const LineScan* scanned = nullptr);
    // The Z80 text for a key, with the current operand put in; an unmatched key comes
    // back as `writtenKey` (the key as the source wrote it) and its operand, and false.
    bool TranslateOpcode(std::u16string_view key, std::u16string_view writtenKey, std::u16string& result);
    // Records an invalid opcode that no lookup was made for.
    void ReportInvalidOpcode(std::u16string_view key) { invalidOpcode_(key); }

private:
    void Substitute(std::u16string& destination, char16_t patternEnd);

    const LineList& sourceListing_;
    const LineList& destinationListing_;
    const TranslationOptions& options_;
    std::u16string& currentOperand_;
    InvalidOpcodeSink invalidOpcode_;
    ListingIndex index_;
    // Working texts, kept from line to line so that their buffers are reused.
    std::u16string separated_, key_, comment_, opcode_;
};

}  // namespace mnemora
