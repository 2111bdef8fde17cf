// Fuzz target: the translation of random sources with random options, in both syntax
// modes, for both targets, verified or not, with nothing of the user's text lost. The
// first two bytes choose the options; the rest is the source file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BuiltinListings.h"
#include "engine/DialectWords.h"
#include "engine/Translator.h"
#include "storage/FileError.h"
#include "storage/TextRules.h"

using namespace mnemora;

namespace {

bool IsQuoteCharacter(char16_t c) { return c == u'\'' || c == u'"'; }

// Whether a quote at `at` opens a constant as an assembler reads one: at the start of an
// operand (after a blank, a comma, an operator or a parenthesis), or as MACRO-80's
// X'41'. A quote within a longer word is part of that word.
bool OpensConstant(std::u16string_view line, std::size_t at) {
    const auto startsOperand = [&](std::size_t i) {
        return i == 0 || line[i - 1] <= u' ' ||
               std::u16string_view(u",(+-*/=<>&|~!:[").find(line[i - 1]) != std::u16string_view::npos;
    };
    if (startsOperand(at)) return true;
    return (line[at - 1] == u'X' || line[at - 1] == u'x') && startsOperand(at - 1);
}

std::u16string Upper(std::u16string_view text) {
    std::u16string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii<char16_t>);
    return upper;
}

// What the translation may replace: the words of instructions, registers and conditions
// of both processors, the directive words extended syntax rewrites, and the operators
// a Z80 mnemonic shares its name with.
bool IsReplaceableWord(std::u16string_view upper) {
    static const std::u16string_view kWords[] = {
        u"A",   u"B",  u"C",   u"D",   u"E",    u"H",    u"L",     u"M",  u"SP", u"PSW",
        u"AND", u"OR", u"XOR", u"SET", u"DEFL", u".Z80", u".8080", u"JP", u"LD", u"NEG",
    };
    return (WordClassesOf(upper) & (kMnemonic8080 | kZ80Reserved)) ||
           std::find(std::begin(kWords), std::end(kWords), upper) != std::end(kWords);
}

// What of a line must reach the translation: its quoted constants (blanks aside), the
// names of its code, and the words of its comment (split at characters up to a space,
// which trimming may drop).
struct LineTokens {
    std::vector<std::u16string> quoted, names, words;
    // Where in `names` each statement's opcode stands: the first name after its labels
    // (the first ends at the first ":"), or its first name (which extended syntax may take
    // for a label). The listing rows replace that word also when it is no mnemonic: a
    // row that begins with it matches ("X" becomes "ex de,hl"), and an unmatched one
    // comes back upper-cased.
    std::vector<std::size_t> opcodes;
    std::vector<std::u16string> opcodeNames;  // what stands there, once settled

    // Each statement's opcode and operand, upper-cased, blanks left out, a TAB between.
    std::vector<std::u16string> keys;

    // Whether a statement abbreviates a row of `listing` that is no placeholder row: its
    // opcode is no 8080 mnemonic but begins a row, or opcode and operand (or the operand
    // up to its comma) begin a longer row. The row then matches by its first characters,
    // and its Z80 text gets the operand in place of one of its characters ("RN" becomes
    // "ret n" by the row RNC, "PUSH P" "PPUSH af" by PUSH PSW), which no token of the
    // source foretells.
    bool AbbreviatesARow(const LineList& listing) const {
        std::u16string row;
        for (const std::u16string& key : keys) {
            const std::u16string opcode = key.substr(0, key.find(u'\t'));
            const std::u16string toComma = key.substr(0, key.find(u',') + 1);
            for (int i = 0; i < listing.Count(); ++i) {
                listing.WholeLine(i, row);
                if (row.starts_with(opcode) && !(WordClassesOf(opcode) & kMnemonic8080)) return true;
                if (row.ends_with(u'$') || row == key) continue;
                if (row.starts_with(key) || (!toComma.empty() && row != toComma && row.starts_with(toComma)))
                    return true;
            }
        }
        return false;
    }

