#include "engine/LineTranslator.h"

#include <algorithm>
#include <cstdint>

#include "engine/PseudoOps.h"
#include "engine/ValueNames.h"
#include "platform/CodePage1252.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

template <class Char>
bool IsMemoryOperand(TextView<Char> operand) {
    const TextView<Char> core = WithoutBlanks(operand);
    return core.size() == 1 && UpperAscii(core[0]) == Char('M');
}

// In 8080 source parentheses only group; in Z80 source an operand in parentheses
// reads memory. An operand that begins with "(" and lands outside parentheses would
// change meaning, so it needs something in front.
template <class Char>
bool LooksLikeMemoryReference(TextView<Char> operand) {
    const std::size_t first = SkipBlanks(operand, 0);
    return first < operand.size() && operand[first] == Char('(');
}

template <class Char>
bool InsideParentheses(TextView<Char> text, std::size_t position) {
    int depth = 0;
    for (std::size_t i = 0; i < position; ++i) depth += text[i] == Char('(') ? 1 : text[i] == Char(')') ? -1 : 0;
    return depth > 0;
}

template <class Char>
bool IsLabelKey(TextView<Char> key) {
    const std::size_t colon = key.find(Char(':'));
    return colon != npos && colon + 1 == key.size();
}

template <class Char>
void AssignAscii(Text<Char>& out, std::string_view text) {
    out.assign(text.begin(), text.end());
}

// A name (ASCII) as UTF-16.
template <class Char>
std::u16string Widened(TextView<Char> name) {
    std::u16string wide(name.size(), u' ');
    std::transform(name.begin(), name.end(), wide.begin(), [](Char c) { return char16_t(Code(c)); });
    return wide;
}

// The character `c` as the text type writes it; 0 when Windows-1252 has no byte for
// it, and so no byte of such a text can be it.
template <class Char>
Char Written(char16_t c) {
    if constexpr (sizeof(Char) == 1) {
        if (c < 0x80) return static_cast<Char>(c);
        const int byte = cp1252::EncodeExact(c);
        return static_cast<Char>(byte < 0 ? 0 : byte);
    } else {
        return c;
    }
}

}  // namespace

template <class Char>
LineTranslator<Char>::LineTranslator(const LineList& sourceListing, const LineList& destinationListing,
                                     const TranslationOptions& options, InvalidOpcodeSink invalidOpcode)
    : sourceListing_(sourceListing),
      destinationListing_(destinationListing),
      options_(options),
      invalidOpcode_(std::move(invalidOpcode)) {}

namespace {

// Where a line is written: Begin gives room for at most n characters, End takes the end
// of what was written there. Into a text of the caller's:
template <class Char>
struct TextRoom {
    Text<Char>& text;
    Char* Begin(std::size_t n) {
        text.resize(n);
        return text.data();
    }
    void End(const Char* end, bool) { text.resize(static_cast<std::size_t>(end - text.data())); }
};

// or straight into a byte-per-character list as its next line, by way of `scratch`
// when the list cannot take it so.
struct ListRoom {
    LineList& list;
    std::string& scratch;
    bool direct = false;
    char* Begin(std::size_t n) {
        if (char* const room = list.BeginNarrowLine(n)) {
            direct = true;
            return room;
        }
        scratch.resize(n);
        return scratch.data();
    }
    void End(const char* end, bool mayHoldCarriageReturn) {
        if (direct) {
            list.EndNarrowLine(end, mayHoldCarriageReturn);
            return;
        }
        scratch.resize(static_cast<std::size_t>(end - scratch.data()));
        list.Add(std::string_view(scratch));
    }
};

}  // namespace

template <class Char>
typename LineTranslator<Char>::LineKind LineTranslator<Char>::Classify(TextView<Char> line) const {
    const TextView<Char> text = TrimStart(line);  // empty when the line is blank
    if (text.empty()) return LineKind::Blank;
    if (text.front() == Char(';') || IsDirectiveLine(text)) return LineKind::Kept;
    return LineKind::Instruction;
}

template <class Char>
void LineTranslator<Char>::TranslateAnyLine(TextView<Char> line, Text<Char>& result) {
    lastRewritten_ = false;
    switch (Classify(line)) {
        case LineKind::Blank: result.clear(); break;
        case LineKind::Kept:
            result.assign(line);
            if (problem_) CheckKeptLine(line);
            break;
        case LineKind::Instruction: TranslateLine(line, result); break;
    }
}

