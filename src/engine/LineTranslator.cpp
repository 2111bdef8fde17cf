#include "engine/LineTranslator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/PseudoOps.h"
#include "engine/ValueNames.h"
#include "platform/CodePage1252.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

// The operand M, blanks around it or not; most operands are told apart by their first
// character.
bool IsMemoryOperand(std::string_view operand) {
    std::size_t at = SkipBlanks(operand, 0);
    if (at == operand.size() || UpperAscii(operand[at]) != 'M') return false;
    return SkipBlanks(operand, at + 1) == operand.size();
}

// In 8080 source parentheses only group; in Z80 source an operand in parentheses
// reads memory. An operand that begins with "(" and lands outside parentheses would
// change meaning, so it needs something in front.
bool LooksLikeMemoryReference(std::string_view operand) {
    const std::size_t first = SkipBlanks(operand, 0);
    return first < operand.size() && operand[first] == '(';
}

// Where a line is written: Begin gives room for at most n characters, End takes the end
// of what was written there. Into a text of the caller's:
struct TextRoom {
    std::string& text;
    char* Begin(std::size_t n) {
        text.resize(n);
        return text.data();
    }
    std::string_view End(const char* end, bool) {
        text.resize(static_cast<std::size_t>(end - text.data()));
        return text;
    }
};

// or straight into a byte-per-character list as its next line, by way of `scratch`
// when the list cannot take it so.
struct ListRoom {
    LineList& list;
    std::string& scratch;
    char* direct = nullptr;  // where the line begins in the list, when written there
    char* Begin(std::size_t n) {
        if (char* const room = list.BeginNarrowLine(n)) return direct = room;
        scratch.resize(n);
        return scratch.data();
    }
    // The line as written, valid until the list changes.
    std::string_view End(const char* end, bool mayHoldCarriageReturn) {
        if (direct) {
            list.EndNarrowLine(end, mayHoldCarriageReturn);
            return {direct, static_cast<std::size_t>(end - direct)};
        }
        scratch.resize(static_cast<std::size_t>(end - scratch.data()));
        list.Add(std::string_view(scratch));
        return scratch;
    }
};

// A line that a row would translate, kept as written for `problem`.
template <class Room>
LineResult KeptAsWritten(std::string_view line, Room& room, std::u16string_view problem) {
    return {.text = room.End(CopyText(line, room.Begin(line.size())), true),
            .translated = false,
            .kept = true,
            .problem = problem};
}

}  // namespace

LineTranslator::LineTranslator(const LineList& sourceListing, const LineList& destinationListing,
                               const TranslationOptions& options, InvalidOpcodeSink invalidOpcode)
    : sourceListing_(sourceListing),
      destinationListing_(destinationListing),
      options_(options),
      invalidOpcode_(std::move(invalidOpcode)) {}

inline LineTranslator::LineKind LineTranslator::Classify(std::string_view line, LineStart& start) const {
    // Only TABs and spaces are blanks of the label part: a line that begins with another
    // control character has it at the start of its mnemonic, and no row matches that.
    start.code = SkipBlanks(line, 0);
    std::size_t text = start.code;
    while (text < line.size() && IsTrimmed(line[text])) ++text;
    if (text == line.size()) return LineKind::Blank;
    if (line[text] == ';' || IsDirectiveLine(line.substr(text), start.word, start.wordLength)) return LineKind::Kept;
    const WordKey colons = start.word ^ 0x3A3A3A3A3A3A3A3Aull;  // with a zero byte where the word has ":"
    if (start.word == 0 || text != start.code || !directive_words::kNameCharacters[Code(line[text])] ||
        ((colons - 0x0101010101010101ull) & ~colons & 0x8080808080808080ull) != 0)
        start.wordLength = 0;
    return LineKind::Instruction;
}

