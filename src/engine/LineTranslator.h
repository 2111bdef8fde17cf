// The translation of single lines: classification, splitting, lookup and
// substitution. It reads the listings and options but writes none of the shared lists;
// an invalid opcode is handed to whoever owns it.
//
// A line is taken apart and put together as bytes, by views over them: a line held in
// Windows-1252 as it stands, any other line (held as UTF-16) as its UTF-8. Every rule
// of the splitting looks at ASCII characters only, so the bytes of other characters
// pass through untouched. Working texts are kept from line to line, so that a line
// costs no allocation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "engine/Expressions.h"
#include "engine/LineSplitting.h"
#include "engine/ListingIndex.h"
#include "engine/TranslationOptions.h"
#include "storage/LineList.h"

namespace mnemora {

struct ValueName;

// What the translation of a line or a statement gave.
struct LineResult {
    std::string_view text;      // the output line's bytes, valid until the next translation
    std::size_t labelPart = 0;  // the bytes of the label part, the same in the line and in `text`
    bool translated = true;     // false for an invalid opcode or a line kept, reported
    bool rewritten = false;     // an instruction that a row translated
    bool kept = false;          // kept as written: a row would translate it, but Z80
                                // assemblers would read it otherwise
    std::u16string_view problem{};  // why a checked line is kept (see CheckLines), valid
                                    // until the next translation; empty for none
    // For a check that reads each row once: the row that translated the instruction (-1
    // for none), the length of the key that matched it and the operand as the line holds
    // it (without data where the line does not hold it in one piece).
    int row = -1;
    std::uint32_t keyLength = 0;
    std::string_view operand{};
};

// Line `index` of `list` as the engine reads it: its Windows-1252 bytes as the list holds
// them when `narrow` (the list IsNarrow()), else in UTF-8, into `utf8` by way of `wide`.
inline std::string_view LineBytes(const LineList& list, int index, bool narrow, std::u16string& wide,
                                  std::string& utf8) {
    if (narrow) return index < list.Count() ? list.NarrowLine(index) : std::string_view();
    list.WholeLine(index, wide);
    ToWtf8(wide, utf8);
    return utf8;
}

// What the line translator's classification found at a line's start: where its leading
// blanks end and, when the first word stands there, a name without ":" of at most eight
// characters, its length (else 0) and its key, which is the word upper-cased.
struct LineStart {
    std::size_t code = 0, wordLength = 0;
    WordKey word = 0;
};

class LineTranslator {
public:
    // Told of every key that no row matches, and whether that key is a lone label.
    using InvalidOpcodeSink = std::function<void(bool labelKey)>;

    LineTranslator(const LineList& sourceListing, const LineList& destinationListing, const TranslationOptions& options,
                   InvalidOpcodeSink invalidOpcode);

    // A line as bytes, in Windows-1252 (with a destination listing that IsNarrow()) or
    // in UTF-8 (`utf8`, columns counted in characters): its output line added to
    // `output` (a Windows-1252 line written straight into it where it can be). Blank
    // lines become empty, comment and directive lines stay, instruction lines are
    // translated.
    LineResult AddTranslation(std::string_view line, bool utf8, LineList& output);
    // One statement of extended syntax, as bytes in either encoding, into `result` in
    // the same encoding; its label part is `labelPartLength` bytes long, and `scan` is
    // where its separators stand (the blanks at its end change none of them).
    LineResult TranslateStatement(std::string_view statement, bool utf8, std::size_t labelPartLength,
                                  const LineScan& scan, std::string& result);
    // Records an invalid opcode that no lookup was made for.
    template <class Char>
    void ReportInvalidOpcode(std::basic_string_view<Char> key) {
        const std::size_t colon = key.find(Char(':'));
        invalidOpcode_(colon != npos && colon + 1 == key.size());
    }

    // When checked, a line that Z80 assemblers would read otherwise than 8080 ones is
    // kept as written, its result saying why: a register, instruction or reserved Z80
    // name in a value, a number or a name that an earlier line defines (EQU, SET, "=",
    // ...) where a register belongs, or "!" between statements (also in directive lines,
    // which are kept anyway). Extended syntax, which translates such lines, goes
    // without. Starts a run: no name is defined yet.
    void CheckLines(bool checked) {
        checkLines_ = checked;
        definedNames_.clear();
    }
    // When checked, a line for the Zilog target whose value holds an operator that
    // Zilog-syntax assemblers do not all read as 8080 ones is kept as written, its
    // result saying why, in either syntax.
    void CheckOperators(bool checked) { checkOperators_ = checked; }

