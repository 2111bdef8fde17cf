#include "engine/ExtendedSyntax.h"

#include <algorithm>
#include <string>

#include "engine/DialectWords.h"
#include "engine/LineSplitting.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

constexpr bool IsQuote(char16_t c) { return c == u'\'' || c == u'"'; }

std::size_t SkipBlanksFrom(std::u16string_view text, std::size_t from) {
    while (from < text.size() && IsBlank(text[from])) ++from;
    return from;
}

// The code of a statement: the text before its first unquoted ";", trimmed at its end.
std::u16string_view CodeOf(std::u16string_view text) {
    const std::size_t semicolon = FindUnquoted(text, u';');
    return TrimEnd(semicolon == std::u16string_view::npos ? text : text.substr(0, semicolon));
}

// Calls `visit(start, length)` for every name outside quoted constants in `code`;
// numbers (a digit first) are skipped whole.
template <class Visit>
void ForEachName(std::u16string_view code, Visit visit) {
    for (std::size_t i = 0; i < code.size();) {
        const char16_t c = code[i];
        if (IsQuote(c)) {
            const std::size_t close = code.find(c, i + 1);
            i = close == std::u16string_view::npos ? i + 1 : close + 1;
        } else if (IsNameCharacter(c)) {
            std::size_t end = i;
            while (end < code.size() && IsNameCharacter(code[end])) ++end;
            if (c < u'0' || c > u'9') visit(i, end - i);
            i = end;
        } else {
            ++i;
        }
    }
}

void AppendUpper(std::u16string& out, std::u16string_view text) {
    for (char16_t c : text) out.push_back(UpperAscii(c));
}

// The names in a macro's parameter list ("P1, P2" or "X,<1,2>"), upper-cased.
std::vector<std::u16string> ParameterNames(std::u16string_view list, bool firstOnly) {
    std::vector<std::u16string> names;
    std::size_t from = 0;
    while (from < list.size()) {
        const std::size_t start = SkipBlanksFrom(list, from);
        const std::size_t length = NameLengthAt(list, start);
        if (length > 0) {
            names.emplace_back();
            AppendUpper(names.back(), list.substr(start, length));
        }
        if (firstOnly) break;
        const std::size_t comma = FindUnquoted(list, u',', start);
        if (comma == std::u16string_view::npos) break;
        from = comma + 1;
    }
    return names;
}

// The text of `rest` behind its first word (or behind its second when `skipSecond`).
std::u16string_view AfterWords(std::u16string_view rest, bool skipSecond) {
    std::u16string scratch;
    std::size_t at = UpperWordAt(rest, 0, scratch);
    at = SkipBlanksFrom(rest, at);
    if (skipSecond) at = SkipBlanksFrom(rest, at + UpperWordAt(rest, at, scratch));
    return rest.substr(at);
}

// The parameters a line introduces when it opens a macro block: a macro's parameter
// list, the one name of IRP and IRPC, none for REPT; nullopt-like false when the line
// opens no block.
bool OpensBlock(std::u16string_view rest, const std::u16string& first, const std::u16string& second,
                std::vector<std::u16string>& parameters) {
    parameters.clear();
    if (second == u"MACRO") {
        parameters = ParameterNames(AfterWords(rest, true), false);
        return true;
    }
    if (first == u"MACRO") {
        parameters = ParameterNames(AfterWords(rest, false), false);
        return true;
    }
    if (first == u"IRP" || first == u"IRPC") {
        parameters = ParameterNames(AfterWords(rest, false), true);
        return true;
    }
    return first == u"REPT";
}

}  // namespace

// ---------------------------------------------------------------------------------
// Reading statements

bool StatementReader::IsOperationWord(const std::u16string& upperWord) const {
    return Is8080Mnemonic(upperWord) || IsDialectDirective(upperWord) || survey_.IsMacroName(upperWord);
}

bool StatementReader::StartsStatement(std::u16string_view text) {
    const std::size_t start = SkipBlanksFrom(text, 0);
    const std::size_t length = UpperWordAt(text, start, first_);
    if (length == 0 || !IsOperationWord(first_)) return false;
    const std::size_t end = start + length;
    return end == text.size() || IsBlank(text[end]) || text[end] == u';' || text[end] == u'!';
}