LineResult LineTranslator::AddTranslation(std::string_view line, bool utf8, LineList& output) {
    encoding_ = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
    LineStart start;
    switch (Classify(line, start)) {
        case LineKind::Blank: output.Add(std::string_view()); return {};
        case LineKind::Kept: return AddKeptLine(line, output);
        case LineKind::Instruction: break;
    }
    if (utf8) {  // written as UTF-8, added as UTF-16
        TextRoom room{result_};
        const LineResult result = Translate(line, room, npos, start);
        AddBytes(result_, output);
        return result;
    }
    ListRoom room{output, result_};
    return Translate(line, room, npos, start);
}

LineResult LineTranslator::AddKeptLine(std::string_view line, LineList& output) {
    problem_.clear();
    if ((!checkLines_ || !CheckKeptLine(line)) && options_.Target == TargetAssembler::Zilog &&
        WriteKeptLineForZilog(line))
        line = result_;
    AddBytes(line, output);
    return {.text = line, .translated = problem_.empty(), .problem = problem_};
}

void LineTranslator::AddBytes(std::string_view line, LineList& output) {
    if (encoding_ == Encoding::Windows1252) return output.Add(line);
    FromWtf8(line, wide_);
    output.Add(wide_);
}

LineResult LineTranslator::TranslateStatement(std::string_view statement, bool utf8, std::size_t labelPartLength,
                                              const LineScan& scan, std::string& result) {
    encoding_ = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
    TextRoom room{result};
    return Translate(statement, room, labelPartLength, {SkipBlanks(statement, 0)}, &scan);
}

// Writes the Z80 text of a matched row at `out` and returns its end. For a prefix
// match the operand goes into the row where the last character of the source row
// (placeholder "$" or pair letter B, D, H, S) first occurs, and the row takes the
// letter case of the options.
inline char* LineTranslator::WriteOpcode(const ListingIndex::Match& match, std::string_view row, bool memory,
                                         char* out) {
    if (match.exact) return CopyText(row, out);
    std::size_t replaced = 1;
    // What stands for a pair or for memory replaces the operand; otherwise it is
    // copied only when it must change.
    switch (match.patternEnd) {
        case u'$':
            if (memory) SetOperandText("(hl)");
            break;
        case u'B': SetOperandText("bc"), replaced = 2; break;
        case u'D': SetOperandText("de"), replaced = 2; break;
        case u'H': SetOperandText("hl"), replaced = 2; break;
        case u'S': SetOperandText("sp"), replaced = 2; break;
        default: break;
    }
    const WrittenRow& written = WrittenRowOf(match.row, row, match.patternEnd);
    const std::size_t position = written.position;
    if (match.patternEnd >= 0x80) replaced = written.length;
    if (options_.UpperCaseOperands) {
        std::string& operand = OperandForChange();
        CopyChangingCase(operand, operand.data(), options_.UpperCaseOpcodes);
    }
    if (position == npos) return CopyText(std::string_view(written.text), CopyText(OperandText(), out));
    if (match.patternEnd == u'$' && !memory && !written.insideParentheses && LooksLikeMemoryReference(OperandText()))
        OperandForChange().insert(0, "0+");
    // The row has changed case as a whole (a quoted constant may span the replaced
    // part); the operand takes the place of the replaced characters.
    const std::string_view text = written.text;
    const std::size_t tail = std::min(position + replaced, text.size());
    out = CopyText(OperandText(), CopyText({text.data(), position}, out));
    return CopyText({text.data() + tail, text.size() - tail}, out);
}