    // Sorted, without the names a translation replaces; the opcodes kept aside.
    void Settle() {
        for (std::size_t at : opcodes) opcodeNames.push_back(names[at]);
        std::erase_if(names, [](const std::u16string& name) { return IsReplaceableWord(Upper(name)); });
        for (auto* list : {&quoted, &names, &words}) std::sort(list->begin(), list->end());
    }
    // Leaves out each opcode that `other` does not hold as it is: one the rows replaced,
    // or (as written or upper-cased) one no row matched.
    void DropOpcodesMissingFrom(const LineTokens& other) {
        for (const std::u16string& opcode : opcodeNames) {
            if (std::binary_search(other.names.begin(), other.names.end(), opcode)) continue;
            const auto at = std::lower_bound(names.begin(), names.end(), opcode);
            if (at != names.end() && *at == opcode) names.erase(at);
        }
    }
    bool operator==(const LineTokens& other) const {
        return quoted == other.quoted && names == other.names && words == other.words;
    }
};

// The tokens of a line, by a scan of this file's own: a ";" outside quotes starts the
// comment. False when a quote on the line is not closed or stands within a word: then
// where the comment begins is a matter of reading. With `upper`, constants and names
// are compared in upper case, as the translation may write operands.
bool Tokens(std::u16string_view line, LineTokens& tokens, bool upper) {
    std::size_t i = 0;
    bool labelEnded = false;
    const std::size_t firstName = tokens.names.size();
    std::size_t opcode = std::u16string::npos;
    std::vector<std::size_t> starts;  // where each name of this line begins
    for (; i < line.size() && line[i] != u';'; ++i) {
        if (line[i] == u':') labelEnded = true;
        if (IsNameCharacter(line[i])) {
            std::size_t end = i;
            while (end < line.size() && IsNameCharacter(line[end])) ++end;
            const std::u16string_view name = line.substr(i, end - i);
            if (name[0] < u'0' || name[0] > u'9') {
                // A name right before a colon is one more label (A1:B1: NOP).
                if (labelEnded && opcode == std::u16string::npos && (end == line.size() || line[end] != u':'))
                    opcode = tokens.names.size();
                tokens.names.emplace_back(upper ? Upper(name) : std::u16string(name));
                starts.push_back(i);
            }
            i = end - 1;
            continue;
        }
        if (!IsQuoteCharacter(line[i])) continue;
        if (!OpensConstant(line, i)) return false;
        const std::size_t close = line.find(line[i], i + 1);
        if (close == std::u16string_view::npos) return false;
        // The layout may turn the blanks of a line into others (a quote in the opcode's
        // place is no constant to the translator); what the blanks stand between stays.
        std::u16string constant;
        for (char16_t c : line.substr(i, close + 1 - i)) {
            if (c <= u' ' && !constant.empty() && constant.back() == u' ') continue;
            constant.push_back(c <= u' ' ? u' ' : c);
        }
        tokens.quoted.push_back(upper ? Upper(constant) : constant);
        i = close;
    }
    for (std::size_t at = i + 1; at < line.size();) {
        while (at < line.size() && line[at] <= u' ') ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] > u' ') ++end;
        if (end > at) tokens.words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    if (!labelEnded && firstName < tokens.names.size()) opcode = firstName;
    if (opcode == std::u16string::npos) return true;
    tokens.opcodes.push_back(opcode);
    // The key from the opcode on; without a label's colon also from the next name, which
    // extended syntax reads as the opcode behind a label.
    const std::u16string_view code = line.substr(0, i);
    for (std::size_t k = opcode; k < tokens.names.size() && k <= opcode + (labelEnded ? 0 : 1); ++k) {
        const std::size_t at = starts[k - firstName];
        std::u16string key;
        for (char16_t c : code.substr(at)) {
            if (c <= u' ' && key.find(u'\t') == std::u16string::npos) key.push_back(u'\t');
            if (c > u' ') key.push_back(UpperAscii(c));
        }
        if (key.ends_with(u'\t')) key.pop_back();
        tokens.keys.push_back(std::move(key));
    }
    return true;
}

