// The proof of a translation: an 8080 statement and its Z80 translation are encoded
// each by its own instruction set, and must give the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/InstructionSet.h"
#include "engine/TranslationOptions.h"
#include "engine/WordTable.h"
#include "storage/LineList.h"

namespace mnemora {

struct LineResult;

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
    // The same for the encodings of the two sides (none for a side that has none).
    template <class Char>
    static Verdict Compare(const std::optional<Encoding<Char>>& from, const std::optional<Encoding<Char>>& to,
                           std::u16string* difference, const DefinedName* defined, ExpressionReading target,
                           Encodings* encodings);
};

// The comparisons of the statements that listing rows translate, made once for each row
// and key: a statement then costs a lookup and a look at its operand, not two encodings.
// Statements that a row matches by the same key differ only in letter case and blanks
// before their operand, which no encoding tells apart, and the row writes the same
// translation for the same operand. So a row remembers what comparing gave for each
// operand (MOV A,B), and the opcodes of both sides for an operand that reads as a value
// alone on both (MVI A,K5), which the row writes in the same place, the value being the
// operand: such values are many, and comparing them costs little.
class RowChecks {
public:
    struct Outcome {
        TranslationCheck::Verdict verdict = TranslationCheck::Verdict::NotEncodable;
        std::u16string difference;  // as Compare writes it
        TranslationCheck::Encodings encodings;
    };
    // Forgets every row, for a run whose options may translate rows otherwise.
    void Clear() {
        rows_.clear();
        remembered_ = 0;
    }
    // TranslationCheck::Compare for a statement held in bytes (`source`, from after its
    // label) and its `translation`, which the line translator gave `result` by listings
    // of these revisions; with both sides described when `describe`. Valid until the
    // next call.
    const Outcome& Compare(std::string_view source, std::string_view translation, const LineResult& result,
                           std::pair<std::uint64_t, std::uint64_t> revisions, ExpressionReading target,
                           bool describe);

private:
    using Pair = std::pair<std::optional<Encoding<char>>, std::optional<Encoding<char>>>;
    // The first kMostShort operands of up to seven bytes of a key are looked for by their
    // bytes as a word, other operands by text; beyond kMostRemembered of these in all,
    // they are compared each time.
    static constexpr std::size_t kMostShort = 32, kMostRemembered = std::size_t(1) << 14;
    struct Text {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    struct Shape {
        std::size_t keyLength = 0;
        WordTable<std::uint32_t, 2 * kMostShort> shortOperands;  // where in outcomes
        std::size_t shortCount = 0;
        std::unordered_map<std::string, std::uint32_t, Text, std::equal_to<>> operands;
        std::vector<Outcome> outcomes;
        std::optional<Pair> ofValue;
        bool sameForm = false;      // the same opcodes on both sides of ofValue
        std::size_t writtenAt = 0;  // where the translation writes the operand
    };
    std::vector<std::vector<Shape>> rows_;
    std::pair<std::uint64_t, std::uint64_t> revisions_{};
    std::size_t remembered_ = 0;
    bool described_ = false;
    Outcome compared_;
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
