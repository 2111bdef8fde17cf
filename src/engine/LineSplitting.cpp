/*
 * Takes one instruction line apart into label part, mnemonic, operand and comment, builds the key
 * for looking it up, and lays the comment out again. One scan finds the separators, and the
 * splitting steps reuse its positions. The comment comes off first, because cutting at the end
 * leaves those positions valid; taking the label part off the front does not. The mnemonic is then
 * ended by a single TAB, on which the operand step relies. The parts are views into the caller's
 * text, which must outlive them.
 */
#include "engine/LineSplitting.h"

#include <algorithm>
#include <array>

#include "storage/TextRules.h"

namespace mnemora {
namespace {

// Changes every character that no quoted constant hides.
template <class Map>
void MapOutsideQuotes(std::u16string& text, Map map) {
    // A closed constant is jumped over whole, both quotes included. After an unclosed quote the
    // rest of the text is still mapped.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsQuote(text[i])) {
            const std::size_t close = text.find(text[i], i + 1);
            if (close != std::u16string::npos) {
                i = close;
                continue;
            }
        }
        text[i] = map(text[i]);
    }
}

constexpr std::array<std::u16string_view, 8> kOperandKeeping = {u"DAD",  u"DCX",  u"INX", u"LDAX",
                                                                 u"STAX", u"PUSH", u"POP", u"RST"};

}  // namespace

std::size_t SkipBlanks(std::u16string_view text, std::size_t from) {
    while (from < text.size() && IsBlank(text[from])) ++from;
    return from;
}

LineScan ScanLine(std::u16string_view text) {
    LineScan scan;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c > u';') continue;  // letters and most else: no separator, no quote
        if (IsQuote(c)) {
            const std::size_t close = text.find(c, i + 1);
            if (close != std::u16string_view::npos) i = close;
        } else if (c == u';') {
            scan.semicolon = i;
            // Stopping here keeps a ":" or "!" inside the comment from being recorded.
            break;
        } else if (c == u':' && scan.colon == std::u16string_view::npos) {
            scan.colon = i;
        } else if (c == u'!' && scan.bang == std::u16string_view::npos) {
            scan.bang = i;
        }
    }
    return scan;
}

// `from` must lie outside a quoted constant, or its closing quote would be taken for an opening
// one.
std::size_t FindUnquoted(std::u16string_view text, char16_t wanted, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c > u';') continue;  // letters and most else: neither a quote nor a separator
        if (c == wanted) return i;
        if (IsQuote(c)) {
            const std::size_t close = text.find(c, i + 1);
            if (close != std::u16string_view::npos) i = close;
        }
    }
    return std::u16string_view::npos;
}

void UpperOutsideQuotes(std::u16string& text) { MapOutsideQuotes(text, UpperAscii); }
void LowerOutsideQuotes(std::u16string& text) { MapOutsideQuotes(text, LowerAscii); }

bool KeepsOperand(std::u16string_view mnemonic) {
    std::array<char16_t, 4> upper{};
    // A longer mnemonic cannot be in the list and would overrun the buffer.
    if (mnemonic.size() > upper.size()) return false;
    std::transform(mnemonic.begin(), mnemonic.end(), upper.begin(), UpperAscii);
    return std::find(kOperandKeeping.begin(), kOperandKeeping.end(), std::u16string_view(upper.data(), mnemonic.size())) !=
           kOperandKeeping.end();
}

void SplitComment(std::u16string_view& code, std::u16string_view& comment, const LineScan& scan) {
    comment = {};
    if (scan.semicolon == std::u16string_view::npos) return;
    comment = code.substr(scan.semicolon);
    code = TrimEnd(code.substr(0, scan.semicolon));
}

