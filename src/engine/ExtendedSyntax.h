// Extended syntax: reading 8080 sources written for assemblers other than MACRO-80.
//
// With it, a name in column 1 is a label without its colon, directives behind names
// (EQU, SET, DB, MACRO, ...) pass through, calls of the file's own macros pass
// through, "!" separates statements (each written on a line of its own), symbols
// whose names Z80 assemblers reserve are renamed (throughout, or where they are labels
// and values when they are 8080 words too), a "$" inside a name, which Digital
// Research's assemblers ignore, is left out where Z80 assemblers would misread the
// name, SET becomes DEFL and ".8080" becomes ".Z80". Everything else is the ordinary line translation, statement
// by statement.
//
// The file is surveyed once before its lines are translated: its macros, the symbols
// to rename, and whether it writes "!" between statements (then a "!" inside a
// comment that a statement follows starts that statement, as Digital Research's
// assemblers read it).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/DialectWords.h"
#include "engine/InstructionSet.h"
#include "engine/LineSplitting.h"
#include "engine/LineTranslator.h"
#include "engine/RegisterAliases.h"
#include "storage/LineList.h"

namespace mnemora {

// Where a statement's label ends and its operation begins, and its first two words.
struct StatementShape {
    std::string_view label;           // the label's name, without colons; empty when none
    std::size_t labelPartLength = 0;  // leading blanks, label, colons and the blanks after
    std::string_view rest;            // what follows the label part, comment cut off
    Word first, second;               // the first two words of `rest`
    std::size_t nextLabel = npos;     // where a second label starts ("B1:" of "A1:B1: NOP")
};

class StatementReader;

// What the survey learns of a source before it is translated.
class SourceSurvey {
public:
    // Where a renamed name takes its suffix.
    enum class Scope {
        Everywhere,       // a Z80 word that 8080 sources can only mean as a symbol: INC, EX
        LabelsAndValues,  // an 8080 word too (IN, ADD, DEFB): where it is the operation, the
                          // word stays
        MacroParameter,   // a register or condition name (M, SP), in the macros whose
                          // parameter it is, for Zilog assemblers
    };
    struct Renaming {
        std::string suffix;     // appended to every use of the name
        int line = 0;           // where the name is first defined
        Scope scope = Scope::Everywhere;
    };

    // `zilog`: the translation is for Zilog assemblers, which read a macro's parameters
    // as registers where they are named so, and misread any name that holds "$". Read
    // each stretch of the source in order (`firstLine` the number of its first line),
    // then EndPass; when EndPass says so, the stretches once more from the first and
    // EndPass again.
    explicit SourceSurvey(bool zilog = false) : zilog_(zilog) {}
    void Read(const LineList& stretch, int firstLine);
    bool EndPass();

    bool IsMacroName(std::string_view word) const {
        if (macros_.empty() || word.empty()) return false;
        AssignUpper(upper_, word);
        return macros_.count(upper_) != 0;
    }
    // Whether the file defines a name (upper-cased) that 8080 assemblers would otherwise
    // read as a number: a label or symbol named like a register or an instruction.
    bool DefinesValueName(std::string_view upperName) const {
        return definedValueNames_.count(std::string(upperName)) != 0;
    }
    // The file writes "!" between statements: then "!" in a comment can start one.
    bool BangsSeparateStatements() const { return bangs_; }
    bool HasRenamings() const { return !renamings_.empty() || !dollarNames_.empty() || dollarNumbers_; }
    bool RenamesInPlace() const { return renamesInPlace_; }
    // The renaming of a name written in any letter case, or null.
    const Renaming* RenamingOf(std::string_view name) const;
    const std::map<std::string, Renaming>& Renamings() const { return renamings_; }
    // Whether a name (any letter case) is written without its "$" characters.
    bool DropsDollars(std::string_view name) const;
    // Those names, upper-cased, with the line where each is first written.
    const std::map<std::string, int>& DollarNames() const { return dollarNames_; }
    // For Zilog assemblers, the names holding "$" that keep it.
    const std::map<std::string, int>& KeptDollarNames() const { return keptDollarNames_; }

private:
    // A name the file defines; a macro parameter is a symbol only inside its macro.
    void Define(std::string_view name, int line, bool symbol = true);
    // Which names holding "$" (first written at the lines in `spellings`) are written
    // without it; `defined` holds the spellings that some line defines.
    void ChooseDollarNames(std::map<std::string, int>& spellings, const std::unordered_set<std::string>& used,
                           const std::unordered_set<std::string>& defined);
    // The second pass, taken only when names are renamed: the names a line uses that a
    // new name could meet, and those it defines; `statements` is room for its statements.
    void ReadUses(std::string_view line, StatementReader& reader, std::vector<std::string_view>& statements);
    // Whether a name (any letter case) is a renamed one with a number after it.
    bool MayBeNewName(std::string_view name) const;

