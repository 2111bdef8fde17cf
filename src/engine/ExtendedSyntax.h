// Extended syntax: reading 8080 sources written for assemblers other than MACRO-80.
//
// With it, a name in column 1 is a label without its colon, directives behind names
// (EQU, SET, DB, MACRO, ...) pass through, calls of the file's own macros pass
// through, "!" separates statements (each written on a line of its own), symbols
// whose names Z80 assemblers reserve are renamed throughout, SET becomes DEFL and
// ".8080" becomes ".Z80". Everything else is the ordinary line translation, statement
// by statement.
//
// The file is surveyed once before its lines are translated: its macros, the symbols
// to rename, and whether it writes "!" between statements (then a "!" inside a
// comment that a statement follows starts that statement, as Digital Research's
// assemblers read it).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/DialectWords.h"
#include "engine/LineSplitting.h"
#include "engine/LineTranslator.h"
#include "storage/LineList.h"

namespace mnemora {

// Where a statement's label ends and its operation begins, and its first two words.
struct StatementShape {
    std::u16string_view label;        // the label's name, without colons; empty when none
    std::size_t labelPartLength = 0;  // leading blanks, label, colons and the blanks after
    std::u16string_view rest;         // what follows the label part, comment cut off
    Word first, second;               // the first two words of `rest`
};

// What the survey learns of a source before it is translated.
class SourceSurvey {
public:
    struct Renaming {
        std::u16string suffix;  // appended to every use of the name
        int line = 0;           // where the name is first defined
    };

    void Take(const LineList& source);

    bool IsMacroName(std::u16string_view word) const;
    // The file writes "!" between statements: then "!" in a comment can start one.
    bool BangsSeparateStatements() const { return bangs_; }
    bool HasRenamings() const { return !renamings_.empty(); }
    // The renaming of a name written in any letter case, or null.
    const Renaming* RenamingOf(std::u16string_view name) const;
    const std::map<std::u16string, Renaming>& Renamings() const { return renamings_; }

private:
    void Define(std::u16string_view name, int line);

    std::unordered_set<std::u16string> macros_;  // upper-cased
    std::map<std::u16string, Renaming> renamings_;
    bool bangs_ = false;
    mutable std::u16string upper_;
};

// Reads statements the way the survey and the translation both need.
class StatementReader {
public:
    explicit StatementReader(const SourceSurvey& survey) : survey_(survey) {}

    // The statements of one line, split at "!" (in the comment too when the survey says
    // so); `fromComment` is set for each statement found inside a comment.
    void SplitStatements(std::u16string_view line, const LineScan& scan, std::vector<std::u16string_view>& statements,
                         std::vector<bool>* fromComment = nullptr);
    // Whether `text` (after a "!") begins with a mnemonic, a directive or a macro call.
    bool StartsStatement(std::u16string_view text) const;
    // Label, operation and first words of a statement whose comment is cut off;
    // `colon` is the position of its first unquoted ":", if any.
    StatementShape Shape(std::u16string_view code, std::size_t colon) const;

private:
    bool IsOperationWord(const Word& word) const;

    const SourceSurvey& survey_;
};

class ExtendedTranslation {
public:
    // Told of each note: a change that is no error but that the user should know of.
    using NoteSink = std::function<void(std::u16string_view text)>;
    // Told of each statement a row translated: the statement and its translation,
    // both without their labels.
    using StatementSink = std::function<void(std::u16string_view source, std::u16string_view translation)>;

    ExtendedTranslation(LineTranslator<char16_t>& translator, const TranslationOptions& options, NoteSink note,
                        StatementSink translated);

    // Surveys the source; call before its first line is translated.
    void Start(const LineList& source);
    // The output lines for source line `index` (one per statement), into `out`;
    // returns how many.
    std::size_t TranslateLine(int index, std::u16string_view line, std::vector<std::u16string>& out);

private:
    void TranslateStatement(std::u16string_view text, LineScan scan, std::u16string& result);
    // `text` (scanned as `scan`) with its renamed symbols; `text` itself when it has
    // none.
    std::u16string_view Rename(std::u16string_view text, const LineScan& scan);
    bool InMacroBody() const { return !macroParameters_.empty(); }
    bool IsParameter(std::u16string_view word) const;
    bool MentionsParameter(std::u16string_view code) const;
    void TrackMacroBlocks(const StatementShape& shape);

    // For Zilog syntax: the label of `shape` (a statement of `statement`) written as
    // "NAME:" in place of the label part that begins `result`; returns the length of
    // the label part written.
    std::size_t WriteZilogLabel(const StatementShape& shape, std::u16string_view statement,
                                std::u16string& result) const;

    static void WriteZilogName(const StatementShape& shape, std::u16string_view statement, std::u16string& result);

    LineTranslator<char16_t>& translator_;
    const TranslationOptions& options_;
    NoteSink note_;
    StatementSink translated_;
    SourceSurvey survey_;
    StatementReader reader_{survey_};
    bool splitNoted_ = false;
    // The renaming notes by the line of each definition, and the next one due.
    std::vector<std::pair<int, std::u16string>> renameNotes_;
    std::size_t nextRenameNote_ = 0;
    // Parameters (upper-cased) of each macro block open at this line, innermost last.
    std::vector<std::vector<std::u16string>> macroParameters_;
    std::vector<std::u16string_view> statements_;
    std::vector<bool> fromComment_;
    std::u16string renamed_, statement_;
    mutable std::u16string label_;
};

}  // namespace mnemora