void StatementReader::SplitStatements(std::u16string_view line, std::vector<std::u16string_view>& statements,
                                      std::vector<bool>* fromComment) {
    statements.clear();
    if (fromComment) fromComment->clear();
    std::size_t start = 0;
    bool inComment = false;
    bool startedInComment = false;
    auto cut = [&](std::size_t end) {
        statements.push_back(line.substr(start, end - start));
        if (fromComment) fromComment->push_back(startedInComment);
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        if (inComment) {
            if (c == u'!' && StartsStatement(line.substr(i + 1))) {
                cut(i);
                start = i + 1;
                inComment = false;
                startedInComment = true;
            }
        } else if (IsQuote(c)) {
            const std::size_t close = line.find(c, i + 1);
            if (close != std::u16string_view::npos) i = close;
        } else if (c == u';') {
            if (!survey_.BangsSeparateStatements()) break;
            inComment = true;
        } else if (c == u'!') {
            cut(i);
            start = i + 1;
            startedInComment = false;
        }
    }
    cut(line.size());
}

void StatementReader::Words(std::u16string_view rest, std::u16string& first, std::u16string& second) {
    const std::size_t length = UpperWordAt(rest, 0, first);
    second.clear();
    if (length == 0) return;
    UpperWordAt(rest, SkipBlanksFrom(rest, length), second);
}

StatementShape StatementReader::Shape(std::u16string_view code) {
    StatementShape shape;
    // A word in column 1 without a colon: a label when an operation follows it (or
    // nothing, unless the word is an operation itself).
    const std::size_t name = NameLengthAt(code, 0);
    if (name > 0 && (name == code.size() || IsBlank(code[name]))) {
        const std::size_t next = SkipBlanksFrom(code, name);
        UpperWordAt(code, 0, first_);
        const bool keyword = IsOperationWord(first_);
        bool label = false;
        if (next == code.size()) {
            label = !keyword;
        } else {
            const std::size_t length = UpperWordAt(code, next, second_);
            const std::size_t end = next + length;
            const bool wordAlone = length > 0 && (second_ == u"=" || end == code.size() || IsBlank(code[end]));
            if (wordAlone)
                label = keyword ? Is8080Mnemonic(second_) || IsDefiningWord(second_) : IsOperationWord(second_);
        }
        if (label) {
            shape.label = code.substr(0, name);
            shape.labelPartLength = next;
            shape.rest = code.substr(next);
            return shape;
        }
    }
    // Otherwise a label ends at the first unquoted ":" (MACRO-80's "::" too).
    const std::size_t start = SkipBlanksFrom(code, 0);
    const std::size_t colon = FindUnquoted(code, u':', start);
    if (colon == std::u16string_view::npos) {
        shape.labelPartLength = start;
    } else {
        std::size_t end = colon + 1;
        if (end < code.size() && code[end] == u':') ++end;
        shape.labelPartLength = SkipBlanksFrom(code, end);
        if (NameLengthAt(code, start) == colon - start) shape.label = code.substr(start, colon - start);
    }
    shape.rest = code.substr(shape.labelPartLength);
    return shape;
}

// ---------------------------------------------------------------------------------
// The survey

const SourceSurvey::Renaming* SourceSurvey::RenamingOf(const std::u16string& upperName) const {
    const auto found = renamings_.find(upperName);
    return found == renamings_.end() ? nullptr : &found->second;
}

