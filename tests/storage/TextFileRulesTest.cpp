// Reading and writing files: byte-order marks, encodings, line ends, NUL, and what a
// save writes back. Every case goes through real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/FileError.h"
#include "storage/LineList.h"
#include "storage/TextRules.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

struct FileCase {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> lines;
    std::string textFormSaved;  // what the text form writes back
    std::string itemFormSaved;  // what the item form writes back
};

std::string B(const char* bytes, std::size_t size) { return std::string(bytes, size); }

const std::vector<FileCase>& FileCases() {
    static const std::vector<FileCase> cases = {
        {"crlf_without_final", "A\r\nB", {u"A", u"B"}, "A\r\nB", "A\r\nB\r\n"},
        {"lf_only", "A\nB\n", {u"A", u"B"}, "A\r\nB\r\n", "A\r\nB\r\n"},
        {"lf_then_cr", "A\n\rB", {u"A", u"", u"B"}, "A\r\n\r\nB", "A\r\n\r\nB\r\n"},
        {"cr_then_crlf", "A\r\r\nB", {u"A", u"", u"B"}, "A\r\n\r\nB", "A\r\n\r\nB\r\n"},
        {"final_empty_line", "A\r\n\r\n", {u"A", u""}, "A\r\n\r\n", "A\r\n\r\n"},
        {"only_crlf", "\r\n", {u""}, "\r\n", "\r\n"},
        {"empty", "", {}, "", ""},
        {"only_utf8_mark", "\xEF\xBB\xBF", {}, "", ""},
        {"ansi_stops_at_nul", B("A\0D\0D\0", 6), {u"A"}, "A", "A\r\n"},
        {"utf16le",
         B("\xFF\xFE"
           "A\0\r\0\n\0B\0",
           10),
         {u"A", u"B"},
         "A\r\nB",
         "A\r\nB\r\n"},
        // An odd last byte is half a character only where the text reaches it.
        {"utf16le_nul_before_odd_byte",
         B("\xFF\xFE"
           "A\0\r\0\n\0B\0\0\0C",
           13),
         {u"A", u"B"},
         "A\r\nB",
         "A\r\nB\r\n"},
        {"utf16be", B("\xFE\xFF\0A\0\r\0\n\0B", 10), {u"A", u"B"}, "A\r\nB", "A\r\nB\r\n"},
        {"utf16le_mark_wins_over_nul", B("\xFF\xFE\0\0", 4), {}, "", ""},
        {"short_mark_is_ansi", "\xFF", {u"\u00FF"}, "\xFF", "\xFF\r\n"},
        // Windows-1252 round trip, the five undefined bytes included.
        {"cp1252",
         "\x80\x81\x8D\x8F\x90\x9D\x9F\xE9",
         {u"\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00E9"},
         "\x80\x81\x8D\x8F\x90\x9D\x9F\xE9",
         "\x80\x81\x8D\x8F\x90\x9D\x9F\xE9\r\n"},
        // Read as UTF-8, written in Windows-1252: what it cannot hold becomes one "?".
        {"utf8_to_cp1252",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\x88\x9E",
         {u"caf\u00E9 \u20AC \U0001F600 \u221E"},
         "caf\xE9 \x80 ? ?",
         "caf\xE9 \x80 ? ?\r\n"},
        {"utf16_lone_surrogate",
         B("\xFF\xFE\x00\xD8"
           "A\0",
           6),
         {u"\xD800"
          u"A"},
         "?A",
         "?A\r\n"},
    };
    return cases;
}

class TextFileRules : public ::testing::TestWithParam<FileCase> {};

TEST_P(TextFileRules, ReadsLinesAndWritesThemBack) {
    const FileCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir / "in.txt", c.bytes);

    LineList text;
    text.LoadFromFile(dir / "in.txt");
    LineList items(LineList::Form::Items);
    items.LoadFromFile(dir / "in.txt");
    for (const LineList* list : {&text, &items}) {
        ASSERT_EQ(list->Count(), static_cast<int>(c.lines.size()));
        for (int i = 0; i < list->Count(); ++i) EXPECT_EQ(list->Strings(i), c.lines[static_cast<std::size_t>(i)]);
    }

    text.SaveToFile(dir / "text.txt");
    items.SaveToFile(dir / "items.txt");
    EXPECT_EQ(ReadBytes(dir / "text.txt"), c.textFormSaved);
    EXPECT_EQ(ReadBytes(dir / "items.txt"), c.itemFormSaved);
}

