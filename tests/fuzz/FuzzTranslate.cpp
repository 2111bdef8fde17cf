// Fuzz target: the translation of random sources with random options, in both syntax
// modes, for both targets, verified or not, with nothing of the user's text lost. The
// first two bytes choose the options; the rest is the source file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BuiltinListings.h"
#include "engine/Translator.h"
#include "storage/FileError.h"

using namespace mnemora;

namespace {

bool IsQuoteCharacter(char16_t c) { return c == u'\'' || c == u'"'; }

// Whether a quote at `at` opens a constant as an assembler reads one: at the start of an
// operand (after a blank, a comma, an operator or a parenthesis), or as MACRO-80's
// X'41'. A quote within a longer word is part of that word.
bool OpensConstant(std::u16string_view line, std::size_t at) {
    const auto startsOperand = [&](std::size_t i) {
        return i == 0 || line[i - 1] <= u' ' || std::u16string_view(u",(+-*/=<>&|~!:[").find(line[i - 1]) != std::u16string_view::npos;
    };
    if (startsOperand(at)) return true;
    return (line[at - 1] == u'X' || line[at - 1] == u'x') && startsOperand(at - 1);
}

// The quoted constants of a line's code and the words of its comment (split at
// characters up to a space, which trimming may drop), by a scan of this file's own: a
// ";" outside quotes starts the comment. False when a quote on the line is not closed or
// stands within a word: then where the comment begins is a matter of reading.
bool Tokens(std::u16string_view line, std::vector<std::u16string>& quoted, std::vector<std::u16string>& words,
            bool upperQuotes) {
    std::size_t i = 0;
    for (; i < line.size() && line[i] != u';'; ++i) {
        if (!IsQuoteCharacter(line[i])) continue;
        if (!OpensConstant(line, i)) return false;
        const std::size_t close = line.find(line[i], i + 1);
        if (close == std::u16string_view::npos) return false;
        // The layout may turn the blanks of a line into others (a quote in the opcode's
        // place is no constant to the translator); what the blanks stand between stays.
        std::u16string constant;
        for (char16_t c : line.substr(i, close + 1 - i)) {
            if (c <= u' ' && !constant.empty() && constant.back() == u' ') continue;
            constant.push_back(c <= u' ' ? u' ' : upperQuotes && c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
        }
        quoted.push_back(std::move(constant));
        i = close;
    }
    for (std::size_t at = i + 1; at < line.size();) {
        while (at < line.size() && line[at] <= u' ') ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] > u' ') ++end;
        if (end > at) words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return true;
}

// Nothing of the user's text is lost: the quoted constants (their blanks aside) and the
// comment words of each source line are those of its output lines, as often; a "*" comment line of
// extended syntax is copied whole (behind a ";" for Zilog assemblers). Lines where
// extended syntax may legitimately move text between comment and code ("!" starts a
// statement, also in a comment) are left out.
void CheckNothingLost(const LineList& source, const LineList& output, const std::vector<int>& starts,
                      const TranslationOptions& options) {
    if (starts.size() != static_cast<std::size_t>(source.Count())) std::abort();
    std::u16string line, out;
    for (int i = 0; i < source.Count(); ++i) {
        source.WholeLine(i, line);
        const int first = starts[static_cast<std::size_t>(i)];
        const int end = i + 1 < source.Count() ? starts[static_cast<std::size_t>(i) + 1] : output.Count();
        if (options.ExtendedSyntax && !line.empty() && line[0] == u'*') {
            output.WholeLine(first, out);
            if (end != first + 1 || out != (options.Target == TargetAssembler::Zilog ? u";" : u"") + line) std::abort();
            continue;
        }
        if (options.ExtendedSyntax && line.find(u'!') != std::u16string::npos) continue;
        std::vector<std::u16string> quoted, words, outQuoted, outWords;
        if (!Tokens(line, quoted, words, options.UpperCaseOperands)) continue;
        bool readable = true;
        for (int k = first; k < end; ++k) {
            output.WholeLine(k, out);
            readable = Tokens(out, outQuoted, outWords, options.UpperCaseOperands) && readable;
        }
        if (!readable) std::abort();
        std::sort(quoted.begin(), quoted.end());
        std::sort(outQuoted.begin(), outQuoted.end());
        std::sort(words.begin(), words.end());
        std::sort(outWords.begin(), outWords.end());
        if (quoted != outQuoted || words != outWords) std::abort();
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
    CheckNothingLost(source, output, starts, options);
    // One output line per source line; extended syntax may split a line into several.
    if (options.ExtendedSyntax ? output.Count() < source.Count() : output.Count() != source.Count()) std::abort();
    if (translator.ErrorCount() > errors.Count()) std::abort();
    const Translator::VerificationCounts& counts = translator.Verification();
    if (counts.verified + counts.notVerifiable > output.Count() || counts.differing > counts.verified) std::abort();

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
