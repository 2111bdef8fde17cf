// The lists, options and a recording host of one translation, as a window would hold
// them, for the engine tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/BuiltinListings.h"
#include "engine/Translator.h"

namespace mnemora::test {

// Remembers every call the engine makes to its host, in order, as text.
class RecordingHost : public TranslationHost {
public:
    void SetActionText(std::u16string_view text) override {
        action = text;
        calls.push_back(u"action:" + std::u16string(text));
    }
    void SetStatusColour(StatusColour c) override {
        colour = c;
        calls.push_back(u"colour");
    }
    void SetStatusText(std::u16string_view text) override {
        status = text;
        calls.push_back(u"status:" + std::u16string(text));
    }
    void ProcessMessages() override {
        calls.push_back(u"pump");
        if (onPump) onPump();
    }

    std::u16string action = u"untouched";
    std::u16string status;
    StatusColour colour = StatusColour::Teal;
    std::vector<std::u16string> calls;
    std::function<void()> onPump;
};

struct Workbench {
    Workbench() { FillBuiltinListings(sourceListing, destinationListing); }

    // Translates the lines as a whole source text; returns the output lines.
    std::vector<std::u16string> Run(const std::vector<std::u16string>& lines) {
        sourceText.Clear();
        for (const std::u16string& line : lines) sourceText.Add(line);
        translator.TranslateSource();
        std::vector<std::u16string> out;
        for (int i = 0; i < outputText.Count(); ++i) out.push_back(outputText.Strings(i));
        return out;
    }

    std::vector<std::u16string> Errors() const {
        std::vector<std::u16string> entries;
        for (int i = 0; i < errorList.Count(); ++i) entries.push_back(errorList.Strings(i));
        return entries;
    }

    LineList sourceText, outputText, sourceListing, destinationListing, errorList;
    TranslationOptions options;
    RecordingHost host;
    Translator translator{{sourceText, outputText, sourceListing, destinationListing, errorList}, options, host};
};

}  // namespace mnemora::test
