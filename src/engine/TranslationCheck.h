// The proof of a translation: an 8080 statement and its Z80 translation are encoded
// each by its own instruction set, and must give the same bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/InstructionSet.h"
#include "engine/TranslationOptions.h"
#include "storage/LineList.h"

namespace mnemora {

class TranslationCheck {
public:
    enum class Verdict { Same, Differs, NotEncodable };

    // Each side's encoding as DescribeEncoding writes it ("3E n=B", the 8080 side
    // with the values its names have); empty for a side that has none.
    struct Encodings {
        std::u16string of8080, ofZ80;
    };

    // Compares two statements written without their labels (comments may follow).
    // On Differs, `difference` tells how: "8080 3E n=B vs Z80 78"; with
    // NotEncodable, which side has no encoding: "8080 (none) vs Z80 0B".
    // The built-in instruction sets are read at the first comparison, not before.
    // A register or instruction name in the source's value reads as the number 8080
    // assemblers give it, unless `defined` says that the source defines that name; an
    // operand of the source where a register belongs reads as the register of the value
    // `registers` gives it. Values are read each as its side's assembler reads
    // expressions: the source's as 8080 assemblers, the translation's as `target` does.
    // With `encodings`, both sides are described whatever the verdict.
    template <class Char>
    static Verdict Compare(TextView<Char> source, TextView<Char> translation, std::u16string* difference = nullptr,
                           const DefinedName* defined = nullptr, const OperandValue* registers = nullptr,
                           ExpressionReading target = ExpressionReading::I8080, Encodings* encodings = nullptr);
};

// A row pair of a listing whose two sides do not encode the same.
struct ListingRowFault {
    int row = 0;             // 0-based, as the program numbers rows
    std::u16string operand;  // what stood for "$", if anything
    std::u16string difference;
};

// Encodes every row pair of the listings with its operand placeholder standing for a
// symbol, or for each register the 8080 form takes there, translated by the row as
// the translation would; returns the pairs that differ, or whose 8080 side encodes
// and whose Z80 side does not. `checkedRows` gets the number of rows encoded.
std::vector<ListingRowFault> CheckListingRows(const LineList& sourceListing, const LineList& destinationListing,
                                              int* checkedRows = nullptr);

}  // namespace mnemora
