// A whole run: which lines are translated, what the host is told and when, and that
// changes made between two lines apply from the next line on.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "engine/Workbench.h"

namespace mnemora {
namespace {

using Lines = std::vector<std::u16string>;

TEST(TranslateSource, CopiesBlankCommentAndDirectiveLinesAndTranslatesTheRest) {
    const Lines source = {
        u"   ",
        u"\t; comment",
        u"\tDB 0",
        u"\tdb\t'x'",
        u"cseg \t; comment",
        u"ENDIF",
        u"\tEND",
        u"IF1",
        u"\t.z80",
        u"BYTE EXTRN X",
        u"ENDLOOP:\tJMP\tX",
        u"RELOAD: LXI H,0",
        u"IFLAG:\tMVI A,1",
        u"COMMAND:\tCALL X",
        u"DSPLY:\tRET",
        u"DATA:\tMVI\tA,1",  // a whole directive word, but a label: the colon continues it
        u"\tEND$X\tNOP",
        u"",
        u"\x01\x02",
    };
    const Lines expected = {
        u"",
        u"\t; comment",
        u"\tDB 0",
        u"\tdb\t'x'",
        u"cseg \t; comment",
        u"ENDIF",
        u"\tEND",
        u"IF1",
        u"\t.z80",
        u"BYTE EXTRN X",
        u"ENDLOOP:\tjp\tX",
        u"RELOAD: ld\thl,0",
        u"IFLAG:\tld\ta,1",
        u"COMMAND:\tcall\tX",
        u"DSPLY:\tret",
        u"DATA:\tld\ta,1",
        u"\tEND$X\tNOP",
        u"",
        u"",
    };
    test::Workbench bench;
    EXPECT_EQ(bench.Run(source), expected);
    EXPECT_EQ(bench.Errors(), Lines{u"***ERROR*** Invalid Opcode at line  16 : \"\tEND$X\tNOP\""});
    EXPECT_EQ(bench.translator.CurrentLine, static_cast<int>(source.size()));
}

TEST(TranslateSource, ReportsProgressOncePerLineAndTheStatusAtTheFirstError) {
    test::Workbench bench;
    bench.Run({u"\tNOP", u"", u"\tFOO"});
    const Lines expected = {
        u"colour",
        u"status:No translation errors!",
        u"action:Translating line 0...",
        u"pump",
        u"action:Translating line 1...",
        u"pump",
        u"action:Translating line 2...",
        u"pump",
        u"colour",
        u"status:  1 Translation Errors!",
    };
    EXPECT_EQ(bench.host.calls, expected);
    EXPECT_EQ(bench.host.colour, StatusColour::Red);
    EXPECT_EQ(bench.Errors(), Lines{u"***ERROR*** Invalid Opcode at line   2 : \"\tFOO\""});
}

// The statements after a line's first begin in the column where the first one's
// operation begins in the translation, as TABs and then spaces; a label the Zilog target
// writes with a colon moves that column; at least one TAB, so that none stands in column 1.
TEST(TranslateSource, StatementsAfterTheFirstStandUnderItsOperation) {
    struct Case {
        TargetAssembler target;
        std::u16string line;
        Lines expected;
    };
    for (const Case& c : std::vector<Case>{
             {TargetAssembler::Macro80, u"\t\tMOV\tA,M ! INX H", {u"\t\tld\ta,(hl)", u"\t\tinc\thl"}},
             {TargetAssembler::Macro80, u"   MOV A,M!INX H", {u"   ld\ta,(hl)", u"   inc\thl"}},
             {TargetAssembler::Macro80, u"LOOP:\t  MOV A,M ! INX H", {u"LOOP:\t  ld\ta,(hl)", u"\t  inc\thl"}},
             {TargetAssembler::Macro80, u"LONGLABEL:\tMOV A,M ! INX H", {u"LONGLABEL:\tld\ta,(hl)", u"\t\tinc\thl"}},
             {TargetAssembler::Macro80, u"X:MOV A,M ! INX H", {u"X:ld\ta,(hl)", u"  inc\thl"}},
             {TargetAssembler::Zilog, u"LOOP MOV A,M ! INX H", {u"LOOP: ld\ta,(hl)", u"      inc\thl"}},
             {TargetAssembler::Macro80, u"MOV A,M ! INX H", {u"ld\ta,(hl)", u"\tinc\thl"}},
             {TargetAssembler::Macro80, u"  ! MOV A,M ! INX H", {u"\tld\ta,(hl)", u"\tinc\thl"}},
         }) {
        test::Workbench bench;
        bench.options.ExtendedSyntax = true;
        bench.options.Target = c.target;
        FillBuiltinListings(bench.sourceListing, bench.destinationListing, c.target);
        EXPECT_EQ(bench.Run({c.line}), c.expected) << ToUtf8(c.line);
    }
}

// Each entry names its line and the translation line its statement went to, in the
// list's order; lines read a stretch at a time, into a translation emptied between
// stretches, are counted from the run's first line on both sides.
TEST(TranslateSource, EntriesTellWhereTheirStatementsWent) {
    test::Workbench bench;
    bench.options.ExtendedSyntax = true;
    bench.options.Verify = true;
    std::vector<EntryPlace> places;
    bench.translator.RecordEntryPlaces(&places);
    bench.sourceText.Add(u"\tMOV\tA,M ! FOO ! DCX");
    bench.translator.StartRun();
    bench.translator.TranslateLines();
    EXPECT_EQ(bench.outputText.Count(), 3);
    bench.outputText.Clear();
    bench.sourceText.Clear();
    bench.sourceText.Add(u"\tNOP");
    bench.sourceText.Add(u"\tBAR ! INX H");
    bench.translator.TranslateLines();
    bench.translator.FinishRun();
    EXPECT_EQ(bench.Errors(), (Lines{
                                  u"***ERROR*** Invalid Opcode at line   0 : \"FOO\"",
                                  u"***ERROR*** Invalid Opcode at line   2 : \"BAR\"",
                                  u"???NOT VERIFIED??? at line   0 : 8080 (none) vs Z80 0B",
                                  u"---NOTE--- at line   0 : statements separated by '!' are written on lines of "
                                  u"their own; from here on, line numbers of the translation run ahead of the source's",
                              }));
    const auto place = [](const EntryPlace& p) { return std::tuple(p.line, p.outputLine, p.kind); };
    std::vector<std::tuple<int, int, EntryKind>> told;
    for (const EntryPlace& p : places) told.push_back(place(p));
    EXPECT_EQ(told, (std::vector<std::tuple<int, int, EntryKind>>{{0, 1, EntryKind::Error},
                                                                   {2, 4, EntryKind::Error},
                                                                   {0, 2, EntryKind::NotVerified},
                                                                   {0, 0, EntryKind::Note}}));
}

// A source read a stretch at a time is surveyed the same way before its run, the
// stretches read once more where the survey needs a second pass (names to rename):
// it translates as the whole source does, renamings, "!" in comments and all.
TEST(TranslateSource, ASourceSurveyedByStretchesTranslatesAsTheWholeOne) {
    const Lines source = {
        u"INC\tEQU\t1",       u"\tIN\tINC\t; ! MOV A,B", u"INC1:\tMOV A,M ! INX H",
        u"READ$DIR:\tNOP",     u"\tJMP\tREADDIR",        u"\tCALL READ$DIR",
        u"UR\tEQU\tB",        u"\tMOV\tA,UR\t;x",       u"M1\tMACRO\tP",
        u"\tMOV A,P",          u"\tENDM",                 u"\tM1\tC",
        u"\tMVI\tA,'\u00e9'", u"\tFOO",
    };
    for (const bool zilog : {false, true}) {
        test::Workbench whole, stretched;
        for (test::Workbench* bench : {&whole, &stretched}) {
            bench->options.ExtendedSyntax = bench->options.Verify = true;
            bench->options.Target = zilog ? TargetAssembler::Zilog : TargetAssembler::Macro80;
            FillBuiltinListings(bench->sourceListing, bench->destinationListing, bench->options.Target);
        }
        const Lines expected = whole.Run(source);
        EXPECT_EQ(expected[0], u"INC2\tEQU\t1");  // INC1 is taken
        const auto forEachStretch = [&](auto step) {
            for (std::size_t first = 0; first < source.size(); first += 3) {
                stretched.sourceText.Clear();
                for (std::size_t i = first; i < std::min(first + 3, source.size()); ++i)
                    stretched.sourceText.Add(source[i]);
                step();
            }
        };
        int passes = 0;
        do {
            forEachStretch([&] { stretched.translator.SurveyLines(); });
            ++passes;
        } while (stretched.translator.SurveyAgain());
        EXPECT_EQ(passes, 2);
        stretched.translator.StartRun();
        Lines out;
        forEachStretch([&] {
            stretched.translator.TranslateLines();
            for (int i = 0; i < stretched.outputText.Count(); ++i) out.push_back(stretched.outputText.Strings(i));
            stretched.outputText.Clear();
        });
        stretched.translator.FinishRun();
        EXPECT_EQ(out, expected);
        EXPECT_EQ(stretched.Errors(), whole.Errors());
        EXPECT_GT(whole.Errors().size(), 5u);
    }
}

// The line number of the progress text grows a digit at 10, 100 and 1000.
TEST(TranslateSource, TheProgressTextCountsPastEachNewDigit) {
    test::Workbench bench;
    bench.Run(std::vector<std::u16string>(1001, u"\tNOP"));
    std::vector<std::u16string> shown;
    for (const std::u16string& call : bench.host.calls)
        if (call.starts_with(u"action:")) shown.push_back(call.substr(7));
    ASSERT_EQ(shown.size(), 1001u);
    for (const int line : {0, 9, 10, 99, 100, 999, 1000}) {
        const std::string digits = std::to_string(line);
        EXPECT_EQ(shown[static_cast<std::size_t>(line)],
                  u"Translating line " + std::u16string(digits.begin(), digits.end()) + u"...");
    }
}

TEST(TranslateSource, AnEmptySourceOnlyResetsTheStatus) {
    test::Workbench bench;
    bench.outputText.Add(u"old");
    bench.errorList.Add(u"kept");
    bench.translator.CurrentLine = 7;
    EXPECT_TRUE(bench.Run({}).empty());
    EXPECT_EQ(bench.host.action, u"untouched");
    EXPECT_EQ(bench.host.status, u"No translation errors!");
    EXPECT_EQ(bench.host.colour, StatusColour::Maroon);
    EXPECT_EQ(bench.translator.CurrentLine, 7);
    EXPECT_EQ(bench.Errors(), Lines{u"kept"});  // the run never clears the error list
}

TEST(TranslateSource, ChangesBetweenLinesApplyFromTheNextLine) {
    test::Workbench bench;
    int pumps = 0;
    bench.host.onPump = [&] {
        ++pumps;
        if (pumps == 2) bench.options.UpperCaseOpcodes = true;
        if (pumps == 3) bench.destinationListing.SetText(u"xyz\t$\r\n");  // row 0 only
        if (pumps == 4) bench.sourceText.SetText(u"\tACI 1\r\n");         // the source shrinks
    };
    const Lines out = bench.Run({u"\tACI 1", u"\tACI 1", u"\tACI 1", u"\tACI 1", u"\tACI 1"});
    EXPECT_EQ(out, (Lines{u"\tadc\ta,1", u"\tADC\tA,1", u"\tXYZ\t1", u"", u""}));
    EXPECT_EQ(bench.translator.CurrentLine, 5);
}

// The user may edit the translation while it grows; the next line follows the edit.
TEST(TranslateSource, AnEditedTranslationIsContinuedOnALineOfItsOwn) {
    for (const std::u16string& widening : {std::u16string(), std::u16string(u"\u0100")}) {
        test::Workbench bench;
        int pumps = 0;
        bench.host.onPump = [&] {
            if (++pumps == 2) bench.outputText.SetText(u"edited" + widening);  // no line end at its end
        };
        EXPECT_EQ(bench.Run({u"\tNOP", u"\tMOV A,B", u"\tRET"}), (Lines{u"edited" + widening, u"\tld\ta,B", u"\tret"}));
    }
}

TEST(TranslateSource, AnEditedSourceListingIsSeenByTheNextLookup) {
    test::Workbench bench;
    bench.host.onPump = [&] {
        if (bench.translator.CurrentLine == 1) {
            bench.sourceListing.SetText(u"NOP\r\n");
            bench.destinationListing.SetText(u"halt\r\n");
        }
    };
    EXPECT_EQ(bench.Run({u"\tNOP", u"\tNOP", u"\tRET"}), (Lines{u"\tnop", u"\thalt", u"\tRET"}));
    EXPECT_EQ(bench.Errors().size(), 1u);

    // An edit of the source row alone moves where the operand goes in the same Z80 row.
    test::Workbench placeholder;
    placeholder.sourceListing.SetText(u"ZAP\t$\r\n");
    placeholder.destinationListing.SetText(u"zap $x\r\n");
    placeholder.host.onPump = [&] {
        if (placeholder.translator.CurrentLine == 1) placeholder.sourceListing.SetText(u"ZAP\tX\r\n");
    };
    EXPECT_EQ(placeholder.Run({u"\tZAP 1", u"\tZAP 1"}), (Lines{u"\tzap 1x", u"\tzap $1"}));
}

// A text held as Windows-1252 bytes and the same text held in UTF-16 (one character
// beyond the code page widens the whole list) must translate alike, errors included.
TEST(TranslateSource, BytesAndUtf16GiveTheSameTranslation) {
    std::u16string source;
    const std::u16string sample[] = {
        u"LOOP:\tMVI\tA,';'\t; comment",
        u"\tFOO\tBAR",
        u"",
        u"\t; only a comment",
        u"\tDB 0",
        u"LABEL::",
        u"\tlxi h , (X)+1",
        u"\tRST 7",
        u"caf\u00e9:\tNOP",
        u"\tPUSH X",
        u"\tMOV\tM,A\t;\t\u20ac",
        u"\tmvi a,\u2019x\u2019",
        u"\tLXI\tSP,STACK;top",
        u"\tSTAX\tB",
        u"\tJMP  (X)",
        u"\tCPI\t'\"'",
    };
    for (int i = 0; i < 200; ++i) source += sample[i % 16] + u"\r\n";

    test::Workbench bytes;
    bytes.sourceText.SetText(source + u"\tMOV A,B\t; x");
    ASSERT_TRUE(bytes.sourceText.IsNarrow());
    bytes.translator.TranslateSource();

    test::Workbench wide;
    wide.sourceText.SetText(source + u"\tMOV A,B\t; \u0100");  // no Windows-1252 byte for U+0100
    ASSERT_FALSE(wide.sourceText.IsNarrow());
    wide.translator.TranslateSource();

    ASSERT_EQ(bytes.outputText.Count(), 201);
    ASSERT_EQ(wide.outputText.Count(), 201);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(bytes.outputText.Strings(i), wide.outputText.Strings(i)) << "line " << i;
    EXPECT_EQ(bytes.outputText.Strings(200), u"\tld\ta,B\t\t\t; x");
    EXPECT_EQ(wide.outputText.Strings(200), u"\tld\ta,B\t\t\t; \u0100");
    EXPECT_TRUE(bytes.errorList.Text() == wide.errorList.Text());
    EXPECT_EQ(bytes.errorList.Count(), 38);
}

// A line with characters beyond Windows-1252 is translated as its UTF-8 bytes; its
// characters come through whole, a lone surrogate too, and the comment column counts
// them as UTF-16 does: one for each character, two for one beyond U+FFFF.
TEST(TranslateSource, CharactersBeyondWindows1252ComeThroughAndCountAsInUtf16) {
    test::Workbench bench;
    const std::u16string lone(1, char16_t(0xD800));
    const Lines output = bench.Run({
        u"\u4e2d\u6587: MVI A,1 ;c",
        u"\U0001F600\U0001F600\U0001F600: MVI A,1 ;c",
        u"\tMVI\tA,'" + lone + u"'\t; " + lone,
        u"\tXYZ\t\U0001F600",
    });
    EXPECT_EQ(output, (Lines{
                          u"\u4e2d\u6587: ld\ta,1\t\t\t\t; c",
                          u"\U0001F600\U0001F600\U0001F600: ld\ta,1\t\t\t; c",
                          u"\tld\ta,'" + lone + u"'\t\t\t; " + lone,
                          u"\tXYZ\t\U0001F600",
                      }));
    EXPECT_EQ(bench.Errors(), Lines{u"***ERROR*** Invalid Opcode at line   3 : \"\tXYZ\t\U0001F600\""});
}

// The label part and the key are found in the bytes and told in characters: a label
// beyond ASCII is kept whole, with extended syntax too, a translated line beside it is
// verified from where its code starts, and a row of the user's with such a character in
// its key is found (its line is listed as not verified: neither side encodes it).
TEST(TranslateSource, LabelsAndKeysBeyondWindows1252AreFoundInTheBytes) {
    for (const bool extended : {false, true}) {
        test::Workbench bench;
        bench.options.ExtendedSyntax = extended;
        bench.options.Verify = true;
        bench.sourceListing.Add(u"FO\u00c9\t$");
        bench.destinationListing.Add(u"fo\u00e9 $");
        EXPECT_EQ(bench.Run({u"\u4e2d\u6587:\tMVI\tA,1 ; \u0100", u"\tFO\u00c9\t1\t; \u0100"}),
                  (Lines{u"\u4e2d\u6587:\tld\ta,1\t\t\t; \u0100", u"\tfo\u00e9 1\t\t\t\t; \u0100"}))
            << "extended syntax: " << extended;
        EXPECT_EQ(bench.translator.Verification().verified, 1);
        EXPECT_EQ(bench.translator.Verification().notVerifiable, 1);
        EXPECT_EQ(bench.Errors(), Lines{u"???NOT VERIFIED??? at line   1 : 8080 (none) vs Z80 (none)"});
    }
}

// The byte path against the UTF-16 path on lines put together at random from the
// pieces that matter to the splitting (quotes, separators, blanks, case), under several
// option sets: any difference is a fault of one of them.
TEST(TranslateSource, BytesAndUtf16AgreeOnRandomLines) {
    static constexpr std::u16string_view kPieces[] = {
        u"MOV", u"mvi",   u"LXI",      u"Push", u"POP",    u"DAD",    u"RST", u"JMP", u"CALL",  u"DB",
        u"ORG", u"ENDIF", u"BYTE EXT", u"A",    u"b",      u"H",      u"M",   u"SP",  u"PSW",   u"L1:",
        u"X::", u"(",     u")",        u"'",    u"\"",     u";",      u":",   u",",   u" ",     u"\t",
        u"  ",  u"$",     u"0+",       u"1",    u"\u00e9", u"\u20ac", u"!",   u"*",   u"DATA:",
    };
    std::mt19937 random(1216);
    std::u16string source;
    for (int line = 0; line < 4000; ++line) {
        for (int n = static_cast<int>(random() % 9); n > 0; --n) source += kPieces[random() % std::size(kPieces)];
        source += u"\r\n";
    }
    // A statement after "!" stands under the operation, counted in characters.
    source += u"\u00e9:  MOV A,B ! INX H\r\n";
    // The last four sets with extended syntax, which reads the lines as bytes too.
    for (int set = 0; set < 8; ++set) {
        test::Workbench bytes, wide;
        for (test::Workbench* bench : {&bytes, &wide}) {
            bench->options.UpperCaseOpcodes = set & 1;
            bench->options.UpperCaseOperands = set & 2;
            bench->options.FixedComment = (set & 3) != 2;
            bench->options.PadSpaces = set & 3;
            bench->options.ExtendedSyntax = set & 4;
        }
        bytes.sourceText.SetText(source);
        wide.sourceText.SetText(source + u"; \u0100");  // a comment line, copied; it widens the text
        ASSERT_TRUE(bytes.sourceText.IsNarrow());
        ASSERT_FALSE(wide.sourceText.IsNarrow());
        bytes.translator.TranslateSource();
        wide.translator.TranslateSource();
        ASSERT_EQ(wide.outputText.Count(), bytes.outputText.Count() + 1);
        for (int i = 0; i < bytes.outputText.Count(); ++i)
            ASSERT_EQ(bytes.outputText.Strings(i), wide.outputText.Strings(i))
                << "option set " << set << ", line " << i << ": "
                << testing::PrintToString(bytes.sourceText.Strings(i));
        EXPECT_TRUE(bytes.errorList.Text() == wide.errorList.Text());
    }
}

// The lines of a list are ended by CR LF only; a lone CR in a row and a lone LF at the
// front of an operand (texts set by hand can hold them) make a CR LF together, which
// ends a line in the output text, whichever way the line was written.
TEST(TranslateSource, ACarriageReturnThatMeetsALineFeedEndsALine) {
    for (const bool wideSource : {false, true}) {
        test::Workbench bench;
        bench.sourceListing.SetText(u"X\t$\r\n");
        bench.destinationListing.SetText(u"y\r$\r\n");
        bench.sourceText.SetText(std::u16string(u"\tX\t\nB\t; a\rb\r\n") + (wideSource ? u"; \u0100" : u""));
        ASSERT_EQ(bench.sourceText.IsNarrow(), !wideSource);
        bench.translator.TranslateSource();
        EXPECT_EQ(bench.outputText.Strings(0), u"\ty") << wideSource;
        EXPECT_EQ(bench.outputText.Strings(1), u"B\t\t\t\t; a\rb") << wideSource;
    }
}

// A host that asks for the statements' bytes gets each translated statement's encodings
// on both sides, with or without verification, on the byte path and with extended
// syntax: the line it came from, the output line it went to, and the verdict; a register
// alias reads as its register, and lines no row translates give none. Verification
// alone counts and lists; bytes alone leave the error list and the counts as they were.
TEST(TranslateSource, StatementBytesAreToldWithOrWithoutVerification) {
    using Verdict = TranslationCheck::Verdict;
    for (const bool extended : {false, true}) {
        for (const bool verify : {false, true}) {
            test::Workbench bench;
            bench.options.ExtendedSyntax = extended;
            bench.options.Verify = verify;
            // A row whose Z80 side sets the carry where the 8080 side turns it over.
            bench.sourceListing.SetText(u"CMC\r\n" + bench.sourceListing.Text());
            bench.destinationListing.SetText(u"scf\r\n" + bench.destinationListing.Text());
            std::vector<StatementBytes> bytes;
            bench.translator.RecordStatementBytes(&bytes);
            Lines source{u"; a comment", u"UR\tEQU\tB",  u"LOOP:\tMVI\tA,UR+1\t; load",
                         u"\tCMC",       u"\tORG\t100H", u"\tJMP\tLOOP",
                         u"\tMOV\tA,UR", u"\tDCX"};
            // Two statements of one line go to lines of their own.
            if (extended) source.push_back(u"\tINX\tH ! CMC");
            bench.Run(source);
            const auto told = [](const StatementBytes& b) {
                return std::tuple(b.line, b.outputLine, b.bytes8080, b.bytesZ80, b.verdict);
            };
            std::vector<std::tuple<int, int, std::u16string, std::u16string, Verdict>> got;
            for (const StatementBytes& b : bytes) got.push_back(told(b));
            std::vector<std::tuple<int, int, std::u16string, std::u16string, Verdict>> expected{
                {2, 2, u"3E n=UR+1", u"3E n=UR+1", Verdict::Same},
                {3, 3, u"3F", u"37", Verdict::Differs},
                {5, 5, u"C3 nn=LOOP", u"C3 nn=LOOP", Verdict::Same},
                {7, 7, u"", u"0B", Verdict::NotEncodable}};
            // Without extended syntax the line with the alias is kept as written.
            if (extended) {
                expected.insert(expected.begin() + 3, {6, 6, u"78", u"78", Verdict::Same});
                expected.push_back({8, 8, u"23", u"23", Verdict::Same});
                expected.push_back({8, 9, u"3F", u"37", Verdict::Differs});
            }
            EXPECT_EQ(got, expected) << "extended syntax " << extended << ", verify " << verify;
            EXPECT_EQ(bench.translator.Verification().differing, verify ? (extended ? 2 : 1) : 0);
            EXPECT_EQ(bench.translator.Verification().verified, verify ? (extended ? 6 : 3) : 0);
            const Lines errors = bench.Errors();
            EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                    [](const std::u16string& e) {
                                        return e.starts_with(u"+++DIFFERS+++") || e.starts_with(u"???NOT VERIFIED???");
                                    }),
                      verify ? (extended ? 3 : 2) : 0);
        }
    }
}