// Takes an instruction line apart over views into it and writes its translation into
// `room`: the label part as it stands, the Z80 text of the row the key matches (or, for
// an invalid opcode, the key and operand as written), then the comment laid out. Nothing
// is allocated once the working texts have grown to the longest line.
template <class Room>
LineResult LineTranslator::Translate(std::string_view line, Room& room, std::size_t labelPartLength,
                                     const LineStart& start, const LineScan* knownScan) {
    const std::string_view trimmed = TrimEnd(line);
    // The first word holds no separator: the scan starts after it.
    const LineScan scan = knownScan ? *knownScan : ScanLine(trimmed, start.code + start.wordLength);
    // The code ends before the comment's ";" and the blanks before it.
    const std::string_view code = scan.semicolon == npos ? trimmed : TrimEnd(trimmed.substr(0, scan.semicolon));
    const std::string_view comment = scan.semicolon == npos ? std::string_view() : trimmed.substr(scan.semicolon);
    // The label part: the leading blanks, a label to its first ":" and the blanks after it.
    std::size_t labelEnd = std::min(labelPartLength, code.size());
    if (labelPartLength == npos) {
        const std::size_t colon = scan.colon < code.size() ? scan.colon : npos;
        labelEnd = colon == npos ? start.code : colon + 1 == code.size() ? code.size() : SkipBlanks(code, colon + 1);
    }
    if (labelEnd == code.size()) return {room.End(CopyText(line, room.Begin(line.size())), true)};
    const std::string_view label(line.data(), labelEnd);
    // The mnemonic runs to the first blank; it goes into the key upper-cased as it is
    // read (or as the first word's key when it is that word), into room for the whole
    // code, a TAB and a comma made once.
    if (key_.size() < code.size() + sizeof start.word) key_.resize(code.size() + sizeof start.word);
    char* const keyText = key_.data();
    SeparatedCode separated;
    std::size_t at = labelEnd;
    const std::size_t wordEnd = start.code + start.wordLength;
    const bool word =
        start.wordLength != 0 && labelEnd == start.code && (wordEnd == code.size() || IsBlank(code[wordEnd]));
    if (word) {
        std::memcpy(keyText, &start.word, sizeof start.word);
        at = wordEnd;
    } else {
        for (char* k = keyText; at < code.size() && !IsBlank(code[at]); ++at) {
            if (code[at] == ',' || IsQuote(code[at])) separated.plainMnemonic = false;
            *k++ = UpperAscii(code[at]);
        }
    }
    separated.mnemonic = std::string_view(code.data() + labelEnd, at - labelEnd);
    std::size_t restStart = npos;
    if (at < code.size()) {
        separated.tab = true;
        restStart = SkipBlanks(code, at);
        separated.rest = std::string_view(code.data() + restStart, code.size() - restStart);
    }
    // The scan's comma is the first of the separated code when the label part has none
    // (quotes in a label part before its colon close there) and none stands before the
    // operand.
    const bool scanFindsComma = labelPartLength == npos && (scan.comma == npos || scan.comma >= restStart);
    const std::size_t mnemonicLength = separated.mnemonic.size();
    const std::size_t comma = !scanFindsComma      ? FindUnquotedComma(separated)
                              : scan.comma == npos ? npos
                                                   : mnemonicLength + 1 + (scan.comma - restStart);
    const bool keeps = separated.tab && KeepsOperand(word ? start.word : KeyOf(separated.mnemonic), mnemonicLength);
    const OperandSplit split = ExtractOperand(separated, comma, keeps);
    char* keyEnd = keyText + std::min(split.keyHead, mnemonicLength);
    if (split.keyHead > mnemonicLength) {
        char* const restKey = keyEnd + 1;
        *keyEnd = '\t';
        keyEnd = std::transform(separated.rest.data(), separated.rest.data() + (split.keyHead - mnemonicLength - 1),
                                restKey, UpperAscii<char>);
    }
    if (split.keyComma) *keyEnd++ = ',';
    const std::string_view key(keyText, static_cast<std::size_t>(keyEnd - keyText));
    std::string_view lineOperand;
    if (split.operandStart > mnemonicLength) {
        const std::size_t from = split.operandStart - mnemonicLength - 1;
        SetOperandText(lineOperand = std::string_view(separated.rest.data() + from, separated.rest.size() - from));
    } else {  // a comma in the mnemonic: the operand begins before the TAB that the blanks make
        if (split.operandStart == separated.size()) lineOperand = std::string_view(code.data() + code.size(), 0);
        viewedOperand_ = false;
        operand_.resize(separated.size() - split.operandStart);
        separated.CopyTo(operand_.data(), split.operandStart, separated.size());
    }
    const ListingIndex::Match match = FindRow(key);
    // What the "$" of a prefix match stands for, and whether it gets the operand M.
    const std::uint8_t takes = match.exact ? 0 : match.takes;
    const bool memory = !match.exact && match.patternEnd == u'$' && IsMemoryOperand(OperandText());
    const bool matched = IsTranslatable(match) && !(memory && !(takes & kRowTakesValue) &&
                                                    NamesNoInstruction(code.substr(labelEnd), separated.mnemonic));
    if (checkLines_) {
        // A "!" in the label part has FindsProblem look for one after it.
        const std::size_t bang = scan.bang == npos ? npos : scan.bang < labelEnd ? 0 : scan.bang - labelEnd;
        if (!matched) LearnDefinition(code, labelEnd);
        // Only rows that take a register, and keys that no row matches, can meet a number
        // or a name where a register belongs.
        const bool registerPlace = !matched || (takes & kRowTakesRegister);
        if ((matched && (bang != npos || (takes & kRowTakesValue)) &&
             FindsProblem(code.substr(labelEnd), bang, takes & kRowTakesValue)) ||
            (registerPlace && PutsValueForRegister(code.substr(labelEnd), matched)))
            return KeptAsWritten(line, room, problem_);
    }
    if (matched && options_.Target == TargetAssembler::Zilog && (takes & kRowTakesValue) && !WriteOperandForZilog())
        return KeptAsWritten(line, room, problem_);
    if (!matched) ReportInvalidOpcode(key);

    std::size_t commentRoom = 0;
    const std::size_t pad = static_cast<std::size_t>(std::max(0, options_.PadSpaces));
    if (!comment.empty())
        commentRoom = static_cast<std::size_t>(options_.FixedComment ? std::max(1, options_.FixedTabPos / 8 + 1)
                                                                     : std::max(0, options_.AppendTabs + 1)) +
                      pad + comment.size();
    const std::string_view row = matched ? RowText(match.row) : std::string_view();
    // WriteOpcode writes at most the row, with the operand (or what stands for it, four
    // characters at most) and "0+" put in.
    const std::size_t codeRoom = matched ? row.size() + std::max<std::size_t>(OperandText().size(), 4) + 2
                                         : 2 * separated.size() + OperandText().size();
    char* const begin = room.Begin(label.size() + codeRoom + commentRoom);
    char* out = CopyText(label, begin);
    if (matched) {
        out = WriteOpcode(match, row, memory, out);
    } else {
        out = separated.CopyTo(out, 0, split.writtenKeyLength);
        // The operand follows, unless the key holds it already.
        if (!keeps) out = CopyText(OperandText(), out);
    }
    if (!comment.empty()) {
        const std::string_view written(begin, static_cast<std::size_t>(out - begin));
        out = std::fill_n(out, CommentTabs(written, options_, encoding_ == Encoding::Utf8), '\t');
        *out++ = comment[0];
        out = std::fill_n(out, pad, ' ');
        out = CopyText(comment.substr(CommentTextStart(comment)), out);
    }
    // A CR that meets an LF in the written line ends a line there. The line holds no CR
    // LF, and every piece of it that goes in ends with what the line had there, a
    // separator or the end of the code (where a CR is trimmed off); so only a row can
    // bring a CR to an LF, and without one in the rows the list need not look.
    return {.text = room.End(out, RowsMayHoldCarriageReturn()),
            .labelPart = label.size(),
            .translated = matched,
            .rewritten = matched,
            .row = matched ? match.row : -1,
            .keyLength = static_cast<std::uint32_t>(key.size()),
            .operand = lineOperand};
}