void SourceSurvey::Take(const LineList& source) {
    macros_.clear();
    renamings_.clear();
    bangs_ = false;
    StatementReader reader(*this);
    std::vector<std::u16string_view> statements;
    std::u16string line, first, second;
    std::vector<std::u16string> parameters;
    const int count = source.Count();

    // First the macros, and whether "!" stands between statements anywhere.
    bool bangs = false;
    for (int index = 0; index < count; ++index) {
        source.Strings(index, line);
        reader.SplitStatements(line, statements);
        for (std::size_t k = 0; k < statements.size(); ++k) {
            if (k > 0 && reader.StartsStatement(statements[k])) bangs = true;
            const StatementShape shape = reader.Shape(CodeOf(statements[k]));
            reader.Words(shape.rest, first, second);
            if (first == u"MACRO" && !shape.label.empty()) {
                first.clear();
                AppendUpper(first, shape.label);
                macros_.insert(first);
            } else if (second == u"MACRO") {
                macros_.insert(first);
            }
        }
    }
    bangs_ = bangs;

    // Then the names the file defines that a Z80 assembler reserves.
    auto define = [&](std::u16string_view name, int index) {
        std::u16string upper;
        AppendUpper(upper, name);
        if (IsZ80ReservedName(upper) && renamings_.count(upper) == 0) renamings_[upper].line = index;
    };
    for (int index = 0; index < count; ++index) {
        source.Strings(index, line);
        reader.SplitStatements(line, statements);
        for (std::u16string_view statement : statements) {
            const StatementShape shape = reader.Shape(CodeOf(statement));
            if (!shape.label.empty()) define(shape.label, index);
            reader.Words(shape.rest, first, second);
            if (IsDefiningWord(second)) define(first, index);
            if (OpensBlock(shape.rest, first, second, parameters))
                for (const std::u16string& parameter : parameters) define(parameter, index);
        }
    }
    if (renamings_.empty()) return;

    // Each new name must be free in the file: the old name and the first number that
    // makes a name no line uses.
    std::unordered_set<std::u16string> used;
    for (int index = 0; index < count; ++index) {
        source.Strings(index, line);
        reader.SplitStatements(line, statements);
        for (std::u16string_view statement : statements) {
            const std::u16string_view code = CodeOf(statement);
            ForEachName(code, [&](std::size_t start, std::size_t length) {
                std::u16string upper;
                AppendUpper(upper, code.substr(start, length));
                used.insert(std::move(upper));
            });
        }
    }
    for (auto& [name, renaming] : renamings_) {
        for (int number = 1;; ++number) {
            std::u16string candidate = name;
            for (char c : std::to_string(number)) candidate.push_back(static_cast<char16_t>(c));
            if (used.count(candidate) != 0 || IsZ80ReservedName(candidate)) continue;
            renaming.suffix = candidate.substr(name.size());
            used.insert(candidate);
            if (macros_.count(name) != 0) macros_.insert(candidate);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------
// Translating

ExtendedTranslation::ExtendedTranslation(LineTranslator& translator, NoteSink note)
    : translator_(translator), note_(std::move(note)) {}

void ExtendedTranslation::Start(const LineList& source) {
    survey_.Take(source);
    splitNoted_ = false;
    macroParameters_.clear();
}

std::size_t ExtendedTranslation::TranslateLine(int index, std::u16string_view line, std::vector<std::u16string>& out) {
    for (const auto& [name, renaming] : survey_.Renamings())
        if (renaming.line == index)
            note_(u"'" + name + u"' is reserved in Z80 assemblers; renamed to '" + name + renaming.suffix +
                  u"' throughout");

    reader_.SplitStatements(line, statements_, &fromComment_);
    if (out.empty()) out.emplace_back();
    if (statements_.size() == 1) {
        TranslateStatement(line, out[0]);
        return 1;
    }
    std::size_t count = 0;
    for (std::size_t k = 0; k < statements_.size(); ++k) {
        std::u16string_view text = TrimEnd(statements_[k]);
        if (k > 0) {
            text = TrimStart(text);
            if (text.empty()) continue;
            statement_.assign(1, kTab).append(text);
            text = statement_;
        } else if (TrimStart(text).empty()) {
            continue;
        }
        if (fromComment_[k]) note_(u"'!' in the comment starts a statement: " + std::u16string(TrimStart(statements_[k])));
        if (out.size() <= count) out.emplace_back();
        TranslateStatement(text, out[count++]);
    }
    if (count == 0) {
        out[0].clear();
        return 1;
    }
    if (count > 1 && !splitNoted_) {
        splitNoted_ = true;
        note_(u"statements separated by '!' are written on lines of their own; from here on, line numbers of the "
              u"translation run ahead of the source's");
    }
    return count;
}

void ExtendedTranslation::TranslateStatement(std::u16string_view text, std::u16string& result) {
    if (TrimEnd(text).empty()) {
        result.clear();
        return;
    }
    if (TrimStart(text).front() == u';') {
        result.assign(text);
        return;
    }
    const std::u16string_view statement = Rename(text);
    const StatementShape shape = reader_.Shape(CodeOf(statement));
    if (shape.rest.empty()) {
        result.assign(statement);
        return;
    }
    reader_.Words(shape.rest, first_, second_);
    const std::size_t restAt = static_cast<std::size_t>(shape.rest.data() - statement.data());

    if (first_ == u".8080") {
        result.assign(statement).replace(restAt, 5, u".Z80");
        return;
    }
    // SET is a Z80 instruction; Z80 assemblers take DEFL for a name that may be set again.
    if (first_ == u"SET" || second_ == u"SET") {
        std::size_t at = restAt;
        if (first_ != u"SET") at = SkipBlanksFrom(statement, at + first_.size());
        result.assign(statement).replace(at, 3, statement[at] == u's' ? u"defl" : u"DEFL");
        return;
    }
    if (IsDialectDirective(first_) || IsDefiningWord(second_) || survey_.IsMacroName(first_)) {
        result.assign(statement);
        TrackMacroBlocks(shape.rest, first_, second_);
        return;
    }
    if (InMacroBody()) {
        const std::u16string_view opcode = shape.rest.substr(0, shape.rest.find_first_of(u"\t "));
        const auto& parameters = macroParameters_.back();
        if (opcode.find(u'&') != std::u16string_view::npos ||
            std::find(parameters.begin(), parameters.end(), first_) != parameters.end()) {
            translator_.ReportInvalidOpcode(opcode);
            note_(u"the opcode is built from macro parameters and cannot be translated; translate this line by hand");
            result.assign(statement);
            return;
        }
    }
    if (!translator_.TranslateLine(statement, result, shape.labelPartLength) && InMacroBody() &&
        MentionsParameter(shape.rest))
        note_(u"an operand of this line is a macro parameter that no listing row names; translate it by hand");
}

std::u16string_view ExtendedTranslation::Rename(std::u16string_view text) {
    if (!survey_.HasRenamings()) return text;
    const std::size_t semicolon = FindUnquoted(text, u';');
    const std::u16string_view code = semicolon == std::u16string_view::npos ? text : text.substr(0, semicolon);
    renamed_.clear();
    std::size_t copied = 0;
    ForEachName(code, [&](std::size_t start, std::size_t length) {
        word_.clear();
        AppendUpper(word_, code.substr(start, length));
        const SourceSurvey::Renaming* renaming = survey_.RenamingOf(word_);
        if (!renaming) return;
        renamed_.append(text.substr(copied, start + length - copied)).append(renaming->suffix);
        copied = start + length;
    });
    if (copied == 0) return text;
    renamed_.append(text.substr(copied));
    return renamed_;
}

bool ExtendedTranslation::MentionsParameter(std::u16string_view code) {
    if (code.find(u'&') != std::u16string_view::npos) return true;
    bool found = false;
    ForEachName(code, [&](std::size_t start, std::size_t length) {
        word_.clear();
        AppendUpper(word_, code.substr(start, length));
        for (const auto& parameters : macroParameters_)
            if (std::find(parameters.begin(), parameters.end(), word_) != parameters.end()) found = true;
    });
    return found;
}

void ExtendedTranslation::TrackMacroBlocks(std::u16string_view rest, const std::u16string& first,
                                      const std::u16string& second) {
    if (first == u"ENDM") {
        if (!macroParameters_.empty()) macroParameters_.pop_back();
        return;
    }
    std::vector<std::u16string> parameters;
    if (OpensBlock(rest, first, second, parameters)) macroParameters_.push_back(std::move(parameters));
}

}  // namespace mnemora