// Statements that one row translates are told each as its own: again with the same
// operand, in another letter case, by a shorter key (MOV C takes the row of MOV A,$ and
// is no 8080 instruction), with other values; and as the row says after it changed.
TEST(TranslateSource, StatementsOfOneRowAreToldEachAsTheRowSays) {
    using Verdict = TranslationCheck::Verdict;
    test::Workbench bench;
    bench.options.Verify = true;
    std::vector<StatementBytes> bytes;
    bench.translator.RecordStatementBytes(&bytes);
    const Lines source{u"\tMOV\tA,C",   u"\tmov\ta,c",   u"\tMOV\tC",        u"\tMVI\tA,K5",
                       u"\tMVI\tA, k6", u"\tMVI\tA,(K4)", u"\tMVI\tA,(K4)+1", u"\tMVI\tA,(K4)"};
    using Told = std::vector<std::tuple<std::u16string, std::u16string, Verdict>>;
    const auto run = [&] {
        bytes.clear();
        bench.Run(source);
        Told told;
        for (const StatementBytes& b : bytes) told.emplace_back(b.bytes8080, b.bytesZ80, b.verdict);
        return told;
    };
    const Told expected{{u"79", u"79", Verdict::Same},
                        {u"79", u"79", Verdict::Same},
                        {u"", u"79", Verdict::NotEncodable},
                        {u"3E n=K5", u"3E n=K5", Verdict::Same},
                        {u"3E n=k6", u"3E n=k6", Verdict::Same},
                        {u"3E n=(K4)", u"3E n=0+(K4)", Verdict::Same},
                        {u"3E n=(K4)+1", u"3E n=0+(K4)+1", Verdict::Same},
                        {u"3E n=(K4)", u"3E n=0+(K4)", Verdict::Same}};
    EXPECT_EQ(run(), expected);
    // MOV A,$ and MVI A,$ now write to B.
    std::u16string destination;
    for (int row = 0; row < bench.destinationListing.Count(); ++row) {
        const std::u16string pattern = bench.sourceListing.Strings(row);
        destination += pattern == u"MOV\tA,$" || pattern == u"MVI\tA,$" ? u"\tld\tb,$"
                                                                          : bench.destinationListing.Strings(row);
        destination += u"\r\n";
    }
    bench.destinationListing.SetText(destination);
    Told changed = expected;
    for (auto& [of8080, ofZ80, verdict] : changed) {
        ofZ80.replace(0, 2, ofZ80 == u"79" ? u"41" : u"06");
        if (verdict == Verdict::Same) verdict = Verdict::Differs;
    }
    EXPECT_EQ(run(), changed);
}

}  // namespace
}  // namespace mnemora
