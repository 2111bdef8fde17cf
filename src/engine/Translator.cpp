#include "engine/Translator.h"

#include <algorithm>
#include <charconv>

#include "engine/LineSplitting.h"
#include "engine/PseudoOps.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

// A decimal number right-aligned in at least `width` characters, padded with spaces.
void AppendNumber(std::u16string& out, long value, std::size_t width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (length < width) out.append(width - length, u' ');
    out.append(digits, end);
}

constexpr std::u16string_view kActionTextLead = u"Translating line ";

// Counts the number in "Translating line N..." up by one, in place.
void IncrementLineNumber(std::u16string& action) {
    std::size_t digit = action.size() - 4;  // the last digit, before "..."
    while (action[digit] == u'9') {
        action[digit] = u'0';
        if (digit == kActionTextLead.size()) {
            action.insert(digit, 1, u'1');
            return;
        }
        --digit;
    }
    ++action[digit];
}

std::u16string_view TrimBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsMemoryOperand(std::u16string_view operand) {
    const std::u16string_view core = TrimBlanks(operand);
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

bool KeyKeepsOperand(std::u16string_view key) {
    return IsOperandKeepingMnemonic(key.substr(0, key.find(kTab)));
}

}  // namespace

Rgb ColourRgb(StatusColour colour) {
    switch (colour) {
        case StatusColour::Black: return {0, 0, 0};
        case StatusColour::Maroon: return {128, 0, 0};
        case StatusColour::Green: return {0, 128, 0};
        case StatusColour::Navy: return {0, 0, 128};
        case StatusColour::Purple: return {128, 0, 128};
        case StatusColour::Teal: return {0, 128, 128};
        case StatusColour::Silver: return {192, 192, 192};
        case StatusColour::Red: return {255, 0, 0};
        case StatusColour::Blue: return {0, 0, 255};
    }
    return {0, 0, 0};
}

void TranslationHost::InvalidOpcode(int, std::u16string_view) {}

Translator::Translator(TranslationLists lists, const TranslationOptions& options, TranslationHost& host)
    : lists_(lists), options_(options), host_(host) {}

void Translator::TranslateSource() {
    host_.SetStatusColour(StatusColour::Maroon);
    host_.SetStatusText(u"No translation errors!");
    lists_.OutputText.Clear();
    const int lines = lists_.SourceText.Count();
    if (lines == 0) return;
    lists_.OutputText.Reserve(2 * lists_.SourceText.Characters(), static_cast<std::size_t>(lines));
    std::u16string action(kActionTextLead);
    action.append(u"0...");
    for (CurrentLine = 0; CurrentLine < lines; ++CurrentLine, IncrementLineNumber(action)) {
        host_.SetActionText(action);
        host_.ProcessMessages();
        lists_.SourceText.Strings(CurrentLine, line_);
        ClassifyInto(line_, result_);
        lists_.OutputText.Add(result_);
    }
}

void Translator::ClassifyInto(std::u16string_view line, std::u16string& result) {
    if (TrimEnd(line).empty()) {
        result.clear();
    } else if (TrimStart(line).front() == u';' || IsDirectiveLine(line)) {
        result.assign(line);
    } else {
        TranslateLineInto(line, result);
    }
}

std::u16string Translator::TranslateLine(std::u16string_view line) {
    std::u16string result;
    TranslateLineInto(line, result);
    return result;
}

void Translator::TranslateLineInto(std::u16string_view line, std::u16string& result) {
    CurrentOperand.clear();
    std::u16string_view code = TrimEnd(line);
    std::u16string_view comment;
    std::u16string_view label;
    SplitComment(code, comment);
    SplitLabel(code, label);
    if (code.empty()) {
        result.assign(line);
        return;
    }
    SeparateMnemonic(code, separated_);
    const OperandSplit split = ExtractOperand(separated_, key_);
    CurrentOperand.assign(split.operand);
    TranslateOpcodeInto(key_, split.writtenKey, opcode_);
    result.assign(label);
    result.append(opcode_);
    if (comment.empty()) return;
    comment_.assign(comment);
    NormaliseComment(comment_, options_);
    result.append(static_cast<std::size_t>(CommentTabs(result, options_)), kTab);
    result.append(comment_);
}

std::u16string Translator::TranslateOpcode(std::u16string_view key) {
    std::u16string result;
    TranslateOpcodeInto(key, key, result);
    return result;
}

void Translator::TranslateOpcodeInto(std::u16string_view key, std::u16string_view writtenKey, std::u16string& result) {
    const int row = index_.FindFirst(lists_.SourceListing, key);
    if (row < 0) {
        RecordInvalidOpcode(key);
        result.assign(writtenKey);
        if (!KeyKeepsOperand(key)) result.append(CurrentOperand);
        return;
    }
    lists_.SourceListing.Strings(row, row_);
    lists_.DestinationListing.Strings(row, result);
    if (row_ != key) Substitute(result, UpperAscii(row_.back()));
}

// Puts CurrentOperand into the destination row of a prefix match, where the last
// character of the source row (placeholder "$" or pair letter B, D, H, S) first occurs.
void Translator::Substitute(std::u16string& destination, char16_t patternEnd) {
    std::size_t replaced = 1;
    bool memory = false;
    switch (patternEnd) {
        case u'$':
            memory = IsMemoryOperand(CurrentOperand);
            if (memory) CurrentOperand = u"(hl)";
            break;
        case u'B': CurrentOperand = u"bc", replaced = 2; break;
        case u'D': CurrentOperand = u"de", replaced = 2; break;
        case u'H': CurrentOperand = u"hl", replaced = 2; break;
        case u'S': CurrentOperand = u"sp", replaced = 2; break;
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
            UpperOutsideQuotes(CurrentOperand);
        else
            LowerOutsideQuotes(CurrentOperand);
    }

    if (at == destination.end()) {
        destination.insert(0, CurrentOperand);
        return;
    }
    if (patternEnd == u'$' && !memory && LooksLikeMemoryReference(CurrentOperand) &&
        !InsideParentheses(destination, position))
        CurrentOperand.insert(0, u"0+");
    destination.replace(position, std::min(replaced, destination.size() - position), CurrentOperand);
}

void Translator::RecordInvalidOpcode(std::u16string_view key) {
    const std::size_t colon = key.find(u':');
    if (colon == std::u16string_view::npos || colon + 1 != key.size()) host_.SetStatusColour(StatusColour::Red);

    const std::u16string sourceLine = lists_.SourceText.Strings(CurrentLine);
    std::u16string entry(u"***ERROR*** Invalid Opcode at line ");
    AppendNumber(entry, CurrentLine, 3);
    entry.append(u" : \"").append(sourceLine).append(u"\"");
    lists_.ErrorList.Add(entry);

    std::u16string status;
    AppendNumber(status, lists_.ErrorList.Count(), 3);
    status.append(u" Translation Errors!");
    host_.SetStatusText(status);
    host_.InvalidOpcode(CurrentLine, sourceLine);
}

}  // namespace mnemora
