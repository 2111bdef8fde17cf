// A file read a stretch at a time must give exactly the lines, and the errors, that
// reading it whole gives, whatever falls on the border between two stretches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "storage/FileError.h"
#include "storage/StretchReader.h"
#include "storage/TextRules.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

// Lines of random length (some longer than a stretch) with every kind of line end.
std::u16string RandomText(std::mt19937& random, std::u16string_view alphabet) {
    static constexpr std::u16string_view kEnds[] = {u"\r\n", u"\r", u"\n", u"\r\n\r\n", u"\n\r"};
    std::u16string text;
    while (text.size() < 3 * StretchReader::kStretchBytes / 2) {
        const std::size_t length = random() % 7 == 0 ? random() % (StretchReader::kStretchBytes / 3) : random() % 40;
        for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
        text += kEnds[random() % 5];
    }
    return text;
}

std::string Encode(std::u16string_view text, std::string_view encoding) {
    std::string bytes;
    if (encoding == "utf16le" || encoding == "utf16be") {
        const bool big = encoding == "utf16be";
        bytes = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : text) {
            const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
            bytes += big ? std::string{high, low} : std::string{low, high};
        }
    } else if (encoding == "utf8") {
        bytes = "\xEF\xBB\xBF" + ToUtf8(text);
    } else {
        for (char16_t c : text) bytes.push_back(static_cast<char>(c));  // the alphabet is Latin-1 here
    }
    return bytes;
}

// The lines of every stretch, put together.
std::u16string ReadInStretches(const std::filesystem::path& path, int& stretches) {
    StretchReader reader(path);
    LineList stretch, all;
    stretches = 0;
    while (reader.Next(stretch)) {
        all.AppendLines(stretch);
        ++stretches;
    }
    return all.Text();
}

TEST(StretchReader, GivesTheLinesOfTheWholeFileInEveryEncoding) {
    std::mt19937 random(20261216);
    test::TempDir dir;
    struct Case {
        const char* encoding;
        std::u16string_view alphabet;
    };
    for (const Case& c : {Case{"windows1252", u"AB \t;:'\xe9"}, Case{"utf8", u"AB \t\u20ac\u00e9\U0001F600"},
                          Case{"utf16le", u"AB \t\u20ac\u0100"}, Case{"utf16be", u"AB \t\u20ac\u0100"}}) {
        for (int round = 0; round < 3; ++round) {
            std::u16string text = RandomText(random, c.alphabet);
            if (round == 2) text.insert(text.size() / 2, 1, u'\0');  // the text ends there
            const auto path = dir / "source.asm";
            test::WriteBytes(path, Encode(text, c.encoding));
            LineList whole;
            whole.LoadFromFile(path);
            int stretches = 0;
            const std::u16string read = ReadInStretches(path, stretches);
            // The whole-file list keeps a last line without line end as it is; the
            // stretches are put together by lines, each ended.
            std::u16string expected = whole.Text();
            if (!expected.empty() && !expected.ends_with(u"\r\n")) expected += u"\r\n";
            ASSERT_TRUE(read == expected) << c.encoding << " round " << round;
            EXPECT_GT(stretches, round == 2 ? 0 : 1) << c.encoding;
        }
    }
}

TEST(StretchReader, AnIllFormedSequenceInALaterStretchIsReportedAtItsFileOffset) {
    test::TempDir dir;
    std::string bytes = "\xEF\xBB\xBF";
    while (bytes.size() < 2 * StretchReader::kStretchBytes) bytes += "\tMOV\tA,B\r\n";
    bytes += "\tDB\t'\xC3'\r\n";
    const auto path = dir / "bad.asm";
    test::WriteBytes(path, bytes);
    std::u16string whole, stretched;
    try {
        LineList().LoadFromFile(path);
    } catch (const FileError& error) {
        whole = error.Message();
    }
    try {
        int stretches = 0;
        ReadInStretches(path, stretches);
    } catch (const FileError& error) {
        stretched = error.Message();
    }
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(stretched, whole);
}

// Only the first bytes of a file can be a byte-order mark: a later line that begins
// with the same bytes, at the start of a stretch or as an unended last line, is text.
TEST(StretchReader, BytesLikeAMarkAfterTheStartAreText) {
    test::TempDir dir;
    std::string filler;
    while (filler.size() < StretchReader::kStretchBytes + 100) filler += "\tNOP\r\n";
    for (std::string_view lookalike : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        for (const std::string& before : {std::string("\tNOP\r\n"), filler}) {
            const std::string bytes = before + std::string(lookalike) + "X;Q\r\n" + std::string(lookalike) + "Y";
            test::WriteBytes(dir / "a.asm", bytes);
            LineList whole;
            whole.LoadFromFile(dir / "a.asm");
            int stretches = 0;
            const std::u16string read = ReadInStretches(dir / "a.asm", stretches);
            ASSERT_EQ(read, whole.Text() + u"\r\n") << testing::PrintToString(lookalike);
            std::u16string lastLine;  // the look-alike's bytes as Windows-1252 characters, then Y
            for (char c : lookalike) lastLine.push_back(static_cast<unsigned char>(c));
            EXPECT_TRUE(read.ends_with(u"\n" + lastLine + u"Y\r\n"));
        }
    }
}

// A file that another process cuts short while it is read is an error, not a shorter
// text; an endless device ends at its first NUL; a FIFO is refused where only a regular
// file will do, without waiting for a writer.
TEST(StretchReader, ShortenedFilesEndlessDevicesAndFifos) {
    test::TempDir dir;
    std::string bytes;
    while (bytes.size() < 3 * StretchReader::kStretchBytes) bytes += "\tMOV\tA,B\r\n";
    test::WriteBytes(dir / "long.asm", bytes);
    StretchReader reader(dir / "long.asm");
    LineList stretch;
    ASSERT_TRUE(reader.Next(stretch));
    std::filesystem::resize_file(dir / "long.asm", 2 * StretchReader::kStretchBytes);
    try {
        while (reader.Next(stretch)) {
        }
        ADD_FAILURE() << "a shortened file was read without an error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Message(), u"Cannot read file \"" + DisplayPath(dir / "long.asm") +
                                       u"\": it was made shorter while it was read");
    }

    LineList list;
    list.LoadFromFile("/dev/zero");
    EXPECT_EQ(list.Count(), 0);
    StretchReader("/dev/zero").ReadWhole(list);
    EXPECT_EQ(list.Count(), 0);

    const auto fifo = dir / "fifo.asm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        list.LoadFromFile(fifo, ReadFrom::RegularFileOnly);
        ADD_FAILURE() << "a FIFO was read as a regular file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Message(), u"Cannot open file \"" + DisplayPath(fifo) + u"\". It is not a regular file");
    }
    EXPECT_THROW(list.LoadFromFile("/dev/zero", ReadFrom::RegularFileOnly), FileError);
}

TEST(StretchReader, EmptyAndMissingFiles) {
    test::TempDir dir;
    using namespace std::string_view_literals;
    for (std::string_view bytes : {""sv, "\xEF\xBB\xBF"sv, "\xFF\xFE"sv, "\0abc"sv}) {
        test::WriteBytes(dir / "empty.asm", bytes);
        int stretches = 0;
        EXPECT_EQ(ReadInStretches(dir / "empty.asm", stretches), u"");
        EXPECT_EQ(stretches, 0);
    }
    EXPECT_THROW(StretchReader(dir / "missing.asm"), FileError);
}

}  // namespace
}  // namespace mnemora
