#include "engine/LineTranslator.h"

#include <algorithm>

#include "engine/LineSplitting.h"
#include "engine/PseudoOps.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

std::u16string_view WithoutBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsMemoryOperand(std::u16string_view operand) {
    const std::u16string_view core = WithoutBlanks(operand);
    return core.size() == 1 && UpperAscii(core[0]) == u'M';
}

// In 8080 source parentheses only group; in Z80 source an operand in parentheses
// reads memory. An operand that begins with "(" and lands outside parentheses would
// change meaning, so it needs something in front.
bool LooksLikeMemoryReference(std::u16string_view operand) {
    const std::size_t first = operand.find_first_not_of(u"\t ");
    return first != std::u16string_view::npos && operand[first] == u'(';
}

bool InsideParentheses(std::u16string_view text, std::size_t position) {
    int depth = 0;
    for (std::size_t i = 0; i < position; ++i) depth += text[i] == u'(' ? 1 : text[i] == u')' ? -1 : 0;
    return depth > 0;
}

bool KeyKeepsOperand(std::u16string_view key) { return KeepsOperand(key.substr(0, key.find(kTab))); }

}  // namespace

LineTranslator::LineTranslator(const LineList& sourceListing, const LineList& destinationListing,
                               const TranslationOptions& options, std::u16string& currentOperand,
                               InvalidOpcodeSink invalidOpcode)
    : sourceListing_(sourceListing),
      destinationListing_(destinationListing),
      options_(options),
      currentOperand_(currentOperand),
      invalidOpcode_(std::move(invalidOpcode)) {}

void LineTranslator::TranslateAnyLine(std::u16string_view line, std::u16string& result) {
    if (TrimEnd(line).empty()) {
        result.clear();
    } else if (TrimStart(line).front() == u';' || IsDirectiveLine(line)) {
        result.assign(line);
    } else {
        TranslateLine(line, result);
    }
}

bool LineTranslator::TranslateLine(std::u16string_view line, std::u16string& result, std::size_t labelPartLength,
                                   const LineScan* scanned) {
    currentOperand_.clear();
    std::u16string_view code = TrimEnd(line);
    std::u16string_view comment;
    std::u16string_view label;
    const LineScan scan = scanned ? *scanned : ScanLine(code);
    SplitComment(code, comment, scan);
    if (labelPartLength == std::u16string_view::npos) {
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
    const OperandSplit split = ExtractOperand(separated_, key_);
    currentOperand_.assign(split.operand);
    const bool matched = TranslateOpcode(key_, split.writtenKey, opcode_);
    result.assign(label);
    result.append(opcode_);
    if (comment.empty()) return matched;
    comment_.assign(comment);
    NormaliseComment(comment_, options_);
    result.append(static_cast<std::size_t>(CommentTabs(result, options_)), kTab);
    result.append(comment_);
    return matched;
}

bool LineTranslator::TranslateOpcode(std::u16string_view key, std::u16string_view writtenKey,
                                     std::u16string& result) {
    const ListingIndex::Match match = index_.FindFirst(sourceListing_, key);
    // A row without a partner in the destination listing translates nothing: keeping
    // the line as written is better than shrinking it to its operand.
    if (match.row < 0 || match.row >= destinationListing_.Count()) {
        invalidOpcode_(key);
        result.assign(writtenKey);
        if (!KeyKeepsOperand(key)) result.append(currentOperand_);
        return false;
    }
    destinationListing_.Strings(match.row, result);
    if (!match.exact) Substitute(result, match.patternEnd);
    return true;
}

// Puts the operand into the destination row of a prefix match, where the last
// character of the source row (placeholder "$" or pair letter B, D, H, S) first occurs.
void LineTranslator::Substitute(std::u16string& destination, char16_t patternEnd) {
    std::size_t replaced = 1;
    bool memory = false;
    switch (patternEnd) {
        case u'$':
            memory = IsMemoryOperand(currentOperand_);
            if (memory) currentOperand_ = u"(hl)";
            break;
        case u'B': currentOperand_ = u"bc", replaced = 2; break;
        case u'D': currentOperand_ = u"de", replaced = 2; break;
        case u'H': currentOperand_ = u"hl", replaced = 2; break;
        case u'S': currentOperand_ = u"sp", replaced = 2; break;
        default: break;
    }
    const auto at = std::find_if(destination.begin(), destination.end(),
                                 [patternEnd](char16_t c) { return UpperAscii(c) == patternEnd; });
    const std::size_t position = static_cast<std::size_t>(at - destination.begin());

    if (options_.UpperCaseOpcodes)
        UpperOutsideQuotes(destination);
    else
        LowerOutsideQuotes(destination);
    if (options_.UpperCaseOperands) {
        if (options_.UpperCaseOpcodes)
            UpperOutsideQuotes(currentOperand_);
        else
            LowerOutsideQuotes(currentOperand_);
    }

    if (at == destination.end()) {
        destination.insert(0, currentOperand_);
        return;
    }
    if (patternEnd == u'$' && !memory && LooksLikeMemoryReference(currentOperand_) &&
        !InsideParentheses(destination, position))
        currentOperand_.insert(0, u"0+");
    destination.replace(position, std::min(replaced, destination.size() - position), currentOperand_);
}

}  // namespace mnemora