template <class Char>
void LineTranslator<Char>::AddTranslation(TextView<Char> line, LineList& output, Text<Char>& scratch) {
    lastRewritten_ = false;
    switch (Classify(line)) {
        case LineKind::Blank: output.Add(TextView<Char>()); return;
        case LineKind::Kept:
            if (problem_) CheckKeptLine(line);
            output.Add(line);
            return;
        case LineKind::Instruction: break;
    }
    if constexpr (sizeof(Char) == 1) {
        ListRoom room{output, scratch};
        Translate(line, room);
    } else {
        TranslateLine(line, scratch);
        output.Add(TextView<Char>(scratch));
    }
}

template <class Char>
bool LineTranslator<Char>::TranslateLine(TextView<Char> line, Text<Char>& result, std::size_t labelPartLength,
                                         const LineScan* scanned) {
    TextRoom<Char> room{result};
    return Translate(line, room, labelPartLength, scanned);
}

// Takes an instruction line apart over views into it and writes its translation into
// `room`: the label part as it stands, the Z80 text of the row the key matches (or, for
// an invalid opcode, the key and operand as written), then the comment laid out. Nothing
// is allocated once the working texts have grown to the longest line.
template <class Char>
template <class Room>
bool LineTranslator<Char>::Translate(TextView<Char> line, Room& room, std::size_t labelPartLength,
                                     const LineScan* scanned) {
    lastRewritten_ = false;
    const TextView<Char> trimmed = TrimEnd(line);
    const LineScan scan = scanned ? *scanned : ScanLine(trimmed);
    // The code ends before the comment's ";" and the blanks before it.
    const TextView<Char> code = scan.semicolon == npos ? trimmed : TrimEnd(trimmed.substr(0, scan.semicolon));
    const TextView<Char> comment = scan.semicolon == npos ? TextView<Char>() : trimmed.substr(scan.semicolon);
    // The label part: the leading blanks, a label to its first ":" and the blanks after it.
    std::size_t labelEnd = std::min(labelPartLength, code.size());
    if (labelPartLength == npos) {
        const std::size_t colon = scan.colon < code.size() ? scan.colon : npos;
        labelEnd = colon == npos              ? SkipBlanks(code, 0)
                   : colon + 1 == code.size() ? code.size()
                                              : SkipBlanks(code, colon + 1);
    }
    if (labelEnd == code.size()) {
        room.End(CopyText(line, room.Begin(line.size())), true);
        return true;
    }
    const TextView<Char> label(line.data(), labelEnd);
    // The mnemonic runs to the first blank; it goes into the key upper-cased as it is
    // read, into room for the whole code, a TAB and a comma made once.
    if (key_.size() < code.size() + 2) key_.resize(code.size() + 2);
    Char* const keyText = key_.data();
    SeparatedCode<Char> separated;
    std::size_t at = labelEnd;
    for (Char* k = keyText; at < code.size() && !IsBlank(code[at]); ++at) {
        if (code[at] == Char(',') || IsQuote(code[at])) separated.plainMnemonic = false;
        *k++ = UpperAscii(code[at]);
    }
    separated.mnemonic = TextView<Char>(code.data() + labelEnd, at - labelEnd);
    std::size_t restStart = npos;
    if (at < code.size()) {
        separated.tab = true;
        restStart = SkipBlanks(code, at);
        separated.rest = TextView<Char>(code.data() + restStart, code.size() - restStart);
    }
    // The scan's comma is the first in the operand when neither the label part nor the
    // mnemonic has one; quotes in a label part before its colon close there.
    const bool scanFindsComma =
        labelPartLength == npos && separated.plainMnemonic && (scan.comma == npos || scan.comma >= restStart);
    const std::size_t mnemonicLength = separated.mnemonic.size();
    const std::size_t comma = !scanFindsComma      ? FindUnquotedComma(separated)
                              : scan.comma == npos ? npos
                                                   : mnemonicLength + 1 + (scan.comma - restStart);
    const OperandSplit split =
        ExtractOperand(separated, comma, separated.tab && KeepsOperand(TextView<Char>(keyText, mnemonicLength)));
    Char* keyEnd = keyText + std::min(split.keyHead, mnemonicLength);
    if (split.keyHead > mnemonicLength) {
        Char* const restKey = keyEnd + 1;
        *keyEnd = Char('\t');
        keyEnd = std::transform(separated.rest.data(), separated.rest.data() + (split.keyHead - mnemonicLength - 1),
                                restKey, UpperAscii<Char>);
    }
    if (split.keyComma) *keyEnd++ = Char(',');
    const TextView<Char> key(keyText, static_cast<std::size_t>(keyEnd - keyText));
    if (split.operandStart > mnemonicLength) {
        const std::size_t from = split.operandStart - mnemonicLength - 1;
        SetOperand(TextView<Char>(separated.rest.data() + from, separated.rest.size() - from));
    } else {  // a comma in the mnemonic: the operand begins before the TAB that the blanks make
        shortOperand_ = false;
        operand_.resize(separated.size() - split.operandStart);
        separated.CopyTo(operand_.data(), split.operandStart, separated.size());
    }
    const ListingIndex::Match match = index_.FindFirst(sourceListing_, key);
    const bool matched = IsTranslatable(match);
    if (matched && problem_) {
        const std::size_t bang = scan.bang == npos || scan.bang < labelEnd ? npos : scan.bang - labelEnd;
        if (FindsProblem(code.substr(labelEnd), bang, match)) {
            room.End(CopyText(line, room.Begin(line.size())), true);
            return false;
        }
    }
    if (!matched) ReportInvalidOpcode(key);

    std::size_t commentRoom = 0;
    const std::size_t pad = static_cast<std::size_t>(std::max(0, options_.PadSpaces));
    if (!comment.empty())
        commentRoom = static_cast<std::size_t>(options_.FixedComment ? std::max(1, options_.FixedTabPos / 8 + 1)
                                                                     : std::max(0, options_.AppendTabs + 1)) +
                      pad + comment.size();
    const TextView<Char> row = matched ? RowText(match.row) : TextView<Char>();
    const std::size_t codeRoom = matched ? OpcodeRoom(row) : 2 * separated.size() + OperandText().size();
    Char* const begin = room.Begin(label.size() + codeRoom + commentRoom);
    Char* out = CopyText(label, begin);
    if (matched) {
        out = WriteOpcode(match, row, out);
        lastRewritten_ = true;
        lastLabelPart_ = label.size();
    } else {
        out = separated.CopyTo(out, 0, split.writtenKeyLength);
        if (InvalidKeyTakesOperand(key)) out = CopyText(OperandText(), out);
    }
    if (!comment.empty()) {
        out = std::fill_n(out, CommentTabs(TextView<Char>(begin, static_cast<std::size_t>(out - begin)), options_),
                          Char('\t'));
        *out++ = comment[0];
        out = std::fill_n(out, pad, Char(' '));
        out = CopyText(comment.substr(CommentTextStart(comment)), out);
    }
    // A CR that meets an LF in the written line ends a line there; without one in the
    // line or the rows, the list need not look.
    room.End(out, RowsMayHoldCarriageReturn() || line.find(Char('\r')) != npos);
    return matched;
}