// The statements of a line split at each "!" outside quotes, the comment with the last.
// False when a quote is not closed, or when a "!" stands in the comment, where it may
// start a statement or not, as the file's other lines decide.
bool SplitAtBangs(std::u16string_view line, std::vector<std::u16string_view>& statements) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == u';') {
            if (line.find(u'!', i) != std::u16string_view::npos) return false;
            break;
        }
        if (IsQuoteCharacter(line[i])) {
            i = line.find(line[i], i + 1);
            if (i == std::u16string_view::npos) return false;
        } else if (line[i] == u'!') {
            statements.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    statements.push_back(line.substr(start));
    return true;
}

// The renamings the notes report, names upper-cased.
struct Renamings {
    std::map<std::u16string, std::u16string> everywhere;  // each name, with what is appended to it
    std::map<std::u16string, std::size_t> placed;         // renamed in some places only: each new
                                                          // name, with the length of its suffix
    std::set<std::u16string> dollarFree;                  // written without their "$"
};
Renamings ReportedRenamings(const LineList& errors) {
    static constexpr std::u16string_view kLead = u" : '", kRenamed = u"renamed to '", kWritten = u"' is written '";
    Renamings renamings;
    std::u16string entry;
    for (int i = 0; i < errors.Count(); ++i) {
        errors.WholeLine(i, entry);
        const std::size_t lead = entry.find(kLead);
        if (lead == std::u16string::npos) continue;
        const std::size_t open = lead + kLead.size();
        const std::u16string name = entry.substr(open, entry.find(u'\'', open) - open);
        if (entry.find(kWritten) == open + name.size()) {
            renamings.dollarFree.insert(name);
            continue;
        }
        const std::size_t renamed = entry.find(kRenamed);
        if (renamed == std::u16string::npos) continue;
        const std::size_t from = renamed + kRenamed.size();
        const std::u16string newName = entry.substr(from, entry.find(u'\'', from) - from);
        if (entry.ends_with(u"' throughout"))
            renamings.everywhere[name] = newName.substr(name.size());
        else
            renamings.placed[newName] = newName.size() - name.size();
    }
    return renamings;
}

// The names that the notes report written as numbers, upper-cased, by line index.
std::map<int, std::set<std::u16string>> ReportedNumbers(const LineList& errors) {
    static constexpr std::u16string_view kLead = u"---NOTE--- at line ";
    static constexpr std::u16string_view kMiddle = u"are written as those numbers: ";
    std::map<int, std::set<std::u16string>> numbers;
    std::u16string entry;
    for (int i = 0; i < errors.Count(); ++i) {
        errors.WholeLine(i, entry);
        const std::size_t middle = entry.find(kMiddle);
        if (!entry.starts_with(kLead) || middle == std::u16string::npos) continue;
        const int line = std::stoi(ToUtf8(entry.substr(kLead.size())));
        // "B = 0, RET = 0C9H"
        for (std::size_t at = middle + kMiddle.size(); at < entry.size();) {
            const std::size_t equals = entry.find(u" = ", at);
            if (equals == std::u16string::npos) break;
            numbers[line].insert(entry.substr(at, equals - at));
            const std::size_t comma = entry.find(u", ", equals);
            at = comma == std::u16string::npos ? entry.size() : comma + 2;
        }
    }
    return numbers;
}

// The names in the operands that the notes report written as registers, upper-cased.
// A note comes with the first such use only, and the name stays where a value belongs:
// these names are left out of every line.
std::set<std::u16string> ReportedRegisterNames(const LineList& errors) {
    static constexpr std::u16string_view kLead = u"---NOTE--- at line ";
    static constexpr std::u16string_view kOpen = u" : '";
    static constexpr std::u16string_view kMiddle = u"' stands for register ";
    std::set<std::u16string> names;
    std::u16string entry;
    for (int i = 0; i < errors.Count(); ++i) {
        errors.WholeLine(i, entry);
        const std::size_t open = entry.find(kOpen);
        const std::size_t middle = entry.find(kMiddle);
        if (!entry.starts_with(kLead) || open == std::u16string::npos || middle == std::u16string::npos) continue;
        const std::u16string_view operand =
            std::u16string_view(entry).substr(open + kOpen.size(), middle - open - kOpen.size());
        for (std::size_t at = 0; at < operand.size();) {
            std::size_t end = at;
            while (end < operand.size() && IsNameCharacter(operand[end])) ++end;
            if (end > at && (operand[at] < u'0' || operand[at] > u'9'))
                names.insert(Upper(operand.substr(at, end - at)));
            at = end == at ? at + 1 : end;
        }
    }
    return names;
}

