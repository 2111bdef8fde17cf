#include "engine/ExtendedSyntax.h"

#include <algorithm>
#include <bit>
#include <string>

#include "engine/Expressions.h"
#include "engine/InstructionSet.h"
#include "engine/LineSplitting.h"
#include "engine/ValueNames.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

// The code of a statement: the text before its first unquoted ";", trimmed at its end.
std::string_view CodeOf(std::string_view text, const LineScan& scan) {
    return TrimEnd(scan.semicolon == npos ? text : text.substr(0, scan.semicolon));
}

// Calls `visit(start, length, number)` for every name and number (a digit first)
// outside quoted constants in `code`.
template <class Visit>
void ForEachWord(std::string_view code, Visit visit) {
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (IsQuote(c)) {
            const std::size_t close = ClosingQuote(code, i);
            i = close == npos ? i + 1 : close + 1;
        } else if (IsNameCharacter(c)) {
            const std::size_t end = NameEnd(code, i);
            visit(i, end - i, c >= '0' && c <= '9');
            i = end;
        } else {
            ++i;
        }
    }
}

// Calls `visit(start, length)` for every name outside quoted constants in `code`;
// numbers are skipped whole.
template <class Visit>
void ForEachName(std::string_view code, Visit visit) {
    ForEachWord(code, [&](std::size_t start, std::size_t length, bool number) {
        if (!number) visit(start, length);
    });
}

// The word that starts at `from`, or a name that a macro builds by pasting its
// parameters into it with "&" ("J&COND", "&P"): that is no word of any class.
Word ReadStatementWord(std::string_view text, std::size_t from) {
    const Word word = ReadWord(text, from);
    std::size_t end = from + word.text.size();
    if (end >= text.size() || text[end] != '&' || word.text == "=") return word;
    bool pasted = false;
    while (end < text.size() && (text[end] == '&' || IsNameCharacter(text[end]))) pasted |= text[end++] == '&';
    if (!pasted) return word;
    Word built;
    built.text = text.substr(from, end - from);
    return built;
}

// Digital Research's assemblers ignore a "$" inside a name (READ$DIR is READDIR); one
// that starts a name is no such "$".
bool HoldsInnerDollar(std::string_view name) {
    return name.size() > 1 && name.front() != '$' && name.find('$', 1) != npos;
}

// Whether a line may hold such a name: a "$" follows a name character.
bool MayHoldDollarName(std::string_view line) {
    for (std::size_t dollar = line.find('$', 1); dollar != npos; dollar = line.find('$', dollar + 1))
        if (IsNameCharacter(line[dollar - 1]) && line[dollar - 1] != '$') return true;
    return false;
}

void AssignWithoutDollars(std::string& out, std::string_view name) {
    out.clear();
    out.push_back(name.front());
    for (std::size_t i = 1; i < name.size(); ++i)
        if (name[i] != '$') out.push_back(name[i]);
}

// Digital Research's assemblers also read a "$" after the first digit of a number as a
// separator of its digits (1110$0000B); other assemblers do not, or read it otherwise.
// The number without it in `plain`, when `word` is such a number.
bool DropsNumberDollars(std::string_view word, std::string& plain) {
    if (!HoldsInnerDollar(word)) return false;
    AssignWithoutDollars(plain, word);
    return PlainNumber(std::string_view(plain)) >= 0;
}

// An operator written as a word that goes before its term.
bool IsUnaryOperatorWord(std::string_view name) {
    static constexpr WordKey kWords[] = {KeyOf("NOT"), KeyOf("HIGH"), KeyOf("LOW")};
    return std::find(std::begin(kWords), std::end(kWords), KeyOf(name)) != std::end(kWords);
}

// Calls `visit(start, length)` for every name that stands as a term in `value`, outside
// quoted constants: a name right after a term is an operator (X AND 0FH).
template <class Visit>
void ForEachTermName(std::string_view value, Visit visit) {
    bool afterTerm = false;
    for (std::size_t i = 0; i < value.size();) {
        const char c = value[i];
        if (IsQuote(c)) {
            const std::size_t close = ClosingQuote(value, i);
            i = close == npos ? value.size() : close + 1;
            afterTerm = true;
        } else if (IsNameCharacter(c)) {
            const std::size_t end = NameEnd(value, i);
            const std::string_view name = value.substr(i, end - i);
            const bool number = c >= '0' && c <= '9';
            if (!afterTerm && !number) visit(i, end - i);
            afterTerm = number || (!afterTerm && !IsUnaryOperatorWord(name));
            i = end;
        } else {
            if (!IsBlank(c)) afterTerm = c == ')';
            ++i;
        }
    }
}

// Whether a name and a colon follow the colon at `colon` (and the blanks after it):
// then the line may hold a second label.
bool MayHoldSecondLabel(std::string_view line, std::size_t colon) {
    std::size_t at = colon + 1;
    if (at < line.size() && line[at] == ':') ++at;
    const std::size_t start = SkipBlanks(line, at);
    at = start;
    while (at < line.size() && (line[at] == '&' || IsNameCharacter(line[at]))) ++at;
    return at > start && at < line.size() && line[at] == ':';
}

// The names in a parameter list ("P1, P2" or "X,<1,2>"), upper-cased; only the first
// for IRP and IRPC.
std::vector<std::string> ParameterNames(std::string_view list, bool firstOnly) {
    std::vector<std::string> names;
    std::size_t from = 0;
    while (from < list.size()) {
        const std::size_t start = SkipBlanks(list, from);
        const std::size_t length = NameLengthAt(list, start);
        if (length > 0) AssignUpper(names.emplace_back(), list.substr(start, length));
        if (firstOnly) break;
        const std::size_t comma = FindUnquoted(list, ',', start);
        if (comma == npos) break;
        from = comma + 1;
    }
    return names;
}

// The word of a statement that opens a macro block (MACRO, IRP, REPT, ...), or null;
// into `parameters`, when given, the block's parameters: a macro's parameter list, the
// one name of IRP and IRPC, none for REPT.
const Word* OpensBlock(const StatementShape& shape, std::vector<std::string>* parameters = nullptr) {
    const bool byName = shape.second.Is("MACRO");
    if (!byName && !(shape.first.classes & kOpensMacroBlock)) return nullptr;
    const Word& opener = byName ? shape.second : shape.first;
    if (!parameters) return &opener;
    parameters->clear();
    const std::size_t after = static_cast<std::size_t>(opener.text.data() - shape.rest.data()) + opener.text.size();
    if (!opener.Is("REPT")) *parameters = ParameterNames(shape.rest.substr(after), !opener.Is("MACRO"));
    return &opener;
}

// A directive that reserves or fills memory, which a label may name.
bool IsDataWord(const Word& word) {
    static constexpr WordKey kWords[] = {KeyOf("DB"),   KeyOf("DW"),   KeyOf("DS"),   KeyOf("DEFB"),
                                         KeyOf("DEFW"), KeyOf("DEFS"), KeyOf("DEFM"), KeyOf("DC")};
    return std::find(std::begin(kWords), std::end(kWords), word.key) != std::end(kWords);
}

// Digital Research's and Heathkit's assemblers also take "*" in column 1 for a comment.
bool IsStarComment(std::string_view line) { return !line.empty() && line.front() == '*'; }

