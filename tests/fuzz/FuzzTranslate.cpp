// Fuzz target: the translation of random sources with random options, in both syntax
// modes, for both targets, verified or not. The first two bytes choose the options; the
// rest is the source file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/BuiltinListings.h"
#include "engine/Translator.h"
#include "storage/FileError.h"

using namespace mnemora;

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
    translator.TranslateSource();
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