// Nothing of the user's text is lost: the quoted constants, the names (after the
// renamings the notes report, and without the names they report written as numbers or
// as registers)
// and the comment words of each source line are those of its output lines, as often; a
// "*" comment line of extended syntax is copied whole (behind a ";" for Zilog
// assemblers), so is a "$" control line; statements split at "!" count together. Left
// out are the lines where extended syntax moves text between comment and code by
// design: a "!" in a comment may start a statement, ".8080" becomes a comment for Zilog
// assemblers, and the text of a title or file-name directive is not renamed; and the
// lines whose opcode abbreviates a listing row.
void CheckNothingLost(const LineList& source, const LineList& output, const LineList& errors,
                      const LineList& sourceListing, const std::vector<int>& starts,
                      const TranslationOptions& options) {
    if (starts.size() != static_cast<std::size_t>(source.Count())) std::abort();
    const bool zilog = options.Target == TargetAssembler::Zilog;
    const Renamings renamings = ReportedRenamings(errors);
    const std::map<int, std::set<std::u16string>> numbers = ReportedNumbers(errors);
    const std::set<std::u16string> registerNames = ReportedRegisterNames(errors);
    std::u16string line, out;
    for (int i = 0; i < source.Count(); ++i) {
        source.WholeLine(i, line);
        const int first = starts[static_cast<std::size_t>(i)];
        const int end = i + 1 < source.Count() ? starts[static_cast<std::size_t>(i) + 1] : output.Count();
        if (options.ExtendedSyntax && !line.empty() && line[0] == u'*') {
            output.WholeLine(first, out);
            if (end != first + 1 || out != (zilog ? u";" : u"") + line) std::abort();
            continue;
        }
        if (options.ExtendedSyntax && !line.empty() && line[0] == u'$' && end == first + 1) {
            output.WholeLine(first, out);
            if (out == (zilog ? u";" : u"") + line) continue;
        }
        LineTokens expected, got;
        if (options.ExtendedSyntax) {
            // Each statement between "!"s is written on a line of its own.
            std::vector<std::u16string_view> statements;
            if (!SplitAtBangs(line, statements)) continue;
            bool readable = true;
            for (std::u16string_view statement : statements)
                readable = Tokens(statement, expected, options.UpperCaseOperands) && readable;
            if (!readable) continue;
            if (zilog && Upper(line).find(u".8080") != std::u16string::npos) continue;
            bool freeText = false;
            for (std::u16string& name : expected.names) {
                const std::u16string upper = Upper(name);
                freeText = freeText || (WordClassesOf(upper) & kTakesFreeText);
                if (renamings.dollarFree.count(upper) != 0)
                    std::erase(name, u'$');
                else if (const auto renamed = renamings.everywhere.find(upper); renamed != renamings.everywhere.end())
                    name += renamed->second;
            }
            if (freeText) continue;
        } else if (!Tokens(line, expected, options.UpperCaseOperands)) {
            continue;
        }
        if (expected.AbbreviatesARow(sourceListing)) continue;
        bool readable = true;
        for (int k = first; k < end; ++k) {
            output.WholeLine(k, out);
            readable = Tokens(out, got, options.UpperCaseOperands) && readable;
        }
        if (!readable) std::abort();
        // A name renamed only where it is a label, a value or a macro parameter counts as
        // its old self.
        for (std::u16string& name : got.names)
            if (const auto renamed = renamings.placed.find(Upper(name)); renamed != renamings.placed.end())
                name.resize(name.size() - renamed->second);
        expected.Settle();
        got.Settle();
        if (const auto written = numbers.find(i); written != numbers.end())
            std::erase_if(expected.names,
                          [&](const std::u16string& name) { return written->second.count(Upper(name)) != 0; });
        for (auto* names : {&expected.names, &got.names})
            std::erase_if(*names, [&](const std::u16string& name) { return registerNames.count(Upper(name)) != 0; });
        if (expected == got) continue;
        const LineTokens written = expected;
        expected.DropOpcodesMissingFrom(got);
        got.DropOpcodesMissingFrom(written);
        if (!(expected == got)) std::abort();
    }
}