template <class Char>
bool LineTranslator<Char>::FindsProblem(TextView<Char> code, std::size_t bang, const ListingIndex::Match& match) {
    if (bang != npos && BangStartsStatement(code, bang)) {
        problem_(BangProblem());
        return true;
    }
    if (match.exact || !RowTakesValue(match.row)) return false;
    const TextView<Char> operand = OperandText();
    bool found = false;
    ForEachValueNameIn(operand, [&](const ValueName& name) {
        if (!found) problem_(ValueNameProblem(Widened(operand.substr(name.start, name.length)), name));
        found = true;
    });
    return found;
}

template <class Char>
void LineTranslator<Char>::FindValueRows() {
    sourceRevision_ = sourceListing_.Revision();
    valueRows_.assign(static_cast<std::size_t>(sourceListing_.Count()), false);
    std::u16string pattern;
    for (int i = 0; i < sourceListing_.Count(); ++i) {
        sourceListing_.WholeLine(i, pattern);
        const std::size_t placeholder = pattern.find(u'$');
        const std::size_t tab = pattern.find(u'\t');
        if (placeholder == npos || tab == npos || tab > placeholder) continue;
        const auto operand =
            static_cast<unsigned>(std::count(pattern.begin() + tab, pattern.begin() + placeholder, u','));
        // A user's row may put $ after any number of commas; no 8080 form has that many
        // operands.
        const auto takesValues = Builtin8080Set().ValueOperands(std::u16string_view(pattern).substr(0, tab));
        valueRows_[static_cast<std::size_t>(i)] = operand < sizeof takesValues * 8 && (takesValues >> operand & 1);
    }
}

template <class Char>
void LineTranslator<Char>::CheckKeptLine(TextView<Char> line) {
    const TextView<Char> text = TrimStart(line);
    if (text.front() == Char(';')) return;
    const LineScan scan = ScanLine(text);
    const TextView<Char> code = TrimEnd(scan.semicolon == npos ? text : text.substr(0, scan.semicolon));
    if (scan.bang != npos && BangStartsStatement(code, scan.bang)) {
        problem_(BangProblem());
        return;
    }
    bool found = false;
    ForEachValueName(code, [&](const ValueName& name) {
        if (!found) problem_(ValueNameProblem(Widened(code.substr(name.start, name.length)), name));
        found = true;
    });
}