    std::unordered_set<std::string> macros_;             // upper-cased
    std::unordered_set<std::string> definedValueNames_;  // upper-cased
    std::map<std::string, Renaming> renamings_;
    std::map<std::string, int> dollarNames_;  // upper-cased spellings with their "$"
    std::map<std::string, int> keptDollarNames_;
    std::unordered_set<std::string> used_, defined_;    // of the second pass, upper-cased
    std::unordered_set<std::string> plainDollarNames_;  // the names in dollarNames_ without "$"
    std::uint64_t plainDollarLengths_ = 0;              // bit n: one has n characters (63: more)
    WordTable<const Renaming*, 1024> renamingKeys_;     // renamings_ by the key of the name
    bool bangs_ = false;
    bool dollarNumbers_ = false;  // some number holds "$" after its first digit (1$0000B)
    bool zilog_ = false;
    bool renamesInPlace_ = false;
    bool secondPass_ = false;
    mutable std::string upper_;
};

// Reads statements the way the survey and the translation both need.
class StatementReader {
public:
    explicit StatementReader(const SourceSurvey& survey) : survey_(survey) {}

    // The statements of one line, split at "!" (in the comment too when the survey says
    // so); `fromComment` is set for each statement found inside a comment.
    void SplitStatements(std::string_view line, const LineScan& scan, std::vector<std::string_view>& statements,
                         std::vector<bool>* fromComment = nullptr);
    // Whether "!" may split the line into statements.
    bool MaySplit(std::string_view line, const LineScan& scan) const;
    // Whether `text` (after a "!") begins with a mnemonic, a directive or a macro call.
    bool StartsStatement(std::string_view text) const;
    // Label, operation and first words of a statement whose comment is cut off;
    // `colon` is the position of its first unquoted ":", if any.
    StatementShape Shape(std::string_view code, std::size_t colon) const;

private:
    bool IsOperationWord(const Word& word) const;

    const SourceSurvey& survey_;
};

// One statement of a line of extended syntax, translated: its output line and, when a
// row translated it, what a check of the translation reads.
struct ExtendedStatement {
    // The output line, valid until the next statement; only when rewritten, the
    // statement (with the names that stand for numbers as written) and its translation,
    // both without their labels, and whether the two can be checked (not when a macro
    // parameter stands in them, whose text the macro's calls give).
    std::string_view text, source, translation;
    bool rewritten = false, checkable = true;
};

class ExtendedTranslation {
public:
    // Told of each note: a change that is no error but that the user should know of.
    using NoteSink = std::function<void(std::u16string_view text)>;
    // Told why a statement is kept as written: an error.
    using ProblemSink = std::function<void(std::u16string_view reason)>;

    ExtendedTranslation(LineTranslator& translator, const TranslationOptions& options, NoteSink note,
                        ProblemSink problem);

    // Starts by the survey of the source; call before its first line is translated.
    void Start(SourceSurvey survey);
    // Source line `index`, given as bytes in Windows-1252 or in UTF-8 (`utf8`, columns
    // counted in characters), is translated a statement at a time: StartLine, then
    // NextStatement until it says there is none left. Each statement gives one output
    // line, in the line's encoding; a line gives one at least. The line's bytes must
    // stay until its last statement.
    void StartLine(int index, std::string_view line, bool utf8);
    bool NextStatement(ExtendedStatement& statement) {
        statement.rewritten = false;  // the rest is read only where it is set
        if (!single_) return NextOfSeveral(statement);
        if (next_++ > 0) return false;
        TranslateStatement(line_, scan_, result_, statement);
        statement.text = result_;
        return true;
    }

