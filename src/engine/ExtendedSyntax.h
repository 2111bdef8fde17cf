// Extended syntax: reading 8080 sources written for assemblers other than MACRO-80.
//
// With it, a name in column 1 is a label without its colon, directives behind names
// (EQU, SET, DB, MACRO, ...) pass through, calls of the file's own macros pass
// through, "!" separates statements (each written on a line of its own), symbols
// whose names Z80 assemblers reserve are renamed throughout, and ".8080" becomes
// ".Z80". Everything else is the designed line translation, statement by statement.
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
#include <vector>

#include "engine/LineTranslator.h"
#include "storage/LineList.h"

namespace mnemora {

// Where a statement's label ends and its operation begins.
struct StatementShape {
    std::u16string_view label;       // the label's name, without colons; empty when none
    std::size_t labelPartLength = 0;  // leading blanks, label, colons and the blanks after
    std::u16string_view rest;         // what follows the label part, comment cut off
};

// What the survey learns of a source before it is translated.
class SourceSurvey {
public:
    struct Renaming {
        std::u16string suffix;  // appended to every use of the name
        int line = 0;           // where the name is first defined
    };

    void Take(const LineList& source);

    bool IsMacroName(const std::u16string& upperWord) const { return macros_.count(upperWord) != 0; }
    // The file writes "!" between statements: then "!" in a comment can start one.
    bool BangsSeparateStatements() const { return bangs_; }
    bool HasRenamings() const { return !renamings_.empty(); }
    const Renaming* RenamingOf(const std::u16string& upperName) const;
    const std::map<std::u16string, Renaming>& Renamings() const { return renamings_; }

private:
    std::unordered_set<std::u16string> macros_;
    std::map<std::u16string, Renaming> renamings_;
    bool bangs_ = false;
};

// Reads statements the way the survey and the translation both need.
class StatementReader {
public:
    explicit StatementReader(const SourceSurvey& survey) : survey_(survey) {}

    // The statements of one line, split at "!" (in the comment too when the survey says
    // so); `fromComment` is set for each statement found inside a comment.
    void SplitStatements(std::u16string_view line, std::vector<std::u16string_view>& statements,
                         std::vector<bool>* fromComment = nullptr);
    // Whether `text` (after a "!") begins with a mnemonic, a directive or a macro call.
    bool StartsStatement(std::u16string_view text);
    // Label and operation of a statement whose comment is already cut off.
    StatementShape Shape(std::u16string_view code);
    // The first and second word of `rest`, upper-cased.
    void Words(std::u16string_view rest, std::u16string& first, std::u16string& second);

private:
    bool IsOperationWord(const std::u16string& upperWord) const;

    const SourceSurvey& survey_;
    std::u16string first_, second_;
};

class ExtendedTranslation {
public:
    // Told of each note: a change that is no error but that the user should know of.
    using NoteSink = std::function<void(std::u16string_view text)>;

    ExtendedTranslation(LineTranslator& translator, NoteSink note);

    // Surveys the source; call before its first line is translated.
    void Start(const LineList& source);
    // The output lines for source line `index` (one per statement), into `out`;
    // returns how many.
    std::size_t TranslateLine(int index, std::u16string_view line, std::vector<std::u16string>& out);

private:
    void TranslateStatement(std::u16string_view text, std::u16string& result);
    // The code part of `text` with renamed symbols, into `renamed`.
    std::u16string_view Rename(std::u16string_view text);
    bool InMacroBody() const { return !macroParameters_.empty(); }
    bool MentionsParameter(std::u16string_view code);
    void TrackMacroBlocks(std::u16string_view rest, const std::u16string& first, const std::u16string& second);

    LineTranslator& translator_;
    NoteSink note_;
    SourceSurvey survey_;
    StatementReader reader_{survey_};
    bool splitNoted_ = false;
    // Parameters of each macro block open at this line, innermost last.
    std::vector<std::vector<std::u16string>> macroParameters_;
    std::vector<std::u16string_view> statements_;
    std::vector<bool> fromComment_;
    std::u16string renamed_, statement_, first_, second_, word_;
};

}  // namespace mnemora
