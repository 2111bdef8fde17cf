// mnemora-cli: translates 8080 sources into Z80 sources from the command line, with
// the same engine, listings and file rules as the desktop program.
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <new>
#include <optional>
#include <utility>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/CommandLine.h"
#include "cli/WholeProgram.h"
#include "engine/BuiltinSample.h"
#include "engine/TranslationCheck.h"
#include "engine/TranslationRun.h"
#include "platform/FileAccess.h"
#include "platform/FilePaths.h"
#ifdef _WIN32
#include "platform/WindowsConsole.h"
#endif
#include "storage/FileError.h"
#include "storage/LineList.h"
#include "storage/StretchReader.h"
#include "storage/TextFileWriter.h"
#include "storage/TextRules.h"

namespace mnemora::cli {
namespace {

namespace fs = std::filesystem;

enum ExitStatus { kClean = 0, kInvalidOpcodes = 1, kFailure = 2 };

// Text from a file shown on a terminal: control characters (other than TAB) as ^X,
// DEL as ^?, the C1 controls as \xNN, so that no escape sequence in a file reaches
// the terminal.
std::string Printable(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\t' || (c >= 0x20 && c != 0x7F && c != 0xC2)) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            out.push_back('^');
            out.push_back(static_cast<char>(c + 0x40));
        } else if (c == 0x7F) {
            out.append("^?");
        } else if (i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            // U+0080..U+009F, the C1 controls: C2 80..C2 9F in UTF-8.
            static const char kHex[] = "0123456789ABCDEF";
            const auto code = static_cast<unsigned char>(utf8[++i]);
            out.append("\\x").push_back(kHex[code >> 4]);
            out.push_back(kHex[code & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

void PrintError(const std::string& message) { std::fprintf(stderr, "mnemora-cli: %s\n", Printable(message).c_str()); }

// Reports invalid opcodes as compiler-style diagnostics, in the order of the lines
// they name.
class CliHost : public SilentHost {
public:
    CliHost(std::string fileName, bool quiet) : fileName_(Printable(fileName)), quiet_(quiet) {}

    void InvalidOpcode(int line, std::u16string_view sourceLine) override {
        Report(line, "error: invalid opcode: ", Trim(sourceLine));
    }

    void NotTranslated(int line, std::u16string_view reason) override {
        Report(line, "error: not translated: ", reason);
    }

    void Note(int line, std::u16string_view text) override { Report(line, "note: ", text); }

    void TranslationDiffers(int line, std::u16string_view difference) override {
        Report(line, "error: translation differs: ", difference);
    }

    void NotVerified(int line, std::u16string_view reason) override { Report(line, "warning: not verified: ", reason); }

    // The one line a verification of a file ends with.
    void Summarize(const Translator::VerificationCounts& counts) const {
        if (quiet_) return;
        std::fprintf(stderr, "%s: verified %ld translated lines, %ld of them differ; %ld could not be verified\n",
                     fileName_.c_str(), counts.verified, counts.differing, counts.notVerifiable);
    }

    // With a run without extended syntax, how many of its lines with errors a run with
    // it reads, when there are any.
    void PointToExtendedSyntax(const ExtendedSyntaxHint& hint) const {
        if (hint.read == 0) return;
        std::fprintf(stderr, "%s: note: extended syntax (-x) reads %s; translate with -x\n", fileName_.c_str(),
                     hint.Text().c_str());
    }

    const std::string& FileName() const { return fileName_; }

private:
    void Report(int line, const char* what, std::u16string_view text) {
        if (quiet_) return;
        const std::string report =
            fileName_ + ":" + std::to_string(line + 1) + ": " + what + Printable(ToUtf8(text)) + "\n";
        std::fputs(report.c_str(), stderr);
    }

    std::string fileName_;
    bool quiet_;
};

void WriteToStandardOutput(const LineList& list) {
    TextFileWriter out;
    out.Write(list);
}

// Paths as given on the command line, in UTF-8 (on Windows converted from the wide
// arguments).
fs::path PathOf(const std::string& argument) { return platform::PathFromUtf8(argument); }

bool SameFile(const std::string& first, const std::string& second) {
    return platform::SameFile(PathOf(first), PathOf(second));
}

// Streams such as standard output are written, never replaced, so they may repeat.
bool IsStream(const std::string& path) { return path == "-" || platform::StreamDescriptor(PathOf(path)) >= 0; }

// An output that a new file replaces: not a stream, and not an existing file that is no
// regular file (/dev/null, a FIFO), which is written where it stands and may take more
// than one output.
bool Replaced(const std::string& path) {
    if (IsStream(path)) return false;
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    return !fs::exists(status) || fs::is_regular_file(status);
}

struct Listings {
    LineList source;
    LineList destination;
};

// What a file translated to the end adds to the totals of a batch, and whether it failed.
struct FileCounts {
    long lines = 0;
    long errors = 0;  // invalid opcodes and lines not translated
    long differing = 0;
    long notVerified = 0;
    bool failed = false;
};

// Where a source comes from: a file, standard input ("-") or the built-in sample.
struct Source {
    std::string file;
    bool sample = false;

    bool FromFile() const { return !sample && file != "-"; }
    std::string Name() const { return sample ? "<sample>" : FromFile() ? file : "<stdin>"; }
    std::unique_ptr<StretchReader> Reader() const {
        auto reader = FromFile() ? std::make_unique<StretchReader>(PathOf(file))
                                 : std::make_unique<StretchReader>(STDIN_FILENO, u"standard input");
        if (const char* bytes = std::getenv("MNEMORA_STRETCH_BYTES"); bytes != nullptr && *bytes != '\0')
            reader->SetStretchBytes(std::strtoull(bytes, nullptr, 10));
        return reader;
    }
};

// Translates the source into the output a stretch at a time, so that memory holds one
// stretch, its translation and the error list. Extended syntax surveys the whole source
// first: a regular file is surveyed a stretch at a time too and then read again, while
// standard input or a pipe, which can be read once, is read whole; so is a file no larger
// than a stretch, which memory would hold whole anyway, so that it is read and decoded
// once; so is the sample, which is built in, and so is a source whose whole program is
// proved, which is assembled whole beside its translation.
FileCounts Translate(const Source& source, const CommandLine& line, Listings& listings, const std::string& output,
                     CliHost& host) {
    std::unique_ptr<StretchReader> reader;
    std::optional<std::size_t> nulOffset;
    LineList sourceText;
    LineList translation;
    LineList errorList;
    TranslationRun run({sourceText, translation, listings.source, listings.destination, errorList}, line.options, host);
    Translator& translator = run.Engine();
    bool oneStretch = false;  // a file no larger than a stretch
    if (source.sample) {
        FillBuiltinSample(sourceText);
    } else {
        reader = source.Reader();
        std::error_code error;  // then the size is the largest there is
        oneStretch = source.FromFile() && fs::file_size(PathOf(source.file), error) <= reader->StretchBytes();
        if (line.options.ExtendedSyntax && !line.proof.asked && source.FromFile() && reader->FromRegularFile() &&
            !oneStretch) {
            do {
                while (reader->Next(sourceText)) translator.SurveyLines();
                reader = source.Reader();
            } while (translator.SurveyAgain());
        } else if (line.options.ExtendedSyntax || line.proof.asked) {
            reader->ReadWhole(sourceText);
            nulOffset = reader->NulOffset();
            reader.reset();
        }
    }
    std::optional<TextFileWriter> writer;
    if (output == "-")
        writer.emplace();
    else
        writer.emplace(PathOf(output));
    translator.SetErrorEntries(line.errorList.has_value());
    run.RequireProof(line.requireProof);
    // The hint is for a file the user can translate again with -x; not with -q.
    run.LookForExtendedSyntax(!line.quiet && (source.sample || source.FromFile()));
    if (reader) {
        run.SeveralStretches(!oneStretch);
        run.ReadWholeSourceWith([&source](LineList& whole) { source.Reader()->ReadWhole(whole); });
    }
    std::vector<int> lineStarts;
    std::optional<assembly::BegunSource> begun;
    if (line.proof.asked) {
        translator.RecordLineStarts(&lineStarts);
        // The 8080 side needs the source alone: it is assembled while the source is translated.
        begun.emplace(BeginProof(line, source.FromFile() ? source.file : "", sourceText));
    }
    run.Start();
    do {
        run.Translate();
        writer->Write(translation);
        if (reader) translation.Clear();  // a source read whole keeps its translation
    } while (reader && reader->Next(sourceText));
    if (reader) nulOffset = reader->NulOffset();
    // Said also with -q: what follows the NUL is lost to the translation.
    if (nulOffset)
        std::fprintf(stderr,
                     "mnemora-cli: warning: %s holds a NUL at byte %zu (is it a binary file?): only the text before it "
                     "is translated\n",
                     host.FileName().c_str(), *nulOffset);
    run.Finish();
    writer->Commit();
    const Translator::VerificationCounts& verification = run.Verification();
    if (line.options.Verify) host.Summarize(verification);
    const bool proved = !line.proof.asked ||
                        ProveWholeProgram(line,
                                          {source.FromFile() ? source.file : "", host.FileName(), sourceText, translation,
                                           lineStarts, run.Engine(), listings.source, listings.destination, errorList,
                                           *begun},
                                          [](std::string_view text) { return Printable(text); });
    if (line.errorList) {
        if (*line.errorList == "-")
            WriteToStandardOutput(errorList);
        else
            errorList.SaveToFile(PathOf(*line.errorList));
    }
    host.PointToExtendedSyntax(run.Hint());
    return {run.Lines(), static_cast<long>(run.FlaggedLines().size()), verification.differing,
            verification.notVerifiable, run.Failed() || !proved};
}

// Whether a path ends in ".asm", in any letter case: the name of a source.
bool NamedLikeASource(const std::string& path) {
    const std::string extension = platform::Utf8FromPath(PathOf(path).extension());
    return extension.size() == 4 && (extension[1] | 0x20) == 'a' && (extension[2] | 0x20) == 's' &&
           (extension[3] | 0x20) == 'm';
}

// A source and the path its translation goes to, each as paths are compared.
struct Job {
    Source source;
    std::string output;
    bool replaced = false;  // the output is a file that a new one replaces
    platform::ComparedPath sourcePath, outputPath;
};

Job JobOf(const Source& source, const CommandLine& line) {
    Job job;
    job.source = source;
    job.output = line.output.value_or(
        source.FromFile() ? platform::Utf8FromPath(PathOf(source.file).replace_extension(".mac")) : "-");
    job.replaced = Replaced(job.output);
    if (source.FromFile()) job.sourcePath = platform::ComparedPathOf(PathOf(source.file));
    if (job.replaced) job.outputPath = platform::ComparedPathOf(PathOf(job.output));
    return job;
}

// No output (a translation or the error list) may replace an input (a source or a
// listing) or another output of the run. Every pair is checked before anything is
// written, and a clash refuses the whole run; the message says which, or is empty.
std::string OutputClash(const std::vector<Job>& jobs, const CommandLine& line) {
    std::vector<platform::ComparedPath> listings;
    for (const std::optional<std::string>& listing : {line.sourceListing, line.destListing})
        if (listing) listings.push_back(platform::ComparedPathOf(PathOf(*listing)));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        if (!job.replaced) continue;
        if (job.source.FromFile() && platform::SameFile(job.sourcePath, job.outputPath))
            return job.source.file + ": the translation would replace its own source; choose another path with -o";
        // -o naming a source while standard input is read: most likely the FILE, with
        // the output's name forgotten.
        if (!job.source.FromFile() && !job.source.sample && line.output && NamedLikeASource(job.output) &&
            fs::exists(PathOf(job.output)))
            return job.output +
                   ": the translation of standard input would replace this source; name the source as FILE, or "
                   "choose another path with -o";
        for (const Job& other : jobs)
            if (&other != &job && other.source.FromFile() && platform::SameFile(other.sourcePath, job.outputPath))
                return job.source.file + ": the translation would replace " + other.source.file +
                       ", another source of this run; translate one of them on its own with -o";
        for (std::size_t k = 0; k < i; ++k)
            if (jobs[k].replaced && platform::SameFile(jobs[k].outputPath, job.outputPath))
                return job.source.file + ": the translation would replace that of " + jobs[k].source.file + " (" +
                       job.output + "); translate one of them on its own with -o";
        for (const platform::ComparedPath& listing : listings)
            if (platform::SameFile(listing, job.outputPath))
                return job.output + ": the translation would replace a listing; choose another path with -o";
    }
    if (line.errorList && Replaced(*line.errorList)) {
        const std::string& errors = *line.errorList;
        const Job& job = jobs.front();                            // the error list takes one FILE
        std::vector<std::pair<std::string, std::string>> others;  // path, what it is
        if (job.source.FromFile()) others.emplace_back(job.source.file, "the source");
        if (job.replaced) others.emplace_back(job.output, "the translation");
        if (line.sourceListing) others.emplace_back(*line.sourceListing, "the source listing");
        if (line.destListing) others.emplace_back(*line.destListing, "the destination listing");
        for (const auto& [path, what] : others)
            if (SameFile(errors, path))
                return errors + ": the error list would replace " + what + "; choose another path for --error-list";
        // An error list is never a source; a source's name here is most likely the FILE,
        // with the error list's own name forgotten.
        if (NamedLikeASource(errors))
            return errors +
                   ": the error list would take the name of a source (*.asm); choose another path for "
                   "--error-list";
    }
    if (line.proof.WritesFiles()) {  // they take one FILE
        const Job& job = jobs.front();
        std::vector<std::pair<std::string, std::string>> others;
        // Outputs written where they stand (/dev/null) may take more than one.
        if (job.replaced || job.output == "-") others.emplace_back(job.output, "the translation");
        if (job.source.FromFile()) others.emplace_back(job.source.file, "the source");
        if (line.errorList && (Replaced(*line.errorList) || *line.errorList == "-"))
            others.emplace_back(*line.errorList, "the error list");
        if (line.sourceListing) others.emplace_back(*line.sourceListing, "the source listing");
        if (line.destListing) others.emplace_back(*line.destListing, "the destination listing");
        return ProofFilesClash(line, others);
    }
    return {};
}

// The exit status of one file, and its counts unless it could not be read or written.
struct Outcome {
    int status = kClean;
    std::optional<FileCounts> counts;
};

Outcome TranslateOne(const Job& job, const CommandLine& line, Listings& listings) {
    const Source& source = job.source;
    const std::string& output = job.output;
    try {
        CliHost host(source.Name(), line.quiet);
        const FileCounts counts = Translate(source, line, listings, output, host);
        return {counts.failed ? kInvalidOpcodes : kClean, counts};
    } catch (const FileError& error) {
        PrintError(error.what());
        return {kFailure, {}};
    } catch (const std::bad_alloc&) {
        PrintError(ToUtf8(FileError::NotEnoughMemory(FromUtf8Lenient(source.Name())).Message()));
        return {kFailure, {}};
    }
}

std::string Counted(long count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The line a batch ends with, after the reports of its files: how many files (and of
// them, how many could not be read or written), their lines, and what was reported of
// them, in the words of the reports. Numbers stay plain digits for scripts that read them.
void PrintTotals(const std::vector<Outcome>& outcomes, bool verified) {
    FileCounts sum;
    long failed = 0;
    for (const Outcome& outcome : outcomes) {
        if (!outcome.counts) {
            ++failed;
            continue;
        }
        sum.lines += outcome.counts->lines;
        sum.errors += outcome.counts->errors;
        sum.differing += outcome.counts->differing;
        sum.notVerified += outcome.counts->notVerified;
    }
    std::string totals = Counted(static_cast<long>(outcomes.size()), "file");
    if (failed > 0) totals += " (" + std::to_string(failed) + " failed)";
    totals += ", " + Counted(sum.lines, "line") + ": " + Counted(sum.errors, "error");
    if (verified)
        totals +=
            ", " + std::to_string(sum.differing) + " differ, " + std::to_string(sum.notVerified) + " not verified";
    PrintError(totals);
}

// Rows pair by number, so listings of different lengths leave rows without a partner;
// such a row translates nothing, and the user should know before wondering why.
void WarnOfUnpairedRows(const Listings& listings) {
    const int source = listings.source.Count();
    const int destination = listings.destination.Count();
    if (source == destination) return;
    PrintError("warning: the source listing has " + std::to_string(source) + " rows and the destination listing " +
               std::to_string(destination) + "; " + (source > destination ? "source" : "destination") + " rows from " +
               std::to_string(std::min(source, destination)) +
               " on have no partner (a source row without one is an invalid opcode)");
}

// Every row pair must encode the same on both sides; the faults are reported at the
// destination listing's rows, where a fix usually goes.
int CheckListings(const CommandLine& line, const Listings& listings) {
    int checked = 0;
    const std::vector<ListingRowFault> faults = CheckListingRows(listings.source, listings.destination, &checked);
    const std::string where = Printable(line.destListing.value_or(line.sourceListing.value_or("<built-in listings>")));
    for (const ListingRowFault& fault : faults) {
        std::string pair =
            ToUtf8(listings.source.Strings(fault.row)) + " / " + ToUtf8(listings.destination.Strings(fault.row));
        std::replace(pair.begin(), pair.end(), '\t', ' ');
        std::fprintf(stderr, "%s:%d: error: row %d (%s)%s: %s\n", where.c_str(), fault.row + 1, fault.row,
                     Printable(pair).c_str(),
                     fault.operand.empty() ? "" : (" with $ = " + Printable(ToUtf8(fault.operand))).c_str(),
                     Printable(ToUtf8(fault.difference)).c_str());
    }
    std::fprintf(stderr, "%s: checked %d of %d row pairs, %zu of them do not encode the same\n", where.c_str(), checked,
                 listings.source.Count(), faults.size());
    return faults.empty() ? kClean : kInvalidOpcodes;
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
        std::fputs(HelpText().c_str(), stdout);
        return kClean;
    }
    if (line.version) {
        std::puts("mnemora-cli " MNEMORA_VERSION " (build " MNEMORA_BUILD ")");
        return kClean;
    }

    Listings listings;
    try {
        const auto choice = [](const std::optional<std::string>& path) {
            return path ? ListingChoice::File(PathOf(*path)) : ListingChoice{};
        };
        SetUpListings(listings.source, listings.destination, line.options.Target, choice(line.sourceListing),
                      choice(line.destListing));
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

    if (!line.quiet) WarnOfUnpairedRows(listings);
    if (line.checkListings) return CheckListings(line, listings);
    std::vector<Job> jobs;
    if (line.sample) jobs.push_back(JobOf({"", true}, line));
    for (const std::string& file : line.files) jobs.push_back(JobOf({file}, line));
    if (jobs.empty()) jobs.push_back(JobOf({"-"}, line));
    if (const std::string clash = OutputClash(jobs, line); !clash.empty()) {
        PrintError(clash);
        return kFailure;
    }
    int status = kClean;
    std::vector<Outcome> outcomes;
    for (const Job& job : jobs) {
        outcomes.push_back(TranslateOne(job, line, listings));
        status = std::max(status, outcomes.back().status);
    }
    if (outcomes.size() > 1 && !line.quiet) PrintTotals(outcomes, line.options.Verify);
    return status;
}

}  // namespace
}  // namespace mnemora::cli

namespace {
int Main(int argc, char** argv) {
    try {
        return mnemora::cli::Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("mnemora-cli: not enough memory; nothing was written\n", stderr);
        return mnemora::cli::kFailure;
    }
}
}  // namespace

#ifdef _WIN32
// The C runtime expands wildcards in the arguments (mnemora-cli *.asm), as a POSIX shell
// would and Windows shells do not; a quoted "*.asm" stays as it is.
extern "C" {
int _dowildcard = -1;
}

int wmain(int argc, wchar_t** argv) {
    mnemora::platform::PrepareStandardStreams();
    std::vector<std::string> words = mnemora::platform::Utf8Arguments(argc, argv);
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    return Main(argc, arguments.data());
}
#else
int main(int argc, char** argv) {
    mnemora::platform::PrepareStandardDescriptors();
    return Main(argc, argv);
}
#endif