// The row for "MOV M,$" also takes MOV M,M, which is no 8080 instruction: its encoding
// is HLT's. A register operand M is looked for in the instruction table.
bool LineTranslator::NamesNoInstruction(std::string_view code, std::string_view mnemonic) {
    return (NameClasses(mnemonic) & kMnemonic8080) && !Builtin8080Set().Encode(code);
}

bool LineTranslator::FindsProblem(std::string_view code, std::size_t bang, bool value) {
    if (bang != npos && code[bang] != '!') bang = FindUnquoted(code, '!', bang);
    if (SomeBangStartsStatement(code, bang)) {
        problem_.assign(BangProblem());
        return true;
    }
    if (!value) return false;
    const std::string_view operand = OperandText();
    bool found = false;
    ForEachValueNameIn(operand, [&](const ValueName& name) {
        if (!found) ReportValueName(operand, name);
        found = true;
    });
    return found;
}

namespace {

bool DefinesValue(std::string_view word) {
    return (NameClasses(word) & kDefiningWord) && !(NameClasses(word) & kOpensMacroBlock);
}

}  // namespace

void LineTranslator::Define(std::string_view name) {
    AssignUpper(upperName_, name);
    definedNames_.insert(upperName_);
}

void LineTranslator::LearnDefinition(std::string_view code, std::size_t labelEnd) {
    const std::string_view statement = code.substr(labelEnd);
    const std::size_t firstEnd = NameEnd(statement, 0);
    const std::size_t colon = code.substr(0, labelEnd).find(':');
    if (colon != npos) {  // NAME: EQU 5
        const std::size_t start = SkipBlanks(code, 0);
        if (firstEnd > 0 && DefinesValue(statement.substr(0, firstEnd)) && start < colon &&
            NameEnd(code, start) == colon)
            Define(code.substr(start, colon - start));
        return;
    }
    if (firstEnd == 0 || (statement[0] >= '0' && statement[0] <= '9')) return;
    const std::size_t next = SkipBlanks(statement, firstEnd);
    const std::size_t nextEnd = next < statement.size() && statement[next] == '=' ? next + 1 : NameEnd(statement, next);
    if (nextEnd > next && DefinesValue(statement.substr(next, nextEnd - next))) Define(statement.substr(0, firstEnd));
}