// `scan` must come from a text that `code` still begins. In "LOOP:  INR A" the colon is at 4 and
// the blanks end at 7, so the label part is "LOOP:  " and "INR A" remains.
void SplitLabel(std::u16string_view& code, std::u16string_view& labelPart, const LineScan& scan) {
    const std::size_t start = SkipBlanks(code, 0);
    const std::size_t colon = scan.colon < code.size() ? scan.colon : std::u16string_view::npos;
    std::size_t length = start;
    // For empty code size() - 1 wraps round to npos, which equals the missing colon, so the length
    // becomes 0.
    if (colon == code.size() - 1)
        length = code.size();
    else if (colon != std::u16string_view::npos)
        length = SkipBlanks(code, colon + 1);
    labelPart = code.substr(0, length);
    code.remove_prefix(length);
}

// "MVI  A,5" becomes "MVI", one TAB and "A,5". Code without a blank is copied unchanged and gets
// no TAB.
void SeparateMnemonic(std::u16string_view code, std::u16string& separated) {
    const std::size_t at = static_cast<std::size_t>(std::find_if(code.begin(), code.end(), IsBlank) - code.begin());
    if (at == code.size()) {
        separated.resize(code.size());
        std::copy(code.begin(), code.end(), separated.begin());
        return;
    }
    const std::u16string_view rest = code.substr(SkipBlanks(code, at));
    separated.resize(at + 1 + rest.size());
    std::copy(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), separated.begin());
    separated[at] = kTab;
    std::copy(rest.begin(), rest.end(), separated.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// "JMP", TAB, "LOOP" gives the key "JMP" with its TAB and the operand "LOOP". An operand-keeping
// mnemonic has its whole code as key, yet its operand is still returned.
OperandSplit ExtractOperand(std::u16string_view code, std::u16string& key) {
    const std::size_t tab = code.find(kTab);
    const std::size_t comma = FindUnquoted(code, u',');
    const std::size_t separator = comma != std::u16string_view::npos ? comma : tab;
    OperandSplit split{code, {}};
    if (separator != std::u16string_view::npos) {
        split.operand = code.substr(separator + 1);
        if (!KeepsOperand(code.substr(0, tab))) split.writtenKey = code.substr(0, separator + 1);
    }
    // Blanks just before the comma are no part of the key, but the TAB that ends the
    // mnemonic is.
    const bool commaForm = comma != std::u16string_view::npos && split.writtenKey.size() == comma + 1;
    std::size_t head = split.writtenKey.size();  // characters that go into the key as they stand
    if (commaForm) {
        // The floor stops the trimming after the TAB: in "MVI", TAB, "A ,5" the comma is at 6, the
        // floor 4 and the head 5, so the key ends in "A,".
        const std::size_t floor = (tab != std::u16string_view::npos && tab < comma) ? tab + 1 : 0;
        head = comma;
        while (head > floor && IsBlank(code[head - 1])) --head;
    }
    key.resize(head + (commaForm ? 1 : 0));
    std::transform(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(head), key.begin(), UpperAscii);
    if (commaForm) key.back() = u',';
    return split;
}

// The comment must not be empty, since its first character, the ";", is kept and erasing starts at
// 1. Blanks after the run of TABs remain.
void NormaliseComment(std::u16string& comment, const TranslationOptions& options) {
    std::size_t end = 1;
    while (end < comment.size() && comment[end] == u' ') ++end;
    while (end < comment.size() && comment[end] == kTab) ++end;
    comment.erase(1, end - 1);
    if (options.PadSpaces > 0) comment.insert(1, static_cast<std::size_t>(options.PadSpaces), u' ');
}

int CommentTabs(std::u16string_view code, const TranslationOptions& options) {
    if (!options.FixedComment) return options.AppendTabs < 0 ? 0 : options.AppendTabs + 1;
    long width = 0;
    // A TAB advances to the next multiple of 8: "AB", TAB, "C" is 2 + 6 + 1 = 9 columns wide.
    for (char16_t c : code) width += c == kTab ? 8 - width % 8 : 1;
    if (width >= options.FixedTabPos) return 1;
    return static_cast<int>((options.FixedTabPos - width) / 8);
}

}  // namespace mnemora