// The 0-based line of an entry that begins with `lead` ("???NOT VERIFIED??? at line "),
// or -1.
int EntryLine(std::u16string_view entry, std::u16string_view lead) {
    if (!entry.starts_with(lead)) return -1;
    std::size_t at = lead.size();
    while (at < entry.size() && entry[at] == u' ') ++at;
    int line = 0;
    for (; at < entry.size() && entry[at] >= u'0' && entry[at] <= u'9'; ++at) line = line * 10 + (entry[at] - u'0');
    return line;
}

// Where the code of an instruction line starts: after its leading blanks and, when its
// first ":" outside quotes and before the comment is not its last character, the label
// up to it and the blanks after (the part a translation copies unchanged).
std::size_t CodeStart(std::u16string_view line) {
    std::size_t at = 0;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) ++at;
    const LineScan scan = ScanLine(line);
    std::u16string_view code = line.substr(0, std::min(scan.semicolon, line.size()));
    while (!code.empty() && code.back() <= u' ') code.remove_suffix(1);
    if (scan.colon == npos || scan.colon + 1 >= code.size()) return at;
    at = scan.colon + 1;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) ++at;
    return at;
}

// Whether `line`, from where its code starts, holds a "!" outside quotes that an
// 8080 statement follows, as Digital Research's assemblers read one: a mnemonic or
// directive word after it.
bool HoldsBangStatement(std::u16string_view line) {
    for (std::size_t i = 0; i < line.size() && line[i] != u';'; ++i) {
        if (IsQuoteCharacter(line[i])) {
            const std::size_t close = line.find(line[i], i + 1);
            if (close == std::u16string_view::npos) return false;
            i = close;
            continue;
        }
        if (line[i] != u'!') continue;
        std::size_t start = i + 1;
        while (start < line.size() && (line[start] == u' ' || line[start] == u'\t')) ++start;
        std::size_t end = start;
        while (end < line.size() && line[end] < 0x80 && IsNameCharacter(line[end])) ++end;
        if (end == start || (end < line.size() && line[end] != u' ' && line[end] != u'\t' && line[end] != u';' &&
                             line[end] != u'!'))
            continue;
        if (WordClassesOf(Upper(line.substr(start, end - start))) & (kMnemonic8080 | kDialectDirective)) return true;
    }
    return false;
}