inline bool LineTranslator::PutsValueForRegister(std::string_view statement, bool matched) {
    // A matched row names its fixed operand itself: only what stands for its "$" can be
    // other than a register.
    if (matched) {
        const std::string_view operand = OperandText();
        const bool number = !operand.empty() && operand[0] >= '0' && operand[0] <= '9';
        if (!number && !IsDefinedName(operand)) return false;
        std::u16string wide;  // as the line's encoding has it
        FromLineBytes(operand, encoding_ == Encoding::Utf8, wide);
        problem_ = RegisterValueProblem(wide);
        return true;
    }
    if (definedNames_.empty()) return false;
    std::size_t end = 0;
    while (end < statement.size() && !IsBlank(statement[end])) ++end;
    unsigned registers = Builtin8080Set().RegisterOperands(statement.substr(0, end));
    for (std::size_t from = end; registers != 0; registers >>= 1) {
        const std::size_t comma = FindUnquoted(statement, ',', from);
        const std::size_t stop = comma == npos ? statement.size() : comma;
        if (registers & 1) {
            const std::string_view operand = TrimStart(TrimEnd(statement.substr(from, stop - from)));
            if (IsDefinedName(operand)) {
                problem_ = RegisterValueProblem(cp1252::Decode(operand));
                return true;
            }
        }
        if (comma == npos) break;
        from = comma + 1;
    }
    return false;
}