    // Whether a name (upper-cased) is a symbol of the file where the statement last
    // translated stands, although 8080 assemblers give such a name a number: what a
    // check of that statement must know.
    bool IsOwnSymbol(std::string_view upperName) const;
    // The value of an operand by the names defined up to the statement last
    // translated: which register an operand where a register belongs stands for.
    std::optional<int> RegisterValueOf(std::u16string_view operand) const {
        ToWtf8(operand, operandBytes_);
        return aliases_.ValueOf(operandBytes_, true);
    }

    // While a line is translated: which of its output lines the statement being
    // translated goes to (0 for a line of one statement), and that statement as the
    // source writes it, without the blanks around it; empty for a line of one
    // statement, which entries name whole.
    std::size_t StatementIndex() const { return statementIndex_; }
    std::string_view StatementText() const { return statementText_; }

    // What the survey of the source learnt: which names the translation writes otherwise.
    const SourceSurvey& Survey() const { return survey_; }

private:
    // NextStatement of a line that holds several.
    bool NextOfSeveral(ExtendedStatement& statement);
    // Into `result`, and what a check reads into `translation`.
    void TranslateStatement(std::string_view text, LineScan scan, std::string& result, ExtendedStatement& translation);
    // Sets indent_ from the first statement of a line and its translation.
    void IndentLikeOperation(std::string_view first, const LineScan& scan, std::string_view translation);
    // `text` (scanned as `scan`) with its renamed symbols and its numbers without a "$"
    // between their digits; `text` itself when it has none. The names from
    // `parametersFrom` on are the parameters of the macro block the statement opens.
    std::string_view Rename(std::string_view text, const LineScan& scan, std::size_t parametersFrom = npos);
    // `statement` with the names renamed where they are labels or values (an IN that
    // the file defines: "IN: IN IN" gives "IN1: IN IN1"); `statement` itself when
    // nothing changes.
    std::string_view RenameLabelsAndValues(std::string_view statement, const StatementShape& shape);
    // The part of a statement that holds its values: the operands of an instruction, or
    // of a directive that takes values, or what follows EQU, SET and their kin; never the
    // arguments of a macro call. Empty when it has none.
    std::string_view ValuesOf(const StatementShape& shape) const;
    // Each label of a statement that holds several becomes a statement of its own.
    void SplitLabels();
    bool InMacroBody() const { return !macroParameters_.empty(); }
    bool IsParameter(std::string_view word) const;
    bool MentionsParameter(std::string_view code) const;
    void TrackMacroBlocks(const StatementShape& shape);
    // The operands of a statement's 8080 mnemonic, each between commas outside quotes and
    // its blanks kept, split once for the rewrites that read them; a null view for none.
    // None for a statement of more operands than its mnemonic takes (a Z80 one such as
    // ADD HL,DE in a source that mixes them), which is left alone.
    using Operands = std::array<std::string_view, 2>;
    Operands SplitOperands(const StatementShape& shape) const;
    // `statement` with each register or instruction name in its values written as its
    // number (noted), into valued_; false, reported, when a name in a value cannot be
    // translated. `valued_` is left empty when nothing changes.
    bool WriteNumbers(std::string_view statement, const StatementShape& shape, const Operands& operands);
    // Follows the value of the name a statement defines (EQU, SET, "=", ...), if any.
    void FollowDefinition(const StatementShape& shape);
    // `statement` with each operand where a register belongs that is no register word
    // (a name the file defined, "R7", "2+1") written as the register of its value
    // (noted), into registered_; false, reported, when that value is not known or names
    // no register there. `registered_` is left empty when nothing changes.
    bool WriteRegisters(std::string_view statement, const StatementShape& shape, const Operands& operands);
    // Counts the uses of the parameters of the macro being defined in a statement of its
    // body.
    void CountParameterUses(std::string_view code);
    // A macro call with each argument that is no register word, passed to a parameter
    // the macro uses only where a register belongs, written as the register of its value
    // (noted), into `result`; false, reported, when that value is not known, names no
    // register the Z80 reads alike there, or the parameter is also used otherwise.
    bool WriteRegisterArguments(std::string_view statement, const StatementShape& shape, std::string& result);
    // For Zilog syntax: a statement that begins in column 1 without a label is moved
    // off it, where Zilog assemblers read a label.
    void IndentColumnOne(const StatementShape& shape, std::string& result) const;
    // False, reported, when the statement's label is a name Z80 assemblers read as a
    // register or an instruction that is not renamed: a macro's name.
    bool LabelTranslatable(const StatementShape& shape);