// A control line of Intel's ASM80 or Digital Research's MAC: "$" in column 1 and a
// control ("$MOD85", "$NOLIST NOGEN", "$-MACRO", "$PAGEWIDTH(132)"), no label.
bool IsControlLine(std::string_view line) {
    if (line.size() < 2 || line[0] != '$') return false;
    if (line[1] == '+' || line[1] == '-') return true;
    const std::size_t length = NameLengthAt(line, 1);
    if (length == 0 || (line[1] >= '0' && line[1] <= '9')) return false;
    const std::size_t end = 1 + length;
    return end == line.size() || line[end] != ':';  // else a label
}

// Whether a line may matter to the survey: it holds a "!", or its first word is a name
// Z80 assemblers reserve or opens a macro block, or its second word (after a label's
// colon, if any) defines a name or opens a block. Most lines do not, and are looked at
// no further. (The names that hold "$" are looked for apart.)
bool MayDefineOrOpen(std::string_view line) {
    if (line.find('!') != npos) return true;
    const Word first = ReadWord(line, SkipBlanks(line, 0));
    if (first.text.empty()) return false;
    if (first.classes & (kZ80Reserved | kOpensMacroBlock)) return true;
    std::size_t next = static_cast<std::size_t>(first.text.data() - line.data()) + first.text.size();
    // A label named like a register, an instruction or a Z80 directive: "B:", or in
    // column 1.
    // (A word of no class that they reserve is an 8080 register or operator: three letters at most.)
    if ((first.text.data() == line.data() || (next < line.size() && line[next] == ':')) &&
        (Builtin8080Set().ValueOfName(first.text) ||
         ((first.classes != 0 || first.text.size() <= 3) && Z80AssemblersReserveWord(first.text))))
        return true;
    if (first.classes & kMnemonic8080) return false;  // an instruction defines nothing
    while (next < line.size() && line[next] == ':') ++next;
    return ReadWord(line, SkipBlanks(line, next)).classes & (kDefiningWord | kOpensMacroBlock);
}

// A register word of the 8080 (B, M, SP, PSW, in any letter case).
bool IsRegisterWord(const InstructionSet& set, std::string_view operand) {
    // Most are one of its letters: A, B, C, D, E, H, L, M, a bit each from A on.
    constexpr unsigned kLetters = 0b1100010011111;
    const unsigned letter = operand.size() == 1 ? unsigned(UpperAscii(operand[0]) - 'A') : 32;
    if (letter < 13 && (kLetters >> letter & 1)) return true;
    const auto named = set.ValueOfName(operand);
    return named && named->isRegister;
}

