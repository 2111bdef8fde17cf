#include "cli/CommandLine.h"

#include "platform/FileAccess.h"
#include "platform/FilePaths.h"

#include <getopt.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

namespace mnemora::cli {

const char* const kHelpText =
    R"(Usage: mnemora-cli [OPTION]... [FILE]...
Translate Intel 8080 assembly sources (MACRO-80 syntax) into Zilog Z80 sources.

Each FILE is translated line by line with the opcode translation listings and
written beside it with the extension replaced by ".mac" (FOO.ASM becomes FOO.mac;
a name without extension gets ".mac" appended). With no FILE, or when FILE is -,
read standard input and write standard output. Blank lines, comment lines and
assembler directives pass through unchanged; labels and comments stay with
their instructions.

Files are read as UTF-16 or UTF-8 when they start with a byte-order mark, as
Windows-1252 otherwise, and written in Windows-1252 with CR LF line ends. An
existing output file is replaced only once the new one is complete.

Output:
  -o, --output=PATH          write the translation to PATH (- for standard
                             output); only with one FILE
      --error-list=PATH      write the error list (one entry per invalid
                             opcode, as the desktop program lists them; - for
                             standard output when the translation goes
                             elsewhere); only with one FILE
  -q, --quiet                report nothing of the translation on standard
                             error (no errors, warnings, notes or counts; the
                             exit status still tells); a file that cannot be
                             read or written, or whose text a NUL ends early,
                             is still named

Layout of the translation:
      --upper                upper-case the Z80 mnemonics and registers
      --upper-operands       upper-case the operands too (implies --upper)
      --comment-column=N     start comments towards column N: 32 to 96 in steps
                             of 8 (default 48)
      --append-tabs=N        instead, put N+1 TABs between code and comment
                             (N from 0 to 6)
      --pad=N                put N spaces after the ";" of a comment (0 to 6,
                             default 1)

Sources written for other 8080 assemblers (Digital Research ASM/MAC, Intel
ASM80, MACRO-80 with macros, AS, TASM):
  -x, --extended-syntax      read them too (off by default; without it every
                             translation stays as it always was). With it:
     - a name in column 1 is a label without its colon:
         START JMP INIT   gives   START jp INIT
       a mnemonic or directive word in column 1 is a label only when a
       mnemonic follows it (IFF RST 3), else the instruction (ORG 100H);
     - directives behind names pass through, with no error:
         COUNT EQU 10,  MSG: DB 'Hi',0,  BUF DS 64,  SAVE MACRO REG
       SET (a Z80 instruction) becomes DEFL; NAME:: labels are labels
     - MACRO/ENDM, REPT, IRP, IRPC, LOCAL, EXITM pass through, lines inside
       a macro are translated, calls of the file's own macros pass through;
       a line whose opcode is built from parameters (J&COND) is an error
     - "!" separates statements, each written on a line of its own:
         MOV A,M ! ORA A   gives   ld a,(hl)   and   or a   on two lines
       (in a file that does so, "!" in a comment followed by a statement
       starts that statement); line numbers of the translation then run
       ahead of the source's, while diagnostics name the source line
     - a symbol named like a Z80 word the 8080 leaves free (INC, EX, JR, IX,
       R, Z, ...) is renamed everywhere, outside quotes and comments:
         INC EQU 0DBH ... IN INC   gives   INC1 EQU 0DBH ... in a,(INC1)
       and one named like a word of both (IN, ADD, DAA, NOP, DEFB, AND, ...)
       where it is a label or a value, never where it is the operation:
         IN DB 'N' ... IN IN   gives   IN1 DB 'N' ... in a,(IN1)
       with --target=zilog also a macro parameter named like a Z80 register
       or condition (M, SP), inside its macro
     - a $ inside a name, which Digital Research's assemblers ignore
       (READ$DIR is READDIR), is left out for --target=zilog, and for m80
       where the file spells the name in two ways
     - two labels on one line (A1:B1: NOP) are written on lines of their own
     - a register or instruction name where a value belongs is the number
       these assemblers give it (B is 0, M 6, RET its opcode 0C9H):
         MVI H,RET   gives   ld h,0C9H      CPI M   gives   cp 6
       unless the file defines that name itself
     - a name the file defines where a register belongs is the register of
       its value, followed through SET in line order (a number too):
         UR EQU B ... MOV A,UR ! PUSH UR   gives   ld a,b   and   push bc
       a value not settled before the use, or naming no register there, is
       an error
     - .8080 becomes .Z80; a line with * in column 1 is a comment; so is a
       control line with $ in column 1 for --target=zilog; directives of AS
       and TASM (error, cpu, .org, #define, ...) pass through
     Each renaming, each name written as a number or a register, the first
     "!" split and each statement found in a comment are reported as a note
     (no error):
       FILE:LINE: note: TEXT

Target assembler:
      --target=ASM           write for ASM: m80 (the default) is MACRO-80 in
                             its Z80 mode, whose SBC takes one operand
                             ("sbc b"); zilog is standard Zilog syntax, as
                             pasmo, zmac, sjasmplus, z88dk and asm80 read it:
                             "sbc a,b", and with -x every label of an
                             instruction gets one colon (NAME:: and a label
                             without colon become NAME:), a statement in
                             column 1 moves off it and .8080 becomes a
                             comment instead of .Z80. The zilog forms come from
                             a destination listing of their own (see --dump).

Proof of the translation:
      --verify               encode every translated line as an 8080 and as a
                             Z80 instruction and report each line whose bytes
                             differ:
                               FILE:LINE: error: translation differs:
                                 8080 3E n=B vs Z80 78
                             (opcode bytes in hex, n= or nn= the operand
                             expression, compared without blanks and letter
                             case, numbers by their value, and in the 8080
                             operand a register or instruction name by the
                             number 8080 assemblers give it, shown as in
                             n=RET (RET=0C9H)); each line that cannot be
                             proven (one side has no encoding for it, or a
                             macro parameter stands in it) is a warning:
                               FILE:LINE: warning: not verified: REASON
                             and at the end of each FILE, unless -q is given,
                             how many lines were verified and how many could
                             not be
      --require-proof        --verify, and exit 1 unless every translated line
                             is proven the same (a line not verified counts
                             as one that differs)
      --check-listings       check the listings instead of translating: every
                             row pair, with "$" standing for a symbol or a
                             register, must encode the same on both sides;
                             each row that does not is reported as
                               LISTING:LINE: error: row N ...
                             (N counts rows from 0, LINE from 1)

Opcode translation listings (one row per line; row i of the source listing
pairs with row i of the destination listing; "$" marks the operand):
      --source-listing=PATH  8080 patterns from PATH instead of the built-in ones
      --dest-listing=PATH    Z80 forms from PATH instead of the built-in ones
      --dump=WHAT            write WHAT to standard output and exit; WHAT is
                             source-listing or dest-listing (a starting point
                             for listings of your own; the destination listing
                             of --target), or sample

Built-in sample (MINIMON, a small machine-code monitor for CP/M):
      --sample               translate the sample instead of a FILE; the
                             translation goes to standard output unless -o
                             names a file

  -h, --help                 show this help and exit
      --version              show the version and exit

Each invalid opcode (a line no listing row translates) is reported as
  FILE:LINE: error: invalid opcode: TEXT
and the line is still written, as the source had it. So is a line that Z80
assemblers would read otherwise than 8080 assemblers do (without -x: a
register or instruction name where a value belongs, a name Z80 assemblers
reserve used as a symbol, "!" between statements; with -x what it cannot
translate of these), reported with the reason:
  FILE:LINE: error: not translated: REASON

With more than one FILE the run ends, unless -q is given, with one line of
totals: the files, followed by (N failed) when N of them could not be read or
written, their source lines, the errors above (invalid opcodes and lines not
translated) and, with --verify, the lines that differ and those not verified:
  mnemora-cli: 3 files, 2048 lines: 2 errors, 0 differ, 1 not verified

Exit status:
  0  every FILE was translated without an invalid opcode
  1  some line had an invalid opcode or was not translated or, with
     --verify, had a translation that differs, or with --require-proof,
     could not be verified (the translation was still written); with
     --check-listings, some row pair does not encode the same
  2  a usage error, or a file could not be read or written
With --verify, exit 0 allows lines that are not verified; with
--require-proof, exit 0 means that every translated line is proven.

Examples:
  mnemora-cli monitor.asm              writes monitor.mac
  mnemora-cli --upper -o - util.asm    prints the translation
  mnemora-cli *.asm                    translates a whole folder
  mnemora-cli -x basic.asm             reads a Digital Research source
  mnemora-cli --verify --target=zilog monitor.asm
                                       writes for pasmo and proves each line
  mnemora-cli -q --require-proof monitor.asm && echo proven
                                       says "proven" only when every
                                       translated line is

See mnemora-cli(1) for more.
)";

namespace {

enum LongOnly {
    kUpper = 256,
    kUpperOperands,
    kCommentColumn,
    kAppendTabs,
    kPad,
    kSourceListing,
    kDestListing,
    kDump,
    kErrorList,
    kVersion,
    kSample,
    kTarget,
    kVerify,
    kCheckListings,
    kRequireProof,
};

const option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"upper", no_argument, nullptr, kUpper},
    {"upper-operands", no_argument, nullptr, kUpperOperands},
    {"comment-column", required_argument, nullptr, kCommentColumn},
    {"append-tabs", required_argument, nullptr, kAppendTabs},
    {"pad", required_argument, nullptr, kPad},
    {"source-listing", required_argument, nullptr, kSourceListing},
    {"dest-listing", required_argument, nullptr, kDestListing},
    {"dump", required_argument, nullptr, kDump},
    {"error-list", required_argument, nullptr, kErrorList},
    {"version", no_argument, nullptr, kVersion},
    {"sample", no_argument, nullptr, kSample},
    {"extended-syntax", no_argument, nullptr, 'x'},
    {"target", required_argument, nullptr, kTarget},
    {"verify", no_argument, nullptr, kVerify},
    {"check-listings", no_argument, nullptr, kCheckListings},
    {"require-proof", no_argument, nullptr, kRequireProof},
    {nullptr, 0, nullptr, 0},
};