// Every translated statement is proven or listed: the entries of each kind are as many
// as the run counted. Without extended syntax, where each output line is its source
// line's, a line a row rewrote that has no error entry is checked again on its own: a
// difference must be listed as one and a line neither side can encode as not verified,
// and no "!" may stand before a statement in it (a second statement that no row read).
void CheckEveryLineProvenOrListed(const LineList& source, const LineList& output, const LineList& errors,
                                  const Translator::VerificationCounts& counts, const TranslationOptions& options) {
    static constexpr std::u16string_view kError = u"***ERROR*** ", kDiffers = u"+++DIFFERS+++ at line ",
                                         kUnverified = u"???NOT VERIFIED??? at line ";
    std::set<int> errorLines, differing, unverified;
    long differences = 0, notVerified = 0;
    std::u16string entry;
    for (int i = 0; i < errors.Count(); ++i) {
        errors.WholeLine(i, entry);
        if (entry.starts_with(kError)) {
            const std::size_t at = entry.find(u" at line ");
            if (at != std::u16string::npos) errorLines.insert(EntryLine(std::u16string_view(entry).substr(at), u" at line "));
        } else if (const int line = EntryLine(entry, kDiffers); line >= 0) {
            ++differences;
            differing.insert(line);
        } else if (const int line = EntryLine(entry, kUnverified); line >= 0) {
            ++notVerified;
            unverified.insert(line);
        }
    }
    if (options.Verify && (differences != counts.differing || notVerified != counts.notVerifiable)) std::abort();
    if (options.ExtendedSyntax || output.Count() != source.Count()) return;
    std::u16string line, out;
    for (int i = 0; i < source.Count(); ++i) {
        source.WholeLine(i, line);
        output.WholeLine(i, out);
        // A blank line (nothing above a space, once trimmed) becomes an empty one.
        if (out == line || errorLines.count(i) != 0 || Trim(line).empty()) continue;
        const std::size_t code = CodeStart(line);
        if (HoldsBangStatement(std::u16string_view(line).substr(code))) std::abort();
        // A directive's values written for Zilog assemblers are no statement of a row.
        std::size_t word = code;
        while (word < line.size() && line[word] < 0x80 && IsNameCharacter(line[word])) ++word;
        if (!options.Verify || !(WordClassesOf(Upper(line.substr(code, word - code))) & kMnemonic8080)) continue;
        if (out.compare(0, code, line, 0, code) != 0) std::abort();  // the label part is copied as it stands
        switch (TranslationCheck::Compare(std::u16string_view(line).substr(code),
                                          std::u16string_view(out).substr(code), nullptr, nullptr, nullptr,
                                          options.Target == TargetAssembler::Zilog ? ExpressionReading::Zilog
                                                                                   : ExpressionReading::I8080)) {
            case TranslationCheck::Verdict::Same: break;
            case TranslationCheck::Verdict::Differs:
                if (differing.count(i) == 0) std::abort();
                break;
            case TranslationCheck::Verdict::NotEncodable:
                if (unverified.count(i) == 0) std::abort();
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    TranslationOptions options;
    options.UpperCaseOpcodes = data[0] & 1;
    options.UpperCaseOperands = data[0] & 2;
    options.FixedComment = data[0] & 4;
    options.ExtendedSyntax = data[0] & 8;
    options.FixedTabPos = 32 + 8 * (data[1] % 9);
    options.AppendTabs = data[1] % 7;
    options.PadSpaces = (data[0] >> 4) % 7;
    options.Verify = (data[1] / 9) & 1;
    options.Target = (data[1] / 18) & 1 ? TargetAssembler::Zilog : TargetAssembler::Macro80;

    LineList source, output, sourceListing, destinationListing, errors;
    try {
        source.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
    } catch (const FileError&) {
        return 0;
    }
    FillBuiltinListings(sourceListing, destinationListing, options.Target);
    SilentHost host;
    Translator translator({source, output, sourceListing, destinationListing, errors}, options, host);
    std::vector<int> starts;
    translator.RecordLineStarts(&starts);
    translator.TranslateSource();
    CheckNothingLost(source, output, errors, sourceListing, starts, options);
    // One output line per source line; extended syntax may split a line into several.
    if (options.ExtendedSyntax ? output.Count() < source.Count() : output.Count() != source.Count()) std::abort();
    if (translator.ErrorCount() > errors.Count()) std::abort();
    const Translator::VerificationCounts& counts = translator.Verification();
    if (counts.verified + counts.notVerifiable > output.Count() || counts.differing > counts.verified) std::abort();
    CheckEveryLineProvenOrListed(source, output, errors, counts, options);

    // Text held as bytes and the same text held in UTF-16 translate alike: a comment
    // line with a character beyond Windows-1252 widens the copy.
    if (options.ExtendedSyntax || !source.IsNarrow()) return 0;
    LineList wideSource, wideOutput, wideErrors;
    std::u16string text = source.Text();
    if (!text.empty() && !text.ends_with(u"\r\n")) text += u"\r\n";
    wideSource.SetText(text + u"; \u0100");
    Translator wide({wideSource, wideOutput, sourceListing, destinationListing, wideErrors}, options, host);
    wide.TranslateSource();
    for (int i = 0; i < output.Count(); ++i)
        if (output.Strings(i) != wideOutput.Strings(i)) std::abort();
    if (errors.Text() != wideErrors.Text()) std::abort();  // verification failures too
    return 0;
}