// The end of the macro argument that starts at `from`: the next comma outside quotes
// and angle brackets ("<1,2>"), or the end of `code`.
std::size_t ArgumentEnd(std::string_view code, std::size_t from) {
    int depth = 0;
    for (std::size_t i = from; i < code.size(); ++i) {
        const char c = code[i];
        if (IsQuote(c)) {
            const std::size_t close = ClosingQuote(code, i);
            if (close != npos) i = close;
        } else if (c == '<') {
            ++depth;
        } else if (c == '>' && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return code.size();
}

// A register word that Z80 assemblers read as the same register wherever the 8080 one
// stands for a register (M and the pairs they write otherwise).
bool IsSharedRegisterWord(std::string_view word) {
    return word.size() == 1 && std::string_view("BCDEHLAbcdehla").find(word[0]) != npos;
}

// Whether an operand names a register or condition of the Z80 ("(HL)", "IX+2"): Z80
// code in a source that mixes it in, whose names mean what they say. (A symbol the file
// defines with such a name is renamed before.)
bool MentionsZ80Register(std::string_view operand) {
    bool found = false;
    ForEachName(operand, [&](std::size_t start, std::size_t length) {
        found = found || (NameClasses(operand.substr(start, length)) & kZ80Reserved);
    });
    return found;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Reading statements

bool StatementReader::IsOperationWord(const Word& word) const {
    return (word.classes & (kMnemonic8080 | kDialectDirective)) || survey_.IsMacroName(word.text);
}

bool StatementReader::StartsStatement(std::string_view text) const {
    const Word word = ReadWord(text, SkipBlanks(text, 0));
    if (word.text.empty() || !IsOperationWord(word)) return false;
    const std::size_t end = static_cast<std::size_t>(word.text.data() - text.data()) + word.text.size();
    return end == text.size() || IsBlank(text[end]) || text[end] == ';' || text[end] == '!';
}

bool StatementReader::MaySplit(std::string_view line, const LineScan& scan) const {
    const bool commentBang =
        survey_.BangsSeparateStatements() && scan.semicolon != npos && line.find('!', scan.semicolon) != npos;
    // A "*" comment line or a "$" control line is whole: a "!" in it starts nothing.
    return (scan.bang != npos || commentBang) && !IsStarComment(line) && !IsControlLine(line);
}

void StatementReader::SplitStatements(std::string_view line, const LineScan& scan,
                                      std::vector<std::string_view>& statements, std::vector<bool>* fromComment) {
    statements.clear();
    if (fromComment) fromComment->clear();
    if (!MaySplit(line, scan)) {
        statements.push_back(line);
        if (fromComment) fromComment->push_back(false);
        return;
    }
    std::size_t start = 0;
    bool inComment = false;
    bool startedInComment = false;
    auto cut = [&](std::size_t end) {
        statements.push_back(line.substr(start, end - start));
        if (fromComment) fromComment->push_back(startedInComment);
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (inComment && (i = line.find('!', i)) == npos) break;  // in a comment only a "!" counts
        const char c = line[i];
        // "!=" is the operator "not equal" of AS and others.
        if (c == '!' && i + 1 < line.size() && line[i + 1] == '=') {
            ++i;
        } else if (inComment) {
            if (c == '!' && StartsStatement(line.substr(i + 1))) {
                cut(i);
                start = i + 1;
                inComment = false;
                startedInComment = true;
            }
        } else if (IsQuote(c)) {
            const std::size_t close = ClosingQuote(line, i);
            if (close != npos) i = close;
        } else if (c == ';') {
            if (!survey_.BangsSeparateStatements()) break;
            inComment = true;
        } else if (c == '!') {
            cut(i);
            start = i + 1;
            startedInComment = false;
        }
    }
    cut(line.size());
}

StatementShape StatementReader::Shape(std::string_view code, std::size_t colon) const {
    StatementShape shape;
    // Completes `shape`, which every branch returns as the one named result, never copied;
    // `first`, when given, is the word at `labelPartLength`, read already.
    auto finish = [&](std::size_t labelPartLength, const Word* first = nullptr) {
        shape.labelPartLength = labelPartLength;
        shape.rest = code.substr(labelPartLength);
        shape.first = first ? *first : ReadStatementWord(shape.rest, 0);
        // An 8080 mnemonic is an instruction whatever follows; only other words need
        // the second (NAME EQU 5, NAME SET 1, NAME MACRO).
        if (!shape.first.text.empty() && !(shape.first.classes & kMnemonic8080))
            shape.second = ReadWord(shape.rest, SkipBlanks(shape.rest, shape.first.text.size()));
    };
    // A word in column 1 without a colon: a label when an operation follows it (or
    // nothing, unless the word is an operation itself).
    const Word name = code.empty() || IsBlank(code[0]) ? Word() : ReadStatementWord(code, 0);
    const std::size_t end = name.text.size();
    if (!name.text.empty() && name.text != "=" && (end == code.size() || IsBlank(code[end]))) {
        const std::size_t next = SkipBlanks(code, end);
        // AS and TASM directives are names in column 1.
        const bool keyword =
            (name.classes & kIndentedDirective) ? survey_.IsMacroName(name.text) : IsOperationWord(name);
        bool label = false;
        if (next == code.size()) {
            label = !keyword;
        } else {
            const Word after = ReadWord(code, next);
            const std::size_t afterEnd = next + after.text.size();
            const bool alone =
                !after.text.empty() && (after.text == "=" || afterEnd == code.size() || IsBlank(code[afterEnd]));
            // A mnemonic or directive word is a label in front of a mnemonic, a word that
            // defines it, or data (Heathkit's "IN DB 'N',240Q").
            if (alone)
                label = keyword ? (after.classes & (kMnemonic8080 | kDefiningWord)) != 0 || IsDataWord(after)
                                : IsOperationWord(after);
        }
        if (label) {
            shape.label = name.text;
            finish(next);
            return shape;
        }
    }
    // Otherwise a label ends at the first unquoted ":" (MACRO-80's "::" too).
    const std::size_t start = SkipBlanks(code, 0);
    const Word* const atStart = start == 0 && !code.empty() && !IsBlank(code[0]) ? &name : nullptr;
    if (colon >= code.size() || colon < start) {
        finish(start, atStart);
        return shape;
    }
    std::size_t after = colon + 1;
    if (after < code.size() && code[after] == ':') ++after;
    if ((atStart ? *atStart : ReadStatementWord(code, start)).text.size() == colon - start)
        shape.label = code.substr(start, colon - start);
    after = SkipBlanks(code, after);
    // Another name right before a colon is a second label.
    const Word operation = ReadStatementWord(code, after);
    const std::size_t next = operation.text.size();
    if (next != 0 && after + next < code.size() && code[after + next] == ':' && !shape.label.empty())
        shape.nextLabel = after;
    finish(after, &operation);
    return shape;
}

// ---------------------------------------------------------------------------------
// The survey

const SourceSurvey::Renaming* SourceSurvey::RenamingOf(std::string_view name) const {
    const Renaming* const* renaming = renamingKeys_.Find(KeyOf(name));  // no reserved word is longer than a key
    return renaming ? *renaming : nullptr;
}

bool SourceSurvey::MayBeNewName(std::string_view name) const {
    for (std::size_t end = name.size(); end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9'; --end)
        if (renamingKeys_.Contains(KeyOf(name.substr(0, end - 1)))) return true;
    return false;
}

bool SourceSurvey::DropsDollars(std::string_view name) const {
    if (dollarNames_.empty() || !HoldsInnerDollar(name)) return false;
    AssignUpper(upper_, name);
    return dollarNames_.count(upper_) != 0;
}

void SourceSurvey::Define(std::string_view name, int line, bool symbol) {
    const Word word = ReadWord(name, 0);
    if (word.text.size() != name.size()) return;
    AssignUpper(upper_, name);
    if (symbol && Builtin8080Set().ValueOfName(name)) definedValueNames_.insert(upper_);
    Scope scope;
    if (word.classes & kZ80Reserved)
        scope = Scope::Everywhere;
    else if (symbol && Z80AssemblersReserveWord(name))
        scope = Scope::LabelsAndValues;
    else if (!symbol && zilog_ && BuiltinZ80Set().IsReservedName(name))
        scope = Scope::MacroParameter;
    else
        return;
    const auto [renaming, added] = renamings_.try_emplace(upper_);
    if (!added) return;
    renaming->second.line = line;
    renaming->second.scope = scope;
}

void SourceSurvey::ChooseDollarNames(std::map<std::string, int>& spellings, const std::unordered_set<std::string>& used,
                                     const std::unordered_set<std::string>& defined) {
    // The spellings with "$" of each name, by the name without it.
    std::map<std::string, std::vector<std::string>> names;
    std::string plain;
    for (const auto& [spelling, line] : spellings) {
        AssignWithoutDollars(plain, spelling);
        names[plain].push_back(spelling);
    }
    for (auto& [name, written] : names) {
        const bool plainUsed = used.count(name) != 0;
        std::size_t definitions = defined.count(name);
        for (const std::string& spelling : written) definitions += defined.count(spelling);
        // Two spellings that the file defines each are two names to the assembler it
        // was written for; a name that is a word of the assemblers would change meaning.
        const std::string_view plainName = name;
        const bool keep = definitions > 1 || WordClassesOf(plainName) != 0 ||
                          Builtin8080Set().ValueOfName(plainName) || Z80AssemblersReserveWord(plainName) ||
                          (!zilog_ && written.size() + (plainUsed ? 1 : 0) < 2);
        for (const std::string& spelling : written) {
            if (keep) {
                if (zilog_) keptDollarNames_.emplace(spelling, spellings[spelling]);
                spellings.erase(spelling);
            } else if (macros_.count(spelling) != 0) {
                macros_.insert(name);
            }
        }
    }
}

void SourceSurvey::Read(const LineList& source, int firstLine) {
    StatementReader reader(*this);
    std::vector<std::string_view> statements;
    std::string bytes, upper;
    std::u16string wide;
    std::vector<std::string> parameters;
    const int count = source.Count();

    // One pass, in the order an assembler reads: a macro is defined before its calls,
    // and "!" counts in comments from the first "!" between statements on.
    for (int at = 0; at < count; ++at) {
        const int index = firstLine + at;
        const std::string_view line = LineBytes(source, at, source.IsNarrow(), wide, bytes);
        if (secondPass_) {
            ReadUses(line, reader, statements);
            continue;
        }
        if (IsStarComment(line) || IsControlLine(line)) continue;
        if (MayHoldDollarName(line)) {
            const std::string_view code = CodeOf(line, ScanLine(line));
            ForEachWord(code, [&](std::size_t start, std::size_t length, bool number) {
                if (!HoldsInnerDollar(code.substr(start, length))) return;
                dollarNumbers_ = dollarNumbers_ || number;
                if (number) return;
                AssignUpper(upper, code.substr(start, length));
                dollarNames_.try_emplace(upper, index);
            });
        }
        if (!MayDefineOrOpen(line)) continue;
        const LineScan scan = ScanLine(line);
        reader.SplitStatements(line, scan, statements);
        for (std::size_t k = 0; k < statements.size(); ++k) {
            std::string_view statement = statements[k];
            if (k > 0 && reader.StartsStatement(statement)) bangs_ = true;
            LineScan pieceScan = statements.size() == 1 ? scan : ScanLine(statement);
            StatementShape shape = reader.Shape(CodeOf(statement, pieceScan), pieceScan.colon);
            for (; shape.nextLabel != npos; shape = reader.Shape(CodeOf(statement, pieceScan), pieceScan.colon)) {
                Define(shape.label, index);
                statement = statement.substr(shape.nextLabel);
                pieceScan = ScanLine(statement);
            }
            if (!shape.label.empty()) Define(shape.label, index);
            if (shape.second.classes & kDefiningWord) Define(shape.first.text, index);
            if (!OpensBlock(shape, &parameters)) continue;
            for (const std::string& parameter : parameters) Define(parameter, index, false);
            const bool byLabel = shape.first.Is("MACRO") && !shape.label.empty();
            if (!byLabel && !shape.second.Is("MACRO")) continue;
            AssignUpper(upper, byLabel ? shape.label : shape.first.text);
            macros_.insert(upper);
        }
    }
}

// Each new name must be free in the file: the old name and the first number that
// makes a name no line uses. A name without its "$" may be one the file defines.
void SourceSurvey::ReadUses(std::string_view line, StatementReader& reader,
                            std::vector<std::string_view>& statements) {
    const LineScan scan = ScanLine(line);
    reader.SplitStatements(line, scan, statements);
    for (std::string_view statement : statements) {
        const LineScan pieceScan = statements.size() == 1 ? scan : ScanLine(statement);
        const std::string_view code = CodeOf(statement, pieceScan);
        // Only a name that a new one could be stands in its way: a renamed name with a
        // number after it, or a name holding "$" written without it. Only a statement
        // that names one of those or a name holding "$" may define a name that counts.
        bool dollarNameMet = false;
        ForEachName(code, [&](std::size_t start, std::size_t length) {
            const std::string_view name = code.substr(start, length);
            const bool mayBePlain = (plainDollarLengths_ >> std::min<std::size_t>(length, 63) & 1) != 0;
            const bool dollar = HoldsInnerDollar(name);
            const bool newName = MayBeNewName(name);
            if (!mayBePlain && !dollar && !newName) return;
            AssignUpper(upper_, name);
            const bool plain = mayBePlain && plainDollarNames_.count(upper_) != 0;
            if (plain || newName) used_.insert(upper_);
            dollarNameMet = dollarNameMet || plain || (dollar && dollarNames_.count(upper_) != 0);
        });
        if (!dollarNameMet) continue;
        const StatementShape shape = reader.Shape(code, pieceScan.colon);
        const std::string_view name = !shape.label.empty()                     ? shape.label
                                      : (shape.second.classes & kDefiningWord) ? shape.first.text
                                                                               : "";
        if (name.empty()) continue;
        AssignUpper(upper_, name);
        defined_.insert(upper_);
    }
}

bool SourceSurvey::EndPass() {
    if (!secondPass_) {
        // A macro keeps its name where it is called: one named like an instruction is not
        // renamed where it is a label alone.
        std::erase_if(renamings_, [this](const auto& renaming) {
            return renaming.second.scope == Scope::LabelsAndValues && macros_.count(renaming.first) != 0;
        });
        secondPass_ = !renamings_.empty() || !dollarNames_.empty();
        for (const auto& [name, renaming] : renamings_) renamingKeys_[KeyOf(name)] = &renaming;
        std::string plain;
        for (const auto& [spelling, line] : dollarNames_) {
            AssignWithoutDollars(plain, spelling);
            plainDollarNames_.insert(plain);
            plainDollarLengths_ |= std::uint64_t(1) << std::min<std::size_t>(plain.size(), 63);
        }
        return secondPass_;
    }
    secondPass_ = false;
    ChooseDollarNames(dollarNames_, used_, defined_);
    std::string upper;
    for (const auto& [spelling, line] : dollarNames_) {
        AssignWithoutDollars(upper, spelling);
        used_.insert(upper);
    }
    for (auto& [name, renaming] : renamings_) {
        renamesInPlace_ = renamesInPlace_ || renaming.scope == Scope::LabelsAndValues;
        for (int number = 1;; ++number) {
            const std::string candidate = name + std::to_string(number);
            if (used_.count(candidate) != 0 || IsZ80ReservedName(candidate)) continue;
            renaming.suffix = candidate.substr(name.size());
            used_.insert(candidate);
            if (macros_.count(name) != 0) macros_.insert(candidate);
            break;
        }
    }
    used_.clear();
    defined_.clear();
    plainDollarNames_.clear();
    plainDollarLengths_ = 0;
    return false;
}

// ---------------------------------------------------------------------------------
// Translating

ExtendedTranslation::ExtendedTranslation(LineTranslator& translator, const TranslationOptions& options, NoteSink note,
                                         ProblemSink problem)
    : translator_(translator), options_(options), note_(std::move(note)), problem_(std::move(problem)) {}

bool ExtendedTranslation::IsOwnSymbol(std::string_view upperName) const {
    return survey_.DefinesValueName(upperName) || IsParameter(upperName);
}

void ExtendedTranslation::Start(SourceSurvey survey) {
    survey_ = std::move(survey);
    aliases_.Clear();
    notedRegisters_.clear();
    splitNoted_ = labelsSplitNoted_ = false;
    macroParameters_.clear();
    macroUses_.clear();
    definedMacro_ = nullptr;
    renameNotes_.clear();
    // The names are ASCII, whichever way the lines are encoded.
    const auto noteAt = [this](int line, const std::string& text) { renameNotes_.emplace_back(line, Wide(text)); };
    // What the note of a renamed name says before and after its new name, by its scope.
    constexpr std::pair<std::string_view, std::string_view> kRenamed[] = {
        {"' is reserved in Z80 assemblers; renamed to '", "' throughout"},
        {"' is reserved in Z80 assemblers; renamed to '", "' where it is a label or a value"},
        {"' is a register or condition in Z80 assemblers; as a macro parameter renamed to '", "' inside its macros"}};
    for (const auto& [name, renaming] : survey_.Renamings()) {
        const auto& [before, after] = kRenamed[static_cast<int>(renaming.scope)];
        noteAt(renaming.line, "'" + name + std::string(before) + name + renaming.suffix + std::string(after));
    }
    std::string plain;
    for (const auto& [spelling, line] : survey_.DollarNames()) {
        AssignWithoutDollars(plain, spelling);
        noteAt(line, "'" + spelling + "' is written '" + plain +
                         "' throughout, the name Digital Research's assemblers read: they ignore a '$' inside a name");
    }
    for (const auto& [spelling, line] : survey_.KeptDollarNames())
        noteAt(line, "'" + spelling +
                         "' keeps its '$', since without it the name would be another one; Zilog assemblers may "
                         "read it otherwise: check it, or rename it by hand");
    std::sort(renameNotes_.begin(), renameNotes_.end());
    nextRenameNote_ = 0;
}

std::u16string ExtendedTranslation::Wide(std::string_view bytes) const {
    std::u16string wide;
    FromLineBytes(bytes, utf8_, wide);
    return wide;
}

void ExtendedTranslation::StartLine(int index, std::string_view line, bool utf8) {
    utf8_ = utf8;
    for (; nextRenameNote_ < renameNotes_.size() && renameNotes_[nextRenameNote_].first <= index; ++nextRenameNote_)
        note_(renameNotes_[nextRenameNote_].second);
    line_ = line;
    scan_ = ScanLine(line);
    next_ = count_ = bangPieces_ = 0;
    const bool secondLabel = scan_.colon != npos && MayHoldSecondLabel(line, scan_.colon);
    single_ = !secondLabel && !reader_.MaySplit(line, scan_);
    if (single_) return;
    reader_.SplitStatements(line, scan_, statements_, &fromComment_);
    ownLabel_.assign(statements_.size(), false);
    separated_ = statements_.size();
    if (secondLabel) SplitLabels();
    single_ = statements_.size() == 1;
    indent_.assign(1, '\t');
}

bool ExtendedTranslation::NextOfSeveral(ExtendedStatement& statement) {
    while (next_ < statements_.size()) {
        const std::size_t k = next_++;
        std::string_view text = TrimEnd(statements_[k]);
        if (k > 0 && !ownLabel_[k]) {
            text = TrimStart(text);
            if (text.empty()) continue;
            statement_.assign(indent_).append(text);
            text = statement_;
        } else if (TrimStart(text).empty()) {
            continue;
        }
        statementIndex_ = count_++;
        statementText_ = Trim(statements_[k]);
        if (fromComment_[k]) note_(u"'!' in the comment starts a statement: " + Wide(statementText_));
        if (!ownLabel_[k]) ++bangPieces_;
        const LineScan statementScan = ScanLine(text);
        TranslateStatement(text, statementScan, result_, statement);
        if (k == 0 || ownLabel_[k]) IndentLikeOperation(text, statementScan, result_);
        statement.text = result_;
        return true;
    }
    if (next_++ > statements_.size()) return false;
    statementIndex_ = 0;
    statementText_ = {};
    statement.text = {};
    if (count_ == 0) return true;  // a line of blank statements: one empty line
    if (statements_.size() > separated_ && !labelsSplitNoted_) {
        labelsSplitNoted_ = true;
        note_(
            u"the labels of a line are written on lines of their own; from here on, line numbers of the "
            u"translation run ahead of the source's");
    }
    if (bangPieces_ > 1 && !splitNoted_) {
        splitNoted_ = true;
        note_(
            u"statements separated by '!' are written on lines of their own; from here on, line numbers of the "
            "translation run ahead of the source's");
    }
    return false;
}

void ExtendedTranslation::SplitLabels() {
    for (std::size_t k = 0; k < statements_.size(); ++k) {
        const std::string_view statement = statements_[k];
        const LineScan scan = ScanLine(statement);
        if (scan.colon == npos) continue;
        const StatementShape shape = reader_.Shape(CodeOf(statement, scan), scan.colon);
        if (shape.nextLabel == npos) continue;
        statements_[k] = statement.substr(0, shape.nextLabel);
        statements_.insert(statements_.begin() + static_cast<std::ptrdiff_t>(k) + 1, statement.substr(shape.nextLabel));
        fromComment_.insert(fromComment_.begin() + static_cast<std::ptrdiff_t>(k) + 1, false);
        ownLabel_.insert(ownLabel_.begin() + static_cast<std::ptrdiff_t>(k) + 1, true);
    }
}

// The statements after a line's first begin where its operation does in the
// translation, so that an indented loop stays indented; one TAB at least, so that no
// operation stands in column 1, where a label goes.
void ExtendedTranslation::IndentLikeOperation(std::string_view first, const LineScan& scan,
                                              std::string_view translation) {
    const std::string_view code = CodeOf(first, scan);
    std::size_t at = SkipBlanks(translation, 0);
    // A label, however the translation writes it, ends at its colons or blanks.
    if (reader_.Shape(code, scan.colon).labelPartLength > SkipBlanks(code, 0)) {
        while (at < translation.size() && !IsBlank(translation[at]) && translation[at] != ':') ++at;
        while (at < translation.size() && translation[at] == ':') ++at;
        at = SkipBlanks(translation, at);
    }
    if (at == translation.size()) return;  // a label alone: no operation to align with
    std::size_t column = 0;
    // Counted in characters: in UTF-8 a byte that continues one counts for none.
    for (std::size_t i = 0; i < at; ++i)
        column = translation[i] == '\t' ? column + 8 - column % 8
                                        : column + (utf8_ ? Utf16Length(translation.substr(i, 1)) : 1);
    if (column == 0) return;
    indent_.assign(column / 8, '\t').append(column % 8, ' ');
}

void ExtendedTranslation::TranslateStatement(std::string_view text, LineScan scan, std::string& result,
                                             ExtendedStatement& translation) {
    if (TrimEnd(text).empty()) {
        result.clear();
        return;
    }
    const bool zilog = options_.Target == TargetAssembler::Zilog;
    // "*EJECT", the one directive spelled so, is copied like the "*" comments; Zilog
    // assemblers read neither, so for them the line becomes a ";" comment.
    if (IsStarComment(text) || IsControlLine(text)) {
        result.assign(zilog ? ";" : "").append(text);
        return;
    }
    // TASM's preprocessor lines (#define, #include, #if, ...) are read by TASM alone,
    // which assembles Z80 code as well; its symbols are renamed there too.
    const std::string_view start = TrimStart(text);
    if (start.front() == '#' && NameLengthAt(start, 1) > 0) {
        result.assign(Rename(text, scan));
        return;
    }
    if (start.front() == ';') {
        result.assign(text);
        return;
    }
    // The operand of a title, message or file-name directive is text: copied as written,
    // its label alone renamed.
    StatementShape shape = reader_.Shape(CodeOf(text, scan), scan.colon);
    if (shape.first.classes & kTakesFreeText) {
        const std::string_view labelPart = text.substr(0, shape.labelPartLength);
        std::string line(Rename(labelPart, ScanLine(labelPart)));
        line.append(text.substr(shape.labelPartLength));
        result.assign(line);
        if (zilog) {
            const LineScan lineScan = ScanLine(line);
            WriteZilogLabel(reader_.Shape(CodeOf(line, lineScan), lineScan.colon), line, result);
        }
        IndentColumnOne(shape, result);
        return;
    }
    // The parameter list of a macro block is renamed with the block's parameters.
    std::size_t parametersFrom = npos;
    if (const Word* opener = zilog ? OpensBlock(shape) : nullptr)
        parametersFrom = static_cast<std::size_t>(opener->text.data() - text.data()) + opener->text.size();
    std::string_view statement = text;
    // Each rewrite of the statement's text is read anew.
    const auto reshape = [&](std::string_view rewritten) -> const StatementShape& {
        statement = rewritten;
        scan = ScanLine(statement);
        shape = reader_.Shape(CodeOf(statement, scan), scan.colon);
        return shape;
    };
    if (const std::string_view renamed = survey_.HasRenamings() ? Rename(text, scan, parametersFrom) : text;
        renamed.data() != text.data())
        reshape(renamed);
    if (const std::string_view placed = survey_.RenamesInPlace() ? RenameLabelsAndValues(statement, shape) : statement;
        placed.data() != statement.data())
        reshape(placed);
    if (definedMacro_ && InMacroBody()) CountParameterUses(CodeOf(statement, scan));
    if (shape.rest.empty()) {
        result.assign(statement);
        if (zilog) WriteZilogLabel(shape, statement, result);
        return;
    }
    if ((shape.first.classes | shape.second.classes) & kDefiningWord) FollowDefinition(shape);
    // Register and instruction names in values become numbers, and operands where a
    // register belongs become registers; the check of the translation is given the
    // statement as written, whose names it evaluates itself.
    const std::string_view written8080 = statement;
    Operands operands = SplitOperands(shape);
    if (!LabelTranslatable(shape) || !WriteNumbers(statement, shape, operands)) {
        result.assign(statement);
        return;
    }
    if (!valued_.empty()) operands = SplitOperands(reshape(valued_));
    if (!WriteRegisters(statement, shape, operands)) {
        result.assign(written8080);
        return;
    }
    if (!registered_.empty()) reshape(registered_);
    // Zilog-syntax assemblers group some operators otherwise than 8080 ones: the line
    // translator writes an instruction's value for them, a directive's are written here.
    if (const std::string_view values = zilog ? ValuesOf(shape) : std::string_view();
        !values.empty() && !(shape.first.classes & kMnemonic8080)) {
        if (const auto problem = translator_.WriteDirectiveValues(statement, values, zilogValues_); !problem.empty()) {
            problem_(problem);
            result.assign(written8080);
            return;
        }
        if (zilogValues_ != statement) reshape(zilogValues_);
    }
    const std::size_t restAt = static_cast<std::size_t>(shape.rest.data() - statement.data());
    const Word& first = shape.first;
    const Word& second = shape.second;

    // MACRO-80 needs ".Z80" to read Z80 mnemonics; Zilog assemblers know no such
    // directive, and the line stays as a comment.
    if (first.Is(".8080")) {
        if (zilog)
            result.assign(";").append(statement);
        else
            result.assign(statement).replace(restAt, first.text.size(), ".Z80");
        return;
    }
    // SET is a Z80 instruction; Z80 assemblers take DEFL for a name that may be set again.
    if (first.Is("SET") || second.Is("SET")) {
        const Word& set = first.Is("SET") ? first : second;
        const std::size_t at = static_cast<std::size_t>(set.text.data() - statement.data());
        result.assign(statement).replace(at, set.text.size(), set.text[0] == 's' ? "defl" : "DEFL");
        if (zilog) WriteZilogName(shape, statement, result);
        IndentColumnOne(shape, result);
        return;
    }
    if ((first.classes & kDialectDirective) || (second.classes & kDefiningWord) || survey_.IsMacroName(first.text)) {
        if (!WriteRegisterArguments(statement, shape, result)) {
            result.assign(written8080);
            return;
        }
        if (zilog) {
            if ((first.classes | second.classes) & kDefiningWord)
                WriteZilogName(shape, statement, result);
            else
                WriteZilogLabel(shape, statement, result);
        }
        IndentColumnOne(shape, result);
        TrackMacroBlocks(shape);
        return;
    }
    if (InMacroBody()) {
        const std::string_view opcode = shape.rest.substr(0, shape.rest.find_first_of("\t "));
        if (opcode.find('&') != npos || IsParameter(first.text)) {
            translator_.ReportInvalidOpcode(opcode);
            note_(u"the opcode is built from macro parameters and cannot be translated; translate this line by hand");
            result.assign(statement);
            return;
        }
    }
    const LineResult translated = translator_.TranslateStatement(statement, utf8_, shape.labelPartLength, scan, result);
    if (!translated.problem.empty()) problem_(translated.problem);
    if (!translated.translated) {
        // Kept and reported: as written, without the numbers put in for its names.
        if (translated.kept) result.assign(written8080);
        if (InMacroBody() && MentionsParameter(shape.rest))
            note_(u"an operand of this line is a macro parameter that no listing row names; translate it by hand");
        return;
    }
    if (definedMacro_)
        for (auto& [parameter, place] : parameterPlaces_) (*definedMacro_)[parameter].registerPlaces.push_back(place);
    const std::size_t labelPart = zilog ? WriteZilogLabel(shape, statement, result) : shape.labelPartLength;
    const std::size_t unindented = result.size();
    IndentColumnOne(shape, result);
    // The check reads the translation from after its label, without the TAB put in front.
    if (!translated.rewritten) return;
    translation.rewritten = true;
    translation.checkable = !InMacroBody() || !MentionsParameter(shape.rest);
    translation.source = written8080.substr(shape.labelPartLength);
    translation.translation = std::string_view(result).substr(labelPart + result.size() - unindented);
}

void ExtendedTranslation::IndentColumnOne(const StatementShape& shape, std::string& result) const {
    if (options_.Target != TargetAssembler::Zilog || !shape.label.empty() || shape.labelPartLength != 0 ||
        result.empty() || IsBlank(result.front()))
        return;
    result.insert(0, 1, '\t');
}

void ExtendedTranslation::FollowDefinition(const StatementShape& shape) {
    // "NAME EQU 5", or a label in front of the defining word ("NAME: EQU 5", or NAME in
    // column 1); SET without a name in front is the Z80's instruction, MACRO defines no
    // value.
    const bool behindName = (shape.second.classes & kDefiningWord) && !shape.second.Is("MACRO");
    const bool behindLabel =
        !behindName && (shape.first.classes & kDefiningWord) && !shape.first.Is("MACRO") && !shape.label.empty();
    if (!behindName && !behindLabel) return;
    const Word& defining = behindName ? shape.second : shape.first;
    const std::size_t after = static_cast<std::size_t>(defining.text.data() - shape.rest.data()) + defining.text.size();
    aliases_.Define(behindName ? shape.first.text : shape.label, defining, shape.rest.substr(after), !InMacroBody(),
                    utf8_);
}

ExtendedTranslation::Operands ExtendedTranslation::SplitOperands(const StatementShape& shape) const {
    Operands operands;
    if (!(shape.first.classes & kMnemonic8080)) return operands;
    const InstructionSet::OperandPlaces places = PlacesOf(shape.first);
    const auto takes = static_cast<std::size_t>(std::bit_width(places.registers | places.values));
    for (std::size_t from = shape.first.text.size(), k = 0;; ++k) {
        const std::size_t comma = FindUnquoted(shape.rest, ',', from);
        if (k == takes || k == operands.size()) return {};
        operands[k] = shape.rest.substr(from, (comma == npos ? shape.rest.size() : comma) - from);
        if (comma == npos) return operands;
        from = comma + 1;
    }
}

bool ExtendedTranslation::WriteRegisters(std::string_view statement, const StatementShape& shape,
                                         const Operands& operands) {
    registered_.clear();
    parameterPlaces_.clear();
    const Word& mnemonic = shape.first;
    // A macro named like a mnemonic takes arguments, which its body reads.
    if (!(mnemonic.classes & kMnemonic8080) || survey_.IsMacroName(mnemonic.text)) return true;
    const unsigned registers = PlacesOf(mnemonic).registers;
    if (registers == 0) return true;
    const InstructionSet& set = Builtin8080Set();
    std::size_t copied = 0;
    for (std::size_t k = 0; k < operands.size(); ++k) {
        if (!(registers >> k & 1) || !operands[k].data()) continue;
        const std::string_view operand = Trim(operands[k]);
        const std::size_t at = static_cast<std::size_t>(operand.data() - statement.data());
        // An operand glued to its mnemonic ("ADD-UR") is no operand to the line
        // translator, which reports the line; a register written there would make a word.
        if (InMacroBody() && MentionsParameter(operand)) {
            if (definedMacro_ && operand.find('&') == npos) {
                std::string upper;
                AssignUpper(upper, operand);
                const std::vector<std::string>& parameters = macroParameters_.front();
                const auto parameter = std::find(parameters.begin(), parameters.end(), upper);
                AssignUpper(upper, mnemonic.text);
                if (parameter != parameters.end())
                    parameterPlaces_.emplace_back(parameter - parameters.begin(), std::pair(upper, k));
            }
            continue;
        }
        if (operand.empty() || operand.data() == shape.rest.data() + mnemonic.text.size() ||
            IsRegisterWord(set, operand) || MentionsZ80Register(operand))
            continue;
        const std::optional<int> value = aliases_.ValueOf(operand, utf8_);
        const std::string_view word = value ? set.RegisterWordOf(mnemonic.text, k, *value) : std::string_view();
        if (word.empty()) {
            problem_(RegisterOperandProblem(Wide(operand), value, Wide(mnemonic.text)));
            registered_.clear();
            return false;
        }
        registered_.append(statement.substr(copied, at - copied)).append(word.begin(), word.end());
        copied = at + operand.size();
        std::string upper;
        AssignUpper(upper, operand);
        if (notedRegisters_.emplace(upper, word).second) note_(RegisterOperandNote(Wide(operand), word));
    }
    if (copied == 0) return true;
    registered_.append(statement.substr(copied));
    return true;
}

void ExtendedTranslation::CountParameterUses(std::string_view code) {
    const std::vector<std::string>& parameters = macroParameters_.front();
    std::string upper;
    ForEachName(code, [&](std::size_t start, std::size_t length) {
        AssignUpper(upper, code.substr(start, length));
        const auto parameter = std::find(parameters.begin(), parameters.end(), upper);
        if (parameter != parameters.end()) ++(*definedMacro_)[parameter - parameters.begin()].count;
    });
}

bool ExtendedTranslation::WriteRegisterArguments(std::string_view statement, const StatementShape& shape,
                                                 std::string& result) {
    result.assign(statement);
    if (macroUses_.empty() || shape.second.Is("MACRO")) return true;
    std::string upper;
    AssignUpper(upper, shape.first.text);
    const auto macro = macroUses_.find(upper);
    if (macro == macroUses_.end()) return true;
    const std::vector<ParameterUses>& uses = macro->second;
    const InstructionSet& set = Builtin8080Set();
    const std::size_t restAt = static_cast<std::size_t>(shape.rest.data() - statement.data());
    const std::string_view code = statement.substr(0, restAt + shape.rest.size());
    std::string written;
    std::size_t copied = 0;
    std::size_t from = restAt + shape.first.text.size();
    for (std::size_t k = 0; k < uses.size() && from <= code.size(); ++k) {
        const std::size_t end = ArgumentEnd(code, from);
        const std::string_view argument = Trim(code.substr(from, end - from));
        from = end + 1;
        const ParameterUses& use = uses[k];
        // A register word passes as it is written; an argument inside another macro is
        // that macro's to pass on.
        if (use.registerPlaces.empty() || argument.empty() || IsRegisterWord(set, argument) ||
            (InMacroBody() && MentionsParameter(argument)))
            continue;
        // The register its value names must be the same in every place the parameter
        // takes, one the Z80 reads alike, and the parameter used nowhere else.
        std::string_view word;
        const std::optional<int> value = aliases_.ValueOf(argument, utf8_);
        bool writable = value && use.count == use.registerPlaces.size();
        for (const auto& [mnemonic, operand] : use.registerPlaces) {
            if (!writable) break;
            const std::string_view named = set.RegisterWordOf(std::string_view(mnemonic), operand, *value);
            writable = IsSharedRegisterWord(named) && (word.empty() || named == word);
            word = named;
        }
        if (!writable) {
            problem_(RegisterArgumentProblem(Wide(argument), Wide(use.name), Wide(shape.first.text)));
            return false;
        }
        // A call is copied as written: the register goes in the argument's letter case.
        const bool lower = argument.front() >= 'a' && argument.front() <= 'z';
        const char letter = static_cast<char>(lower ? LowerAscii(word[0]) : UpperAscii(word[0]));
        const std::size_t at = static_cast<std::size_t>(argument.data() - statement.data());
        written.append(statement.substr(copied, at - copied)).push_back(letter);
        copied = at + argument.size();
        AssignUpper(upper, argument);
        if (notedRegisters_.emplace(upper, word).second) note_(RegisterOperandNote(Wide(argument), word));
    }
    if (copied == 0) return true;
    result.assign(written).append(statement.substr(copied));
    return true;
}

bool ExtendedTranslation::LabelTranslatable(const StatementShape& shape) {
    if (shape.label.empty()) return true;
    const auto named = Builtin8080Set().ValueOfName(shape.label);
    if (!named) return true;
    const ValueName found{0, shape.label.size(),
                          named->isRegister ? ValueNameKind::Register : ValueNameKind::Instruction, named->value};
    if (!Z80AssemblersReserve(shape.label, found.kind)) return true;
    problem_(UnrenamedNameProblem(Wide(shape.label), found));
    return false;
}

void ExtendedTranslation::LookUpPlaces(const Word& mnemonic) const {
    std::optional<InstructionSet::OperandPlaces> unkeyed;
    std::optional<InstructionSet::OperandPlaces>& places = mnemonic.key == 0 ? unkeyed : places_[mnemonic.key];
    if (!places) places = Builtin8080Set().PlacesOf(mnemonic.text);
    lastPlaces_ = {mnemonic.key, *places};
}

std::string_view ExtendedTranslation::ValuesOf(const StatementShape& shape) const {
    // EQU, SET and their kin define the name before them; without one it is no such
    // directive (SET 1,B is the Z80's instruction).
    if (survey_.IsMacroName(shape.first.text) || ((shape.first.classes & kDefiningWord) && shape.label.empty()))
        return {};
    if (shape.first.classes & kMnemonic8080)  // registers only (MOV A,B) hold no value
        return PlacesOf(shape.first).values == 0 ? std::string_view() : shape.rest;
    if (shape.first.classes & kTakesValues) return shape.rest;
    if ((shape.second.classes & kDefiningWord) && !shape.second.Is("MACRO"))
        return shape.rest.substr(static_cast<std::size_t>(shape.second.text.data() - shape.rest.data()));
    return {};
}

std::string_view ExtendedTranslation::RenameLabelsAndValues(std::string_view statement, const StatementShape& shape) {
    placed_.clear();
    std::size_t copied = 0;
    // Names at `at` of the statement: the suffix goes after each that is renamed so.
    auto rename = [&](std::string_view name, std::size_t at) {
        const SourceSurvey::Renaming* renaming = survey_.RenamingOf(name);
        if (!renaming || renaming->scope != SourceSurvey::Scope::LabelsAndValues || IsParameter(name)) return;
        placed_.append(statement.substr(copied, at + name.size() - copied)).append(renaming->suffix);
        copied = at + name.size();
    };
    const std::string_view labels = statement.substr(0, shape.labelPartLength);
    ForEachName(labels, [&](std::size_t start, std::size_t length) { rename(labels.substr(start, length), start); });
    const std::string_view operation = ValuesOf(shape);
    const std::size_t at = static_cast<std::size_t>(operation.data() - statement.data());
    ForEachValue(operation, [&](std::size_t from, std::size_t to) {
        const std::string_view value = operation.substr(from, to - from);
        ForEachTermName(value, [&](std::size_t start, std::size_t length) {
            rename(value.substr(start, length), at + from + start);
        });
    });
    if (copied == 0) return statement;
    placed_.append(statement.substr(copied));
    return placed_;
}

bool ExtendedTranslation::WriteNumbers(std::string_view statement, const StatementShape& shape,
                                       const Operands& operands) {
    valued_.clear();
    const std::string_view operation = ValuesOf(shape);
    if (operation.empty()) return true;

    const std::size_t at = static_cast<std::size_t>(operation.data() - statement.data());
    std::string written, upper;
    std::size_t copied = 0;
    bool translatable = true;
    const auto write = [&](const ValueName& found) {
        const std::string_view name = operation.substr(found.start, found.length);
        AssignUpper(upper, name);
        if (!translatable || IsParameter(upper)) return;
        if (found.kind != ValueNameKind::Z80Word && survey_.DefinesValueName(upper)) {
            if (!Z80AssemblersReserve(name, found.kind)) return;  // a symbol of the file
        } else if (found.kind != ValueNameKind::Z80Word) {
            const bool lower = name.front() >= 'a' && name.front() <= 'z';
            const std::string number = NarrowName(WriteValue(found.value, lower));
            valued_.append(statement.substr(copied, at + found.start - copied)).append(number);
            copied = at + found.start + found.length;
            written.append(written.empty() ? "" : ", ").append(upper).append(" = ").append(number);
            return;
        }
        translatable = false;
        problem_(UnrenamedNameProblem(Wide(name), found));
    };
    // An instruction's value operands are known from its places.
    const unsigned values = shape.first.classes & kMnemonic8080 ? PlacesOf(shape.first).values : 0;
    if (values == 0) ForEachValueName(operation, write);
    for (std::size_t k = 0; k < operands.size(); ++k) {
        if (!operands[k].data() || !(values >> k & 1)) continue;
        const auto from = static_cast<std::size_t>(operands[k].data() - operation.data());
        value_names::InValue(operation, from, from + operands[k].size(), write);
    }
    if (!translatable) {
        valued_.clear();
        return false;
    }
    if (copied == 0) return true;
    valued_.append(statement.substr(copied));
    note_(NumbersNote(Wide(written)));
    return true;
}

// Zilog assemblers want a label with one colon: "NAME::" (MACRO-80's public label)
// and a label written without colon both become "NAME:".
std::size_t ExtendedTranslation::WriteZilogLabel(const StatementShape& shape, std::string_view statement,
                                                 std::string& result) const {
    const std::size_t length = shape.labelPartLength;
    if (shape.label.empty()) return length;
    const std::size_t nameEnd = static_cast<std::size_t>(shape.label.data() - statement.data()) + shape.label.size();
    std::size_t colonsEnd = nameEnd;
    while (colonsEnd < length && statement[colonsEnd] == ':') ++colonsEnd;
    if (colonsEnd == nameEnd + 1) return length;
    label_.assign(statement.substr(0, nameEnd)).append(1, ':').append(statement.substr(colonsEnd, length - colonsEnd));
    result.replace(0, length, label_);
    return label_.size();
}

// A name that EQU, DEFL or MACRO defines is no label: Zilog assemblers want it without
// colons ("NAME:: EQU 6" becomes "NAME EQU 6"). `result` begins with the label part of
// `statement` as written.
void ExtendedTranslation::WriteZilogName(const StatementShape& shape, std::string_view statement, std::string& result) {
    if (shape.label.empty()) return;
    const std::size_t nameEnd = static_cast<std::size_t>(shape.label.data() - statement.data()) + shape.label.size();
    std::size_t colonsEnd = nameEnd;
    while (colonsEnd < shape.labelPartLength && statement[colonsEnd] == ':') ++colonsEnd;
    if (colonsEnd == nameEnd) return;
    const bool blankFollows = colonsEnd < statement.size() && IsBlank(statement[colonsEnd]);
    result.replace(nameEnd, colonsEnd - nameEnd, blankFollows ? "" : "\t");
}

std::string_view ExtendedTranslation::Rename(std::string_view text, const LineScan& scan, std::size_t parametersFrom) {
    if (!survey_.HasRenamings()) return text;
    const std::string_view code = text.substr(0, scan.semicolon);
    renamed_.clear();
    std::size_t copied = 0;
    std::string plain, numbers;
    ForEachWord(code, [&](std::size_t start, std::size_t length, bool number) {
        const std::string_view name = code.substr(start, length);
        if (number) {
            if (!DropsNumberDollars(name, plain)) return;
            renamed_.append(text.substr(copied, start - copied)).append(plain);
            copied = start + length;
            numbers.append(numbers.empty() ? "" : ", ").append(name).append(" = ").append(plain);
            return;
        }
        if (survey_.DropsDollars(name)) {
            AssignWithoutDollars(plain, name);
            renamed_.append(text.substr(copied, start - copied)).append(plain);
            copied = start + length;
            return;
        }
        const SourceSurvey::Renaming* renaming = survey_.RenamingOf(name);
        if (!renaming) return;
        using Scope = SourceSurvey::Scope;
        if (renaming->scope == Scope::LabelsAndValues ||
            (renaming->scope == Scope::MacroParameter && start < parametersFrom &&
             !IsParameter(std::string(name) + renaming->suffix)))
            return;
        renamed_.append(text.substr(copied, start + length - copied)).append(renaming->suffix);
        copied = start + length;
    });
    if (copied == 0) return text;
    renamed_.append(text.substr(copied));
    if (!numbers.empty())
        note_(u"a '$' between the digits of a number, which Digital Research's assemblers read as a separator, "
              u"is left out: " +
              Wide(numbers));
    return renamed_;
}

bool ExtendedTranslation::IsParameter(std::string_view word) const {
    if (macroParameters_.empty()) return false;
    std::string upper;
    AssignUpper(upper, word);
    for (const auto& parameters : macroParameters_)
        if (std::find(parameters.begin(), parameters.end(), upper) != parameters.end()) return true;
    return false;
}

bool ExtendedTranslation::MentionsParameter(std::string_view code) const {
    if (code.find('&') != npos) return true;
    bool found = false;
    ForEachName(
        code, [&](std::size_t start, std::size_t length) { found = found || IsParameter(code.substr(start, length)); });
    return found;
}

void ExtendedTranslation::TrackMacroBlocks(const StatementShape& shape) {
    if (shape.first.Is("ENDM")) {
        if (!macroParameters_.empty()) macroParameters_.pop_back();
        if (macroParameters_.empty()) definedMacro_ = nullptr;
        return;
    }
    std::vector<std::string> parameters;
    if (!OpensBlock(shape, &parameters)) return;
    // The uses of a macro's parameters are followed in its body, and the blocks in it
    // count as its body.
    if (macroParameters_.empty() && (shape.first.Is("MACRO") || shape.second.Is("MACRO"))) {
        std::string name;
        AssignUpper(name, shape.first.Is("MACRO") ? shape.label : shape.first.text);
        definedMacro_ = &macroUses_[name];
        definedMacro_->assign(parameters.size(), ParameterUses{});
        for (std::size_t k = 0; k < parameters.size(); ++k) (*definedMacro_)[k].name = parameters[k];
    }
    macroParameters_.push_back(std::move(parameters));
}

}  // namespace mnemora