template <class Char>
void LineTranslator<Char>::ReportInvalidOpcode(TextView<Char> key) {
    invalidOpcode_(IsLabelKey(key));
}

template <class Char>
bool LineTranslator<Char>::TranslateOpcode(TextView<Char> key, TextView<Char> writtenKey, Text<Char>& result) {
    const ListingIndex::Match match = index_.FindFirst(sourceListing_, key);
    if (!IsTranslatable(match)) {
        ReportInvalidOpcode(key);
        result.append(writtenKey);
        if (InvalidKeyTakesOperand(key)) result.append(OperandText());
        return false;
    }
    const TextView<Char> row = RowText(match.row);
    const std::size_t at = result.size();
    result.resize(at + OpcodeRoom(row));
    const Char* const end = WriteOpcode(match, row, result.data() + at);
    result.resize(static_cast<std::size_t>(end - result.data()));
    return true;
}

// A row holds a CR only where the listing's text has one that no LF follows; the
// answer is kept until the listing changes.
template <class Char>
void LineTranslator<Char>::CheckRowsForCarriageReturns() {
    destinationRevision_ = destinationListing_.Revision();
    const std::u16string text = destinationListing_.Text();
    destinationHoldsCarriageReturn_ = false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) destinationHoldsCarriageReturn_ = true;
}

// A row without a partner in the destination listing translates nothing: keeping the
// line as written is better than shrinking it to its operand.
template <class Char>
bool LineTranslator<Char>::IsTranslatable(const ListingIndex::Match& match) const {
    return match.row >= 0 && match.row < destinationListing_.Count();
}

template <class Char>
bool LineTranslator<Char>::InvalidKeyTakesOperand(TextView<Char> key) {
    return !KeepsOperand(key.substr(0, key.find(Char('\t'))));
}

// WriteOpcode writes at most this much: the row, with the operand (or what stands for
// it, four characters at most) and "0+" put in.
template <class Char>
std::size_t LineTranslator<Char>::OpcodeRoom(TextView<Char> row) const {
    return row.size() + std::max<std::size_t>(OperandText().size(), 4) + 2;
}

// Writes the Z80 text of a matched row at `out` and returns its end. For a prefix
// match the operand goes into the row where the last character of the source row
// (placeholder "$" or pair letter B, D, H, S) first occurs, and the row takes the
// letter case of the options.
template <class Char>
Char* LineTranslator<Char>::WriteOpcode(const ListingIndex::Match& match, TextView<Char> row, Char* out) {
    if (match.exact) return CopyText(row, out);
    std::size_t replaced = 1;
    bool memory = false;
    // What stands for a pair or for memory replaces the operand; otherwise it is
    // copied only when it must change.
    auto replace = [this](std::string_view text) {
        shortOperand_ = false;
        AssignAscii(operand_, text);
    };
    switch (match.patternEnd) {
        case u'$':
            memory = IsMemoryOperand(OperandText());
            if (memory) replace("(hl)");
            break;
        case u'B': replace("bc"), replaced = 2; break;
        case u'D': replace("de"), replaced = 2; break;
        case u'H': replace("hl"), replaced = 2; break;
        case u'S': replace("sp"), replaced = 2; break;
        default: break;
    }
    const Char wanted = Written<Char>(match.patternEnd);
    std::size_t position = npos;
    if (wanted != Char(0))
        for (std::size_t i = 0; i < row.size(); ++i)
            if (UpperAscii(row[i]) == wanted) {
                position = i;
                break;
            }
    if (options_.UpperCaseOperands) ChangeCaseOutsideQuotes(Operand(), options_.UpperCaseOpcodes);
    if (position == npos) return CopyChangingCase(row, CopyText(OperandText(), out), options_.UpperCaseOpcodes);
    if (match.patternEnd == u'$' && !memory && LooksLikeMemoryReference(OperandText()) &&
        !InsideParentheses(row, position))
        Operand().insert(0, Text<Char>{Char('0'), Char('+')});
    // The row changes case as a whole (a quoted constant may span the replaced part),
    // then the operand takes the place of the replaced characters.
    const TextView<Char> operand = OperandText();
    Char* const rowEnd = CopyChangingCase(row, out, options_.UpperCaseOpcodes);
    const std::size_t cut = std::min(replaced, row.size() - position);
    Char* const tail = out + position + cut;
    Char* const moved = out + position + operand.size();
    std::copy_backward(tail, rowEnd, moved + (rowEnd - tail));
    CopyText(operand, out + position);
    return moved + (rowEnd - tail);
}

template class LineTranslator<char>;
template class LineTranslator<char16_t>;

}  // namespace mnemora