    // For Zilog syntax: the label of `shape` (a statement of `statement`) written as
    // "NAME:" in place of the label part that begins `result`; returns the length of
    // the label part written.
    std::size_t WriteZilogLabel(const StatementShape& shape, std::string_view statement, std::string& result) const;

    static void WriteZilogName(const StatementShape& shape, std::string_view statement, std::string& result);

    // Where an 8080 mnemonic takes values and registers, looked up once for each; a
    // statement asks for its mnemonic's several times over.
    InstructionSet::OperandPlaces PlacesOf(const Word& mnemonic) const {
        if (mnemonic.key == 0 || mnemonic.key != lastPlaces_.first) LookUpPlaces(mnemonic);
        return lastPlaces_.second;
    }
    void LookUpPlaces(const Word& mnemonic) const;
    mutable WordTable<std::optional<InstructionSet::OperandPlaces>> places_;
    mutable std::pair<WordKey, InstructionSet::OperandPlaces> lastPlaces_{};
    // A text of the line being translated in UTF-16, as notes and problems are told.
    std::u16string Wide(std::string_view bytes) const;

    LineTranslator& translator_;
    bool utf8_ = false;  // how the line being translated is encoded
    const TranslationOptions& options_;
    NoteSink note_;
    ProblemSink problem_;
    SourceSurvey survey_;
    StatementReader reader_{survey_};
    bool splitNoted_ = false, labelsSplitNoted_ = false;
    // The renaming notes by the line of each definition, and the next one due.
    std::vector<std::pair<int, std::u16string>> renameNotes_;
    std::size_t nextRenameNote_ = 0;
    // Parameters (upper-cased) of each macro block open at this line, innermost last.
    std::vector<std::vector<std::string>> macroParameters_;
    // How a macro's body uses each of its parameters: the places where a register
    // belongs (mnemonic and operand) and how often it is named at all.
    struct ParameterUses {
        std::string name;
        std::vector<std::pair<std::string, std::size_t>> registerPlaces;
        std::size_t count = 0;
    };
    std::unordered_map<std::string, std::vector<ParameterUses>> macroUses_;  // by upper-cased macro name
    std::vector<ParameterUses>* definedMacro_ = nullptr;                    // the macro whose body is read
    // The register places of the statement being translated that its parameters take,
    // by the parameter's index; counted once the statement is translated.
    std::vector<std::pair<std::size_t, std::pair<std::string, std::size_t>>> parameterPlaces_;
    // The line being translated, its scan, and whether it is one statement; the next of
    // its statements, how many output lines it gave, how many of them a "!" began, and
    // how many statements it held before its labels were split off.
    std::string_view line_;
    LineScan scan_;
    bool single_ = true;
    std::size_t next_ = 0, count_ = 0, bangPieces_ = 0, separated_ = 0;
    std::string result_;
    std::vector<std::string_view> statements_;
    std::vector<bool> fromComment_;
    // A statement that begins with a label split off the statement before: it keeps its
    // place in column 1, where no TAB goes in front.
    std::vector<bool> ownLabel_;
    std::size_t statementIndex_ = 0;
    std::string_view statementText_;
    // What goes in front of each statement split off at "!": blanks up to the column
    // where the operation of the statement that began its line part stands.
    std::string indent_;
    std::string renamed_, placed_, statement_, valued_, zilogValues_, registered_;
    RegisterAliases aliases_{[this](std::string_view upperName) { return survey_.DefinesValueName(upperName); }};
    // The operands noted as standing for a register, upper-cased, each with its register.
    std::set<std::pair<std::string, std::string_view>> notedRegisters_;
    mutable std::string label_, operandBytes_;
};

}  // namespace mnemora