inline bool LineTranslator::IsDefinedName(std::string_view operand) {
    if (definedNames_.empty() || operand.empty()) return false;
    // Most operands where a register belongs are one of its letters, A to E, H, L or M
    // (bits 0 to 4, 7, 11 and 12 from A on), in either case.
    const unsigned letter = static_cast<unsigned char>(UpperAscii(operand[0]) - 'A');
    if (operand.size() == 1 && letter < 26 && (0x189Fu >> letter & 1)) return false;
    AssignUpper(upperName_, operand);
    return definedNames_.count(upperName_) != 0;
}

void LineTranslator::ReportValueName(std::string_view text, const ValueName& name) {
    problem_ = ValueNameProblem(cp1252::Decode(text.substr(name.start, name.length)), name);
}

bool LineTranslator::CheckKeptLine(std::string_view line) {
    const std::string_view text = TrimStart(line);
    if (text.front() == ';') return false;
    const LineScan scan = ScanLine(text);
    const std::string_view code = TrimEnd(scan.semicolon == npos ? text : text.substr(0, scan.semicolon));
    if (SomeBangStartsStatement(code, scan.bang)) {
        problem_.assign(BangProblem());
        return true;
    }
    bool found = false;
    ForEachValueName(code, [&](const ValueName& name) {
        if (!found) ReportValueName(code, name);
        found = true;
    });
    return found;
}

ListingIndex::Match LineTranslator::FindUtf8Row(std::string_view key) {
    std::u16string wide;
    FromWtf8(key, wide);
    return index_.FindFirst(sourceListing_, wide);
}

void LineTranslator::ResetCachedRows(const RowsKey& key) {
    cachedRowsKey_ = key;
    cachedRows_.assign(static_cast<std::size_t>(destinationListing_.Count()), CachedRow{});
}

std::string_view LineTranslator::Utf8Row(int row) {
    std::optional<std::string>& converted = CachedRowOf(row).utf8;
    if (!converted) ToWtf8(destinationListing_.Strings(row), converted.emplace());
    return *converted;
}

const LineTranslator::WrittenRow& LineTranslator::WriteRow(WrittenRow& written, std::string_view row,
                                                           char16_t patternEnd) const {
    written.text.resize(row.size());
    CopyChangingCase(row, written.text.data(), options_.UpperCaseOpcodes);
    // The character as the line's bytes write it, found in any letter case; Windows-1252
    // may have no byte for it, and then no byte of the row can be it.
    std::string wanted(1, static_cast<char>(patternEnd));
    if (patternEnd == 0) {
        wanted.clear();
    } else if (patternEnd >= 0x80 && encoding_ == Encoding::Utf8) {
        ToWtf8(std::u16string_view(&patternEnd, 1), wanted);
    } else if (patternEnd >= 0x80) {
        const int byte = cp1252::EncodeExact(patternEnd);
        wanted = byte < 0 ? std::string() : std::string(1, static_cast<char>(byte));
    }
    written.length = wanted.size();
    written.position = npos;
    for (std::size_t i = 0; !wanted.empty() && i + wanted.size() <= row.size() && written.position == npos; ++i)
        if (UpperAscii(row[i]) == wanted[0] && row.substr(i + 1, wanted.size() - 1) == wanted.substr(1))
            written.position = i;
    int depth = 0;
    for (std::size_t i = 0; written.position != npos && i < written.position; ++i)
        depth += row[i] == '(' ? 1 : row[i] == ')' ? -1 : 0;
    written.insideParentheses = depth > 0;
    return written;
}

// A row holds a CR only where the listing's text has one that no LF follows; the
// answer is kept until the listing changes.
void LineTranslator::CheckRowsForCarriageReturns() {
    destinationRevision_ = destinationListing_.Revision();
    const std::u16string text = destinationListing_.Text();
    destinationHoldsCarriageReturn_ = false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) destinationHoldsCarriageReturn_ = true;
}

// A row without a partner in the destination listing translates nothing: keeping the
// line as written is better than shrinking it to its operand.
bool LineTranslator::IsTranslatable(const ListingIndex::Match& match) const {
    return match.row >= 0 && match.row < destinationListing_.Count();
}

}  // namespace mnemora
