#include "engine/LineTranslator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/PseudoOps.h"
#include "engine/ValueNames.h"
#include "platform/CodePage1252.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

// The bytes a plain line's scan stops at: quotes, ";", ":", "!", and a CR, which
// the plain way leaves to the general one.
constexpr std::array<bool, 256> kPlainStops = [] {
    std::array<bool, 256> stops = kScanStops;
    stops['\r'] = true;
    return stops;
}();

// Writes `count` copies of a blank at `out`, which has 16 characters to spare beyond
// them; returns their end.
template <class Char>
Char* WriteBlanks(Char* out, Char blank, std::size_t count) {
    if constexpr (sizeof(Char) == 1) {
        if (count <= 16) {
            std::memcpy(out, blank == '\t' ? "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t" : "                ", 16);
            return out + count;
        }
    }
    return std::fill_n(out, count, blank);
}

// The bytes that end a mnemonic: the blanks, and a comma, which a plain line has not there.
constexpr std::array<bool, 256> kMnemonicEnds = [] {
    std::array<bool, 256> ends{};
    ends[' '] = ends['\t'] = ends[','] = true;
    return ends;
}();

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

// Where a plain line is written: room for at most n characters, then the end of what
// was written. Into a text of the caller's:
template <class Char>
struct TextRoom {
    Text<Char>& text;
    Char* Begin(std::size_t n) {
        text.resize(n);
        return text.data();
    }
    void End(const Char* end, bool) { text.resize(static_cast<std::size_t>(end - text.data())); }
};

// or straight into a byte-per-character list, as its next line.
struct ListRoom {
    LineList& list;
    char* Begin(std::size_t n) { return list.BeginNarrowLine(n); }
    void End(const char* end, bool mayHoldCarriageReturn) { list.EndNarrowLine(end, mayHoldCarriageReturn); }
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
        case LineKind::Instruction:
            if (!TranslatePlainLine(line, TextRoom<Char>{result})) TranslateLine(line, result);
            break;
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
    if constexpr (sizeof(Char) == 1)
        if (TranslatePlainLine(line, ListRoom{output})) return;
    TranslateLine(line, scratch);
    output.Add(TextView<Char>(scratch));
}

// The instruction lines of nearly every source are plain: no quote before the comment,
// no comma in the mnemonic, a key the listing knows and a short line. Such a line held
// as bytes is taken apart in one pass and written in place, which is what TranslateLine
// gives, only sooner; any other line is left to it untouched.
template <class Char>
template <class Room>
bool LineTranslator<Char>::TranslatePlainLine(TextView<Char> line, Room&& room) {
    if constexpr (sizeof(Char) != 1) {
        return false;
    } else {
        const Char* const p = line.data();
        const std::size_t end = TrimEnd(line).size();
        std::size_t semicolon = end;
        std::size_t colon = npos;
        for (std::size_t i = 0; i < end; ++i) {
            const auto c = Code(p[i]);
            if (!kPlainStops[c]) continue;
            if (c == ';') {
                semicolon = i;
                break;
            }
            if (c == ':') {
                if (colon == npos) colon = i;
            } else if (c != '!' || problem_) {
                return false;  // a quote, a CR that does not end the line, or a "!" to look at
            }
        }
        std::size_t codeEnd = semicolon;
        while (codeEnd > 0 && IsTrimmed(p[codeEnd - 1])) --codeEnd;
        const TextView<Char> code = line.substr(0, codeEnd);
        // The label part: leading blanks, a label to its first colon and the blanks after.
        std::size_t start = SkipBlanks(code, 0);
        if (colon != npos && colon < codeEnd) start = colon + 1 == codeEnd ? codeEnd : SkipBlanks(code, colon + 1);
        if (start == codeEnd) return false;
        std::size_t mnemonicEnd = start;
        while (mnemonicEnd < codeEnd && !kMnemonicEnds[Code(p[mnemonicEnd])]) ++mnemonicEnd;
        if (mnemonicEnd < codeEnd && p[mnemonicEnd] == Char(',')) return false;
        const TextView<Char> mnemonic = code.substr(start, mnemonicEnd - start);
        const bool tab = mnemonicEnd < codeEnd;
        const std::size_t rest = SkipBlanks(code, mnemonicEnd);
        std::size_t commaAt = rest;
        while (commaAt < codeEnd && p[commaAt] != Char(',')) ++commaAt;
        if (commaAt == codeEnd) commaAt = npos;
        Char key[32];
        if (mnemonic.size() > sizeof key - 2) return false;
        key[3] = Char(0);  // read below for a mnemonic of three
        Char* k = std::transform(mnemonic.begin(), mnemonic.end(), key, UpperAscii<Char>);
        // Without an operand a mnemonic keeps none.
        bool keeps = false;
        if (tab && (mnemonic.size() == 3 || mnemonic.size() == 4)) {
            std::uint32_t packed = 0;
            std::memcpy(&packed, key, 4);
            if (mnemonic.size() == 3) packed &= 0xFFFFFF;
            if constexpr (std::endian::native == std::endian::big) packed = __builtin_bswap32(packed);
            keeps = KeepsOperandKey(packed);
        }
        if (keeps && commaAt != npos) return false;  // a comma ends its key only when last

        // The key: the mnemonic, the TAB that a blank makes of the blanks after it, and
        // the first operand with its comma (blanks before the comma left out), or the
        // whole operand for a mnemonic that keeps it.
        std::size_t keyHead = rest;  // the operand characters that go into the key end here
        bool comma = false;
        if (keeps) {
            keyHead = codeEnd;
        } else if (commaAt != npos) {
            comma = true;
            keyHead = commaAt;
            while (keyHead > rest && IsBlank(p[keyHead - 1])) --keyHead;
        }
        const std::size_t keyLength = mnemonic.size() + (tab ? 1 + keyHead - rest : 0) + (comma ? 1 : 0);
        if (keyLength > sizeof key) return false;
        if (tab) {
            *k++ = Char('\t');
            k = std::transform(p + rest, p + keyHead, k, UpperAscii<Char>);
        }
        if (comma) *k++ = Char(',');
        const ListingIndex::Match match = index_.FindFirst(sourceListing_, TextView<Char>(key, keyLength));
        if (!IsTranslatable(match)) return false;
        const std::size_t operandStart = comma ? commaAt + 1 : tab ? rest : codeEnd;
        const TextView<Char> operand = code.substr(std::min(operandStart, codeEnd));
        if (problem_ && !match.exact && RowTakesValue(match.row) && HoldsValueName(operand))
            return false;  // the general way reports it

        const TextView<Char> row = RowText(match.row);
        const TextView<Char> comment = line.substr(semicolon, end - semicolon);
        std::size_t commentRoom = 0;
        const std::size_t pad = static_cast<std::size_t>(std::max(0, options_.PadSpaces));
        if (!comment.empty()) {
            const std::size_t tabs = options_.FixedComment ? std::max(1, options_.FixedTabPos / 8 + 1)
                                                           : std::max(0, options_.AppendTabs + 1);
            if (tabs + pad > LineList::kMaxLineLength) return false;
            commentRoom = tabs + pad + comment.size();
        }
        SetOperand(operand);
        // Sixteen bytes to spare, so that a short run of blanks is written at once.
        Char* const begin = room.Begin(start + OpcodeRoom(row) + commentRoom + 16);
        if (begin == nullptr) return false;
        Char* out = WriteOpcode(match, row, CopyText(code.substr(0, start), begin));
        if (!comment.empty()) {
            out = WriteBlanks(out, Char('\t'),
                              static_cast<std::size_t>(
                                  CommentTabs(TextView<Char>(begin, static_cast<std::size_t>(out - begin)), options_)));
            *out++ = comment[0];
            out = WriteBlanks(out, Char(' '), pad);
            out = CopyText(comment.substr(CommentTextStart(comment)), out);
        }
        // A CR that meets an LF in the written line ends a line there. The code part has
        // no CR (see above), and one in the comment meets no LF (a line holds no CR LF,
        // and only the line end follows the comment); so only a row can bring one.
        room.End(out, RowsMayHoldCarriageReturn());
        lastRewritten_ = true;
        lastLabelPart_ = start;
        return true;
    }
}

