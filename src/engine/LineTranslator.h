// The translation of single lines: classification, splitting, lookup and
// substitution. It reads the listings and options but writes none of the shared lists;
// an invalid opcode is handed to whoever owns it.
//
// `Char` is char for lines held as Windows-1252 bytes, which are taken apart and put
// together as views over those bytes with no conversion, and char16_t for any line.
// Working texts are kept from line to line, so that a line costs no allocation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LineSplitting.h"
#include "engine/ListingIndex.h"
#include "engine/TranslationOptions.h"
#include "storage/LineList.h"

namespace mnemora {

template <class Char>
class LineTranslator {
public:
    // Told of every key that no row matches, and whether that key is a lone label.
    using InvalidOpcodeSink = std::function<void(bool labelKey)>;
    // Told why a line that a row would translate is kept as written instead.
    using ProblemSink = std::function<void(std::u16string_view reason)>;

    // A Windows-1252 translator needs a destination listing that IsNarrow().
    LineTranslator(const LineList& sourceListing, const LineList& destinationListing, const TranslationOptions& options,
                   InvalidOpcodeSink invalidOpcode);

    // The output line for any source line: blank lines become empty, comment and
    // directive lines stay, instruction lines are translated.
    void TranslateAnyLine(TextView<Char> line, Text<Char>& result);
    // The same, added to `output` as its next line; a line held as bytes is written
    // straight into it where it can be, else built in `scratch` first.
    void AddTranslation(TextView<Char> line, LineList& output, Text<Char>& scratch);
    // One instruction line; false when its opcode is invalid. The label part ends at
    // the first ":", or after `labelPartLength` characters when a caller has found a
    // label of another form; a caller that has scanned the line passes its scan.
    bool TranslateLine(TextView<Char> line, Text<Char>& result, std::size_t labelPartLength = npos,
                       const LineScan* scanned = nullptr);
    // The Z80 text for a key, with Operand() put in, appended to `result`; an unmatched
    // key comes back as `writtenKey` (the key as the source wrote it) and its operand,
    // and false.
    bool TranslateOpcode(TextView<Char> key, TextView<Char> writtenKey, Text<Char>& result);
    // Records an invalid opcode that no lookup was made for.
    void ReportInvalidOpcode(TextView<Char> key);

    // With a sink, a line that Z80 assemblers would read otherwise than 8080 ones is
    // kept as written and reported: a register, instruction or reserved Z80 name in a
    // value, or "!" between statements (also in directive lines, which are kept
    // anyway). Extended syntax, which translates such lines, goes without.
    void CheckLines(ProblemSink problem) { problem_ = std::move(problem); }

    // Whether the last line was an instruction that a row translated, and how long
    // its label part is (the same in the source line and in its translation).
    bool LastLineRewritten() const { return lastRewritten_; }
    std::size_t LastLabelPart() const { return lastLabelPart_; }

    // The operand of the instruction last translated, as it went into the Z80 text.
    Text<Char>& Operand() {
        if (shortOperand_) operand_.assign(OperandText());
        shortOperand_ = false;
        return operand_;
    }

private:
    enum class LineKind { Blank, Kept, Instruction };
    LineKind Classify(TextView<Char> line) const;
    template <class Room>
    bool Translate(TextView<Char> line, Room& room, std::size_t labelPartLength = npos,
                   const LineScan* scanned = nullptr);
    bool IsTranslatable(const ListingIndex::Match& match) const;
    // What keeps a matched instruction from translation (see CheckLines), reported;
    // `key` is its lookup key and Operand() its operand.
    bool FindsProblem(TextView<Char> code, std::size_t bang, const ListingIndex::Match& match);
    // Whether the operand that source listing row `row` takes for its "$" is a value of
    // its 8080 instruction (JMP $, MVI A,$), not a register (MOV A,$).
    bool RowTakesValue(int row) {
        if (sourceRevision_ != sourceListing_.Revision()) FindValueRows();
        return static_cast<std::size_t>(row) < valueRows_.size() && valueRows_[static_cast<std::size_t>(row)];
    }
    void FindValueRows();
    void CheckKeptLine(TextView<Char> line);
    bool RowsMayHoldCarriageReturn() {
        if (destinationRevision_ != destinationListing_.Revision()) CheckRowsForCarriageReturns();
        return destinationHoldsCarriageReturn_;
    }
    void CheckRowsForCarriageReturns();
    // Whether the written key of an invalid opcode is followed by its operand: unless
    // the key holds it already.
    static bool InvalidKeyTakesOperand(TextView<Char> key);
    // A destination row, valid until the next call.
    TextView<Char> RowText(int row) {
        if constexpr (sizeof(Char) == 1) {
            return destinationListing_.NarrowLine(row).substr(0, LineList::kMaxLineLength);
        } else {
            destinationListing_.Strings(row, row_);
            return row_;
        }
    }
    std::size_t OpcodeRoom(TextView<Char> row) const;
    Char* WriteOpcode(const ListingIndex::Match& match, TextView<Char> row, Char* out);

    const LineList& sourceListing_;
    const LineList& destinationListing_;
    const TranslationOptions& options_;
    InvalidOpcodeSink invalidOpcode_;
    ProblemSink problem_;
    ListingIndex index_;
    // The operand text. A short operand is copied into a small array of its own, which costs less than a string; it goes into operand_ only when it must
    // change or Operand() is asked for it. (A view into the line would not do: the host
    // may change the source between two lines.)
    TextView<Char> OperandText() const {
        return shortOperand_ ? TextView<Char>(shortOperandText_, shortOperandLength_) : TextView<Char>(operand_);
    }
    void SetOperand(TextView<Char> operand) {
        if (operand.size() > sizeof shortOperandText_ / sizeof(Char)) {
            shortOperand_ = false;
            operand_.assign(operand);
            return;
        }
        CopyText(operand, shortOperandText_);
        shortOperandLength_ = operand.size();
        shortOperand_ = true;
    }
    Text<Char> operand_, key_;
    Char shortOperandText_[32];
    std::size_t shortOperandLength_ = 0;
    bool shortOperand_ = false;
    bool lastRewritten_ = false;
    std::size_t lastLabelPart_ = 0;
    std::uint64_t destinationRevision_ = 0;  // no list has revision 0
    std::uint64_t sourceRevision_ = 0;
    std::vector<bool> valueRows_;  // RowTakesValue for each source row, of sourceRevision_
    bool destinationHoldsCarriageReturn_ = false;
    std::u16string row_;
};

extern template class LineTranslator<char>;
extern template class LineTranslator<char16_t>;

}  // namespace mnemora
