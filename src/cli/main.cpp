// mnemora-cli: translates 8080 sources into Z80 sources from the command line, with
// the same engine, listings and file rules as the desktop program.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/CommandLine.h"
#include "engine/BuiltinListings.h"
#include "engine/BuiltinSample.h"
#include "engine/Translator.h"
#include "platform/FileAccess.h"
#include "storage/FileError.h"
#include "storage/LineList.h"
#include "storage/TextRules.h"

namespace mnemora::cli {
namespace {

namespace fs = std::filesystem;

enum ExitStatus { kClean = 0, kInvalidOpcodes = 1, kFailure = 2 };

void PrintError(const std::string& message) { std::fprintf(stderr, "mnemora-cli: %s\n", message.c_str()); }

// Reports invalid opcodes as compiler-style diagnostics. It watches no line, so long
// sources are translated on all cores.
class CliHost : public SilentHost {
public:
    CliHost(std::string fileName, bool quiet) : fileName_(std::move(fileName)), quiet_(quiet) {}

    void InvalidOpcode(int line, std::u16string_view sourceLine) override {
        ++errors_;
        if (!quiet_)
            std::fprintf(stderr, "%s:%d: error: invalid opcode: %s\n", fileName_.c_str(), line + 1,
                         ToUtf8(Trim(sourceLine)).c_str());
    }

    void Note(int line, std::u16string_view text) override {
        if (!quiet_) std::fprintf(stderr, "%s:%d: note: %s\n", fileName_.c_str(), line + 1, ToUtf8(text).c_str());
    }

    int Errors() const { return errors_; }

private:
    std::string fileName_;
    bool quiet_;
    int errors_ = 0;
};

void WriteToStandardOutput(const LineList& list) {
    if (!list.WriteEncoded([](std::string_view piece) { return platform::WriteAll(STDOUT_FILENO, piece); }))
        throw FileError::StreamWrite();
}

void ReadStandardInput(LineList& list) {
    TextBuffer<char> bytes;
    if (const int error = platform::ReadWholeDescriptor(STDIN_FILENO, bytes))
        throw FileError(u"Cannot read standard input. " + FromUtf8Lenient(platform::ErrorText(error)));
    list.LoadFromBytes(std::move(bytes));
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

struct Listings {
    LineList source;
    LineList destination;
};

// Where a source comes from: a file, standard input ("-") or the built-in sample.
struct Source {
    std::string file;
    bool sample = false;

    bool FromFile() const { return !sample && file != "-"; }
    std::string Name() const { return sample ? "<sample>" : FromFile() ? file : "<stdin>"; }
    void LoadInto(LineList& list) const {
        if (sample)
            FillBuiltinSample(list);
        else if (FromFile())
            list.LoadFromFile(file);
        else
            ReadStandardInput(list);
    }
};

int TranslateOne(const Source& source, const CommandLine& line, Listings& listings) {
    const std::string output =
        line.output.value_or(source.FromFile() ? fs::path(source.file).replace_extension(".mac").string() : "-");
    if (source.FromFile() && output != "-" && SameFile(source.file, output)) {
        PrintError(source.file + ": the translation would replace its own source; choose another path with -o");
        return kFailure;
    }
    try {
        LineList sourceText;
        source.LoadInto(sourceText);
        LineList translation;
        LineList errorList;
        CliHost host(source.Name(), line.quiet);
        Translator translator({sourceText, translation, listings.source, listings.destination, errorList},
                              line.options, host);
        translator.TranslateSource();
        if (output == "-")
            WriteToStandardOutput(translation);
        else
            translation.SaveToFile(output);
        if (line.errorList) errorList.SaveToFile(*line.errorList);
        return host.Errors() > 0 ? kInvalidOpcodes : kClean;
    } catch (const FileError& error) {
        PrintError(error.what());
        return kFailure;
    }
}

int Run(int argc, char** argv) {
    CommandLine line;
    try {
        line = ParseCommandLine(argc, argv);
    } catch (const UsageError& error) {
        PrintError(error.what());
        std::fputs("Try 'mnemora-cli --help'.\n", stderr);
        return kFailure;
    }
    if (line.help) {
        std::fputs(kHelpText, stdout);
        return kClean;
    }
    if (line.version) {
        std::puts("mnemora-cli " MNEMORA_VERSION " (build " MNEMORA_BUILD ")");
        return kClean;
    }

    Listings listings;
    try {
        FillBuiltinListings(listings.source, listings.destination);
        if (line.sourceListing) listings.source.LoadFromFile(*line.sourceListing);
        if (line.destListing) listings.destination.LoadFromFile(*line.destListing);
        if (line.dump == Dump::Sample) {
            LineList sample;
            FillBuiltinSample(sample);
            WriteToStandardOutput(sample);
            return kClean;
        }
        if (line.dump != Dump::None) {
            WriteToStandardOutput(line.dump == Dump::SourceListing ? listings.source : listings.destination);
            return kClean;
        }
    } catch (const FileError& error) {
        PrintError(error.what());
        return kFailure;
    }

    if (line.sample) return TranslateOne({"", true}, line, listings);
    std::vector<std::string> files = line.files;
    if (files.empty()) files.emplace_back("-");
    int status = kClean;
    for (const std::string& file : files) status = std::max(status, TranslateOne({file}, line, listings));
    return status;
}

}  // namespace
}  // namespace mnemora::cli

int main(int argc, char** argv) { return mnemora::cli::Run(argc, argv); }