template <class Char>
bool LineTranslator<Char>::TranslateLine(TextView<Char> line, Text<Char>& result, std::size_t labelPartLength,
                                         const LineScan* scanned) {
    shortOperand_ = false;
    operand_.clear();
    TextView<Char> code = TrimEnd(line);
    TextView<Char> comment;
    TextView<Char> label;
    const LineScan scan = scanned ? *scanned : ScanLine(code);
    SplitComment(code, comment, scan);
    if (labelPartLength == npos) {
        SplitLabel(code, label, scan);
    } else {
        label = code.substr(0, labelPartLength);
        code.remove_prefix(label.size());
    }
    lastRewritten_ = false;
    if (code.empty()) {
        result.assign(line);
        return true;
    }
    const SeparatedCode<Char> separated = SeparateMnemonic(code);
    const OperandSplit split = ExtractOperand(separated, key_);
    if (split.operandStart > separated.mnemonic.size())
        operand_.assign(separated.rest.substr(split.operandStart - separated.mnemonic.size() - 1));
    else
        separated.AppendTo(operand_, split.operandStart, separated.size());
    const ListingIndex::Match match = index_.FindFirst(sourceListing_, TextView<Char>(key_));
    const bool matched = IsTranslatable(match);
    if (matched && problem_) {
        const std::size_t bang = scan.bang == npos || scan.bang < label.size() ? npos : scan.bang - label.size();
        if (FindsProblem(code, bang, match)) {
            result.assign(line);
            return false;
        }
    }
    if (matched) {
        // The label part and the Z80 text are written in place, into room made once.
        const TextView<Char> row = RowText(match.row);
        result.resize(label.size() + OpcodeRoom(row));
        Char* const begin = result.data();
        const Char* const end = WriteOpcode(match, row, std::copy(label.begin(), label.end(), begin));
        result.resize(static_cast<std::size_t>(end - begin));
        lastRewritten_ = true;
        lastLabelPart_ = label.size();
    } else {
        ReportInvalidOpcode(key_);
        result.assign(label);
        separated.AppendTo(result, 0, split.writtenKeyLength);
        AppendOperandOfInvalidKey(key_, result);
    }
    if (comment.empty()) return matched;
    result.append(static_cast<std::size_t>(CommentTabs(TextView<Char>(result), options_)), Char('\t'));
    AppendNormalisedComment(comment, options_, result);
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
bool LineTranslator<Char>::HoldsValueName(TextView<Char> value) {
    bool found = false;
    ForEachValueNameIn(value, [&found](const ValueName&) { found = true; });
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
        AppendOperandOfInvalidKey(key, result);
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
void LineTranslator<Char>::AppendOperandOfInvalidKey(TextView<Char> key, Text<Char>& result) const {
    if (!KeepsOperand(key.substr(0, key.find(Char('\t'))))) result.append(OperandText());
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
