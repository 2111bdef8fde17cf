// The translation engine: turns an 8080 source text into Z80 text line by line, driven
// by a pair of opcode listings and the format options.
//
// The engine works on the lists it is given, in place, and reaches its host (a window,
// the command line, a test) only through TranslationHost, so the same code runs under
// the GUI and without any window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ListingIndex.h"
#include "engine/TranslationOptions.h"
#include "storage/LineList.h"

namespace mnemora {

enum class StatusColour { Black, Maroon, Green, Navy, Purple, Teal, Silver, Red, Blue };

struct Rgb {
    std::uint8_t red, green, blue;
};
Rgb ColourRgb(StatusColour colour);

// What the engine needs from whoever runs it: the action line, the status line, and a
// pass of the host's message loop once per source line so that a window stays alive.
class TranslationHost {
public:
    virtual ~TranslationHost() = default;
    virtual void SetActionText(std::u16string_view text) = 0;
    virtual void SetStatusColour(StatusColour colour) = 0;
    virtual void SetStatusText(std::u16string_view text) = 0;
    virtual void ProcessMessages() = 0;
    // Told of every invalid opcode (0-based line index) once its entry is recorded; a
    // host that lists errors its own way (the command line) uses it.
    virtual void InvalidOpcode(int line, std::u16string_view sourceLine);
};

// A host that shows nothing.
class SilentHost : public TranslationHost {
public:
    void SetActionText(std::u16string_view) override {}
    void SetStatusColour(StatusColour) override {}
    void SetStatusText(std::u16string_view) override {}
    void ProcessMessages() override {}
};

// The lists a translation reads and writes; they belong to whoever shows them.
struct TranslationLists {
    LineList& SourceText;
    LineList& OutputText;
    LineList& SourceListing;
    LineList& DestinationListing;
    LineList& ErrorList;
};

class Translator {
public:
    // Options are read at every line and lookup, so a caller may change them mid-run.
    Translator(TranslationLists lists, const TranslationOptions& options, TranslationHost& host);

    // Translates the whole of SourceText into OutputText, one output line per source
    // line; records each invalid opcode in ErrorList (which it never clears).
    void TranslateSource();
    // One instruction line: label part kept, Z80 text from the listings, comment laid out.
    std::u16string TranslateLine(std::u16string_view line);
    // The Z80 text for a lookup key, with CurrentOperand put in.
    std::u16string TranslateOpcode(std::u16string_view key);

    // 0-based index of the line being translated; the line count after a run.
    int CurrentLine = 0;
    // The operand of the instruction being translated.
    std::u16string CurrentOperand;

private:
    void ClassifyInto(std::u16string_view line, std::u16string& result);
    void TranslateLineInto(std::u16string_view line, std::u16string& result);
    // `writtenKey` is the key as the source wrote it; an unmatched key comes back so.
    void TranslateOpcodeInto(std::u16string_view key, std::u16string_view writtenKey, std::u16string& result);
    void Substitute(std::u16string& destination, char16_t patternEnd);
    void RecordInvalidOpcode(std::u16string_view key);

    TranslationLists lists_;
    const TranslationOptions& options_;
    TranslationHost& host_;
    ListingIndex index_;

    // Working texts, kept from line to line so that their buffers are reused.
    std::u16string line_, result_, separated_, key_, comment_, opcode_, row_;
};

}  // namespace mnemora