    // For the Zilog target: `statement` with the values of its directive (`operation`,
    // a view into it from the directive's word on, its comment cut off) written so that
    // Zilog-syntax assemblers group them as 8080 ones do, into `written` (as it stands
    // when nothing changes). Returns why it cannot be when one holds an operator they
    // read otherwise (see CheckOperators), valid until the next translation; else empty.
    std::u16string_view WriteDirectiveValues(std::string_view statement, std::string_view operation,
                                             std::string& written);

private:
    enum class LineKind { Blank, Kept, Instruction };
    // How the bytes being translated stand for characters.
    enum class Encoding { Windows1252, Utf8 };
    [[gnu::always_inline]] LineKind Classify(std::string_view line, LineStart& start) const;
    // `scan`, when given, the scan of the line.
    template <class Room>
    LineResult Translate(std::string_view line, Room& room, std::size_t labelPartLength = npos,
                         const LineStart& start = {}, const LineScan* scan = nullptr);
    // A comment or directive line: as it stands, or with its values written for the
    // Zilog target.
    [[gnu::noinline]] LineResult AddKeptLine(std::string_view line, LineList& output);
    // Adds a line of bytes in the encoding being translated to `output`.
    void AddBytes(std::string_view line, LineList& output);
    // A key with a character beyond ASCII is looked for as UTF-16 when the line is
    // UTF-8, since the index holds Windows-1252.
    ListingIndex::Match FindRow(std::string_view key) {
        if (encoding_ == Encoding::Utf8 && std::any_of(key.begin(), key.end(), [](char c) { return Code(c) >= 0x80; }))
            return FindUtf8Row(key);
        return index_.FindFirst(sourceListing_, key);
    }
    ListingIndex::Match FindUtf8Row(std::string_view key);
    bool IsTranslatable(const ListingIndex::Match& match) const;
    // Whether an instruction `code` (from its `mnemonic` on) matched by a row that puts
    // the register operand M for its "$" is an 8080 mnemonic in a form the 8080 does
    // not have.
    bool NamesNoInstruction(std::string_view code, std::string_view mnemonic);
    // What keeps a matched instruction from translation (see CheckLines), in problem_;
    // `code` is the statement from its mnemonic on, `bang` where its first "!" stands
    // in it (or where to look for one from, or npos), OperandText() its operand, and
    // `value` whether the row takes that operand as a value.
    bool FindsProblem(std::string_view code, std::size_t bang, bool value);
    // For the Zilog target: parentheses put into the operand, a value, where Zilog-syntax
    // assemblers would group it otherwise than 8080 ones (HIGH 1234H+1 becomes
    // (HIGH 1234H)+1); false when it holds an operator they read otherwise (in problem_).
    bool WriteOperandForZilog();
    // Appends to `written` the text of `line` from `copied` on with the parentheses put
    // into its value text[at, at + length) that Zilog-syntax assemblers need to group it
    // as 8080 ones do; `copied` moves on to the last of them. False when the value holds
    // an operator they read otherwise (in problem_).
    template <class Char>
    bool ParenthesiseForZilog(Expression<Char>& expression, TextView<Char> text, std::size_t at, std::size_t length,
                              std::size_t& copied, std::basic_string<Char>& written);
    // The same for every value of a directive line; false as above. `written` gets the
    // line when anything changed, else stays empty.
    template <class Char>
    bool WriteValuesForZilog(Expression<Char>& expression, TextView<Char> line, TextView<Char> operation,
                             std::basic_string<Char>& written);
    // For the Zilog target: a kept line held in bytes, its values written into result_
    // when they change; true when they did.
    bool WriteKeptLineForZilog(std::string_view line);
    // Takes the name that an unmatched line defines, if any: "NAME EQU 5" (also "SET",
    // "=", ...) or "NAME: EQU 5". `labelEnd` is where its label part ends.
    void LearnDefinition(std::string_view code, std::size_t labelEnd);
    // Whether `statement` (from its mnemonic on) puts a number (the operand of a
    // `matched` row) or a name defined before where its 8080 instruction takes a
    // register; in problem_.
    [[gnu::always_inline]] bool PutsValueForRegister(std::string_view statement, bool matched);
    void Define(std::string_view name);
    [[gnu::always_inline]] bool IsDefinedName(std::string_view operand);
    // Reports a name found in a value of `text` (see CheckLines); seldom called.
    [[gnu::cold, gnu::noinline]] void ReportValueName(std::string_view text, const ValueName& name);
    // Whether it found a problem, in problem_.
    bool CheckKeptLine(std::string_view line);
    bool RowsMayHoldCarriageReturn() {
        if (destinationRevision_ != destinationListing_.Revision()) CheckRowsForCarriageReturns();
        return destinationHoldsCarriageReturn_;
    }
    void CheckRowsForCarriageReturns();
    // A destination row in the encoding of the line, valid until the next call.
    std::string_view RowText(int row) {
        if (encoding_ == Encoding::Utf8) return Utf8Row(row);
        return destinationListing_.NarrowLine(row).substr(0, LineList::kMaxLineLength);
    }
    std::string_view Utf8Row(int row);
    // A destination row (`row`, at `index`) as a prefix match writes it: in the letter
    // case of the options, with where the last character of the source row first stands
    // in it, how many bytes that character takes and whether it stands in parentheses.
    struct WrittenRow {
        std::string text;
        std::size_t position, length;
        bool insideParentheses;
    };
    const WrittenRow& WrittenRowOf(int index, std::string_view row, char16_t patternEnd) {
        std::optional<WrittenRow>& written = CachedRowOf(index).written;
        return written ? *written : WriteRow(written.emplace(), row, patternEnd);
    }
    const WrittenRow& WriteRow(WrittenRow& written, std::string_view row, char16_t patternEnd) const;
    // What is made of a destination row once, as it is first needed: the row in UTF-8,
    // and the row as a prefix match writes it.
    struct CachedRow {
        std::optional<std::string> utf8;
        std::optional<WrittenRow> written;
    };
    // Kept until the listings, the letter case or the encoding change.
    using RowsKey = std::tuple<std::uint64_t, std::uint64_t, bool, Encoding>;
    CachedRow& CachedRowOf(int index) {
        const auto key =
            std::tuple(sourceListing_.Revision(), destinationListing_.Revision(), options_.UpperCaseOpcodes, encoding_);
        if (key != cachedRowsKey_) ResetCachedRows(key);
        return cachedRows_[static_cast<std::size_t>(index)];
    }
    void ResetCachedRows(const RowsKey& key);
    // `memory`: the operand is M, where a prefix match puts it for the row's "$".
    [[gnu::always_inline]] char* WriteOpcode(const ListingIndex::Match& match, std::string_view row, bool memory,
                                             char* out);
    // The operand, as a text that may change.
    std::string& OperandForChange() {
        if (viewedOperand_) operand_.assign(operandView_);
        viewedOperand_ = false;
        return operand_;
    }

