#include "engine/LineTranslator.h"

#include <algorithm>

#include "engine/PseudoOps.h"
#include "platform/CodePage1252.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

template <class Char>
TextView<Char> WithoutBlanks(TextView<Char> text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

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

// The character `c` as the text type writes it; 0 when Windows-1252 has no byte for
// it, and so no byte of such a text can be it.
template <class Char>
Char Written(char16_t c) {
    if constexpr (sizeof(Char) == 1) {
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

template <class Char>
void LineTranslator<Char>::TranslateAnyLine(TextView<Char> line, Text<Char>& result) {
    if (TrimEnd(line).empty()) {
        result.clear();
    } else if (TrimStart(line).front() == Char(';') || IsDirectiveLine(line)) {
        result.assign(line);
    } else {
        TranslateLine(line, result);
    }
}

template <class Char>
bool LineTranslator<Char>::TranslateLine(TextView<Char> line, Text<Char>& result, std::size_t labelPartLength,
                                         const LineScan* scanned) {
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
    if (code.empty()) {
        result.assign(line);
        return true;
    }
    SeparateMnemonic(code, separated_);
    const OperandSplit<Char> split = ExtractOperand(TextView<Char>(separated_), key_);
    operand_.assign(split.operand);
    result.assign(label);
    const bool matched = TranslateOpcode(key_, split.writtenKey, result);
    if (comment.empty()) return matched;
    result.append(static_cast<std::size_t>(CommentTabs(TextView<Char>(result), options_)), Char('\t'));
    AppendNormalisedComment(comment, options_, result);
    return matched;
}

template <class Char>
void LineTranslator<Char>::ReportInvalidOpcode(TextView<Char> key) {
    invalidOpcode_(IsLabelKey(key));
}

template <class Char>
bool LineTranslator<Char>::TranslateOpcode(TextView<Char> key, TextView<Char> writtenKey, Text<Char>& result) {
    const ListingIndex::Match match = index_.FindFirst(sourceListing_, key);
    // A row without a partner in the destination listing translates nothing: keeping
    // the line as written is better than shrinking it to its operand.
    if (match.row < 0 || match.row >= destinationListing_.Count()) {
        ReportInvalidOpcode(key);
        result.append(writtenKey);
        if (!KeepsOperand(key.substr(0, key.find(Char('\t'))))) result.append(operand_);
        return false;
    }
    const std::size_t rowStart = result.size();
    AppendDestinationRow(match.row, result);
    if (!match.exact) Substitute(result, rowStart, match.patternEnd);
    return true;
}

template <class Char>
void LineTranslator<Char>::AppendDestinationRow(int row, Text<Char>& result) {
    if constexpr (sizeof(Char) == 1) {
        result.append(destinationListing_.NarrowLine(row).substr(0, LineList::kMaxLineLength));
    } else {
        destinationListing_.Strings(row, row_);
        result.append(row_);
    }
}

// Puts the operand into the destination row of a prefix match (`result` from
// `rowStart` on), where the last character of the source row (placeholder "$" or pair
// letter B, D, H, S) first occurs.
template <class Char>
void LineTranslator<Char>::Substitute(Text<Char>& result, std::size_t rowStart, char16_t patternEnd) {
    std::size_t replaced = 1;
    bool memory = false;
    switch (patternEnd) {
        case u'$':
            memory = IsMemoryOperand(TextView<Char>(operand_));
            if (memory) AssignAscii(operand_, "(hl)");
            break;
        case u'B': AssignAscii(operand_, "bc"), replaced = 2; break;
        case u'D': AssignAscii(operand_, "de"), replaced = 2; break;
        case u'H': AssignAscii(operand_, "hl"), replaced = 2; break;
        case u'S': AssignAscii(operand_, "sp"), replaced = 2; break;
        default: break;
    }
    const Char wanted = Written<Char>(patternEnd);
    std::size_t position = npos;
    if (wanted != Char(0))
        for (std::size_t i = rowStart; i < result.size(); ++i)
            if (UpperAscii(result[i]) == wanted) {
                position = i;
                break;
            }

    ChangeCaseOutsideQuotes(result, options_.UpperCaseOpcodes, rowStart);
    if (options_.UpperCaseOperands) ChangeCaseOutsideQuotes(operand_, options_.UpperCaseOpcodes);

    if (position == npos) {
        result.insert(rowStart, operand_);
        return;
    }
    const TextView<Char> row = TextView<Char>(result).substr(rowStart);
    if (patternEnd == u'$' && !memory && LooksLikeMemoryReference(TextView<Char>(operand_)) &&
        !InsideParentheses(row, position - rowStart))
        operand_.insert(0, Text<Char>{Char('0'), Char('+')});
    result.replace(position, std::min(replaced, result.size() - position), operand_);
}

template class LineTranslator<char>;
template class LineTranslator<char16_t>;

}  // namespace mnemora