int ParseCount(const char* name, const char* text, OptionRange range) {
    int value = -1;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (*text == '\0' || error != std::errc() || stop != end || !range.Holds(value))
        throw UsageError(std::string("--") + name + " takes a whole number from " + std::to_string(range.least) +
                         " to " + std::to_string(range.most) +
                         (range.step > 1 ? " in steps of " + std::to_string(range.step) : std::string()) + ", not '" +
                         text + "'");
    return value;
}

Dump ParseDump(const char* text) {
    if (std::strcmp(text, "source-listing") == 0) return Dump::SourceListing;
    if (std::strcmp(text, "dest-listing") == 0) return Dump::DestListing;
    if (std::strcmp(text, "sample") == 0) return Dump::Sample;
    throw UsageError(std::string("--dump takes source-listing, dest-listing or sample, not '") + text + "'");
}

TargetAssembler ParseTarget(const char* text) {
    if (std::strcmp(text, "m80") == 0) return TargetAssembler::Macro80;
    if (std::strcmp(text, "zilog") == 0) return TargetAssembler::Zilog;
    throw UsageError(std::string("--target takes m80 or zilog, not '") + text + "'");
}

// Why getopt refused the word it just read: a flag given a value ("--upper=yes"), or
// an option it does not know, long or short, named in the same words either way.
// getopt's own optopt holds the long option's code in the first case, which is no
// character to print.
std::string RefusedOption(int argc, char** argv) {
    const std::string_view word = optind - 1 < argc && optind >= 1 ? argv[optind - 1] : "";
    if (word.substr(0, 2) == "--") {
        const std::string_view name = word.substr(2, word.find('=') - 2);
        if (word.find('=') != std::string_view::npos)
            for (const option* o = kLongOptions; o->name != nullptr; ++o)
                if (o->has_arg == no_argument && name == o->name)
                    return "option '--" + std::string(name) + "' takes no value";
        return "unrecognized option '" + std::string(word) + "'";
    }
    return std::string("unrecognized option '-") + static_cast<char>(optopt) + "'";
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    bool commentColumn = false;
    bool appendTabs = false;
    opterr = 0;
    optind = 0;  // a fresh scan, also when called more than once in a process
    // Only the last word can lack its value (any word after an option is its value);
    // kept before getopt, which may move the files behind it.
    const std::string lastWord = argc > 1 ? argv[argc - 1] : "";
    for (;;) {
        const int code = getopt_long(argc, argv, ":o:qhx", kLongOptions, nullptr);
        if (code == -1) break;
        switch (code) {
            case 'o': line.output = optarg; break;
            case 'q': line.quiet = true; break;
            case 'h': line.help = true; break;
            case 'x': line.options.ExtendedSyntax = true; break;
            case kUpper: line.options.UpperCaseOpcodes = true; break;
            case kUpperOperands:
                line.options.UpperCaseOpcodes = true;
                line.options.UpperCaseOperands = true;
                break;
            case kCommentColumn:
                line.options.FixedTabPos = ParseCount("comment-column", optarg, kCommentColumns);
                commentColumn = true;
                break;
            case kAppendTabs:
                line.options.AppendTabs = ParseCount("append-tabs", optarg, kAppendedTabs);
                line.options.FixedComment = false;
                appendTabs = true;
                break;
            case kPad: line.options.PadSpaces = ParseCount("pad", optarg, kPaddingSpaces); break;
            case kSourceListing: line.sourceListing = optarg; break;
            case kDestListing: line.destListing = optarg; break;
            case kDump: line.dump = ParseDump(optarg); break;
            case kErrorList: line.errorList = optarg; break;
            case kVersion: line.version = true; break;
            case kSample: line.sample = true; break;
            case kTarget: line.options.Target = ParseTarget(optarg); break;
            case kVerify: line.options.Verify = true; break;
            case kCheckListings: line.checkListings = true; break;
            case kRequireProof:
                line.options.Verify = true;
                line.requireProof = true;
                break;
            case ':': throw UsageError("option '" + lastWord + "' needs a value");
            default: throw UsageError(RefusedOption(argc, argv));
        }
    }
    for (int i = optind; i < argc; ++i) line.files.emplace_back(argv[i]);

    if (commentColumn && appendTabs) throw UsageError("--comment-column and --append-tabs exclude each other");
    if (line.sample && !line.files.empty()) throw UsageError("--sample takes no FILE");
    if (line.checkListings && (line.sample || !line.files.empty()))
        throw UsageError("--check-listings checks the listings only; it takes no FILE");
    const std::size_t inputs = std::max<std::size_t>(line.files.size(), 1);
    if (line.output && inputs > 1) throw UsageError("--output takes only one FILE");
    if (line.errorList && inputs > 1) throw UsageError("--error-list takes only one FILE");
    const auto toStandardOutput = [](const std::string& path) {
        return path == "-" || platform::StreamDescriptor(platform::PathFromUtf8(path)) == STDOUT_FILENO;
    };
    const bool translationToStandardOutput =
        line.output ? toStandardOutput(*line.output) : line.sample || line.files.empty() || line.files[0] == "-";
    if (line.errorList && toStandardOutput(*line.errorList) && translationToStandardOutput && !line.checkListings &&
        line.dump == Dump::None)
        throw UsageError("--error-list writes to standard output only when the translation goes elsewhere (-o PATH)");
    return line;
}

}  // namespace mnemora::cli