INSTANTIATE_TEST_SUITE_P(Files, TextFileRules, ::testing::ValuesIn(FileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A text that cannot be decoded is an error naming where the first ill-formed
// sequence starts (the byte-order mark counted), and the list keeps what it had.
TEST(StrictUtf8, IllFormedSequencesAreRefusedWithTheirOffset) {
    const std::vector<std::string> illFormed = {
        "\xC0\x80",          // overlong NUL
        "\xE0\x80\x80",      // overlong three-byte form
        "\xF0\x80\x80\x80",  // overlong four-byte form
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xE2\x82",          // truncated at the end
        "\xE2\x82"
        "A",     // truncated before another character
        "\x80",  // a lone continuation byte
        "\xF8\x88\x80\x80\x80",
    };
    for (const std::string& bad : illFormed) {
        LineList list;
        list.SetText(u"former");
        try {
            list.LoadFromBytes(
                "\xEF\xBB\xBF"
                "ok\r\n" +
                    bad,
                u"file \"x.asm\"");
            ADD_FAILURE() << "no error for bytes " << testing::PrintToString(bad);
        } catch (const FileError& error) {
            EXPECT_EQ(error.Message(), u"Cannot decode file \"x.asm\": ill-formed UTF-8 at byte 7");
        }
        EXPECT_EQ(list.Text(), u"former") << "bytes: " << testing::PrintToString(bad);
    }
    LineList list;
    list.LoadFromBytes("\xEF\xBB\xBF\xF4\x8F\xBF\xBF\xEF\xBF\xBF\xC2\x80");
    EXPECT_EQ(list.Strings(0), u"\U0010FFFF\uFFFF\u0080");
}

// Half a UTF-16 character at the end is no text: an error naming that byte, whichever
// byte order, and the list keeps what it had.
TEST(StrictUtf16, AnOddLastByteIsRefusedWithItsOffset) {
    for (const std::string& bytes : {B("\xFF\xFE"
                                       "A\0\r\0\n\0B\0C",
                                       11),
                                     B("\xFE\xFF\0A\0\r\0\n\0B\0", 11)}) {
        TempDir dir;
        WriteBytes(dir / "odd.txt", bytes);
        LineList list;
        list.SetText(u"former");
        try {
            list.LoadFromFile(dir / "odd.txt");
            ADD_FAILURE() << "no error for bytes " << testing::PrintToString(bytes);
        } catch (const FileError& error) {
            EXPECT_EQ(error.Message(), u"Cannot decode file \"" + DisplayPath(dir / "odd.txt") +
                                           u"\": an odd last byte of UTF-16 at byte 10");
        }
        EXPECT_EQ(list.Text(), u"former");
    }
}

TEST(TextFileRules, LongLinesAreSavedWhole) {
    TempDir dir;
    const std::string line(5000, 'x');
    WriteBytes(dir / "long.txt", line);
    LineList list;
    list.LoadFromFile(dir / "long.txt");
    EXPECT_EQ(list.Strings(0).size(), 4096u);
    list.SaveToFile(dir / "long.txt");
    EXPECT_EQ(ReadBytes(dir / "long.txt"), line);
}

TEST(TextFileRules, AddedLinesAreWrittenWithTheirLineEnds) {
    TempDir dir;
    LineList list;
    for (const char16_t* line : {u"\tld\ta,b", u"", u"caf\u00E9"}) list.Add(line);
    list.SaveToFile(dir / "out.mac");
    EXPECT_EQ(ReadBytes(dir / "out.mac"), "\tld\ta,b\r\n\r\ncaf\xE9\r\n");
    EXPECT_EQ(list.EncodedBytes(), ReadBytes(dir / "out.mac"));
}

}  // namespace
// A line is translated as bytes: any UTF-16 text, lone surrogates too, must come back
// as it was, and its length in UTF-16 units must be known from the bytes.
TEST(Wtf8, EveryUtf16TextComesBackAsItWas) {
    const std::u16string texts[] = {
        u"",
        u"\tMVI\tA,'x' ; ASCII",
        u"caf\u00e9 \u20ac \u4e2d",
        u"\U0001F600:\tRET",
        std::u16string{u'a', char16_t(0xD800), u'b'},
        std::u16string{char16_t(0xDC00), char16_t(0xD800)},  // a pair the wrong way round
        std::u16string{u'x', char16_t(0xDBFF)},              // a high surrogate at the end
    };
    for (const std::u16string& text : texts) {
        std::string bytes;
        ToWtf8(text, bytes);
        std::u16string back;
        FromWtf8(bytes, back);
        EXPECT_EQ(back, text) << testing::PrintToString(bytes);
        EXPECT_EQ(Utf16Length(bytes), text.size()) << testing::PrintToString(bytes);
    }
    std::string bytes;
    ToWtf8(u"\U0001F600", bytes);
    EXPECT_EQ(bytes, "\xF0\x9F\x98\x80");  // a pair is one character, in four bytes
    std::u16string broken;
    FromWtf8(
        "a\xE4\xB8"
        "b\x80",
        broken);
    EXPECT_EQ(broken, u"a\uFFFD\uFFFDb\uFFFD");
}

}  // namespace mnemora