    const LineList& sourceListing_;
    const LineList& destinationListing_;
    const TranslationOptions& options_;
    InvalidOpcodeSink invalidOpcode_;
    bool checkLines_ = false, checkOperators_ = false;
    // Why the line or statement being translated is kept, or empty.
    std::u16string problem_;
    Expression<char> expression_;
    std::vector<std::pair<std::size_t, char>> parentheses_;
    ListingIndex index_;
    Encoding encoding_ = Encoding::Windows1252;
    // The operand text of the line being translated: a view of it (in the line, or a
    // pair's name) while it stays as it is, which costs no copy; it goes into operand_
    // only when it must change. Nothing reads it once the line is translated.
    std::string_view OperandText() const { return viewedOperand_ ? operandView_ : std::string_view(operand_); }
    void SetOperandText(std::string_view operand) {
        operandView_ = operand;
        viewedOperand_ = true;
    }
    std::string operand_, key_;
    std::string_view operandView_;
    bool viewedOperand_ = false;
    // The names defined so far in a run with checked lines, upper-cased.
    std::unordered_set<std::string> definedNames_;
    std::string upperName_;
    std::uint64_t destinationRevision_ = 0;  // no list has revision 0
    bool destinationHoldsCarriageReturn_ = false;
    // A translation as UTF-8, or a Windows-1252 one that the output list cannot take as
    // bytes; a UTF-8 line in UTF-16, as the output list takes it.
    std::string result_;
    std::u16string wide_;
    std::vector<CachedRow> cachedRows_;
    RowsKey cachedRowsKey_{};
};

}  // namespace mnemora
