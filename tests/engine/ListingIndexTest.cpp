// The listing index must answer exactly as a scan from the first row would.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "engine/BuiltinListings.h"
#include "engine/ListingIndex.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

// Checks the listing lookup against a plain scan that serves as the reference. Random edits fill,
// clear and replace one list while a single index is asked again after each of them, so an answer
// kept from an earlier state of the list shows up as a wrong row. A second test puts one index to
// two lists in turn.
int ScanFirst(const LineList& listing, std::u16string_view key) {
    for (int i = 0; i < listing.Count(); ++i) {
        const std::u16string row = listing.Strings(i);
        // An empty key matches only an empty row; starts_with alone would let it match the first
        // row of a filled list.
        if (row == key || (!key.empty() && row.starts_with(key))) return i;
    }
    return -1;
}

std::u16string RandomText(std::mt19937& random, std::size_t maxLength) {
    static constexpr char16_t kAlphabet[] = u"AB\t$,\u0100";  // U+0100: no Windows-1252 byte
    std::u16string text(random() % (maxLength + 1), u' ');
    // Draws from the six characters only; the terminating null of the array, at index 6, stays
    // out.
    for (char16_t& c : text) c = kAlphabet[random() % 6];
    return text;
}

TEST(ListingIndex, AgreesWithAScanAcrossEdits) {
    std::mt19937 random(20261215);
    LineList listing;
    ListingIndex index;
    for (int round = 0; round < 200; ++round) {
        switch (random() % 4) {
            case 0: listing.Add(RandomText(random, 12)); break;
            case 1: listing.Clear(); break;
            default: {
                std::u16string text;
                for (int rows = static_cast<int>(random() % 12); rows > 0; --rows)
                    text += RandomText(random, 12) + u"\r\n";
                listing.SetText(text);
            }
        }
        for (int probe = 0; probe < 30; ++probe) {
            // Half the keys are prefixes of rows, so that long keys find something too.
            std::u16string key = RandomText(random, 3);
            if (probe % 2 == 1 && listing.Count() > 0) {
                const std::u16string row = listing.Strings(static_cast<int>(random() % listing.Count()));
                // The + 1 lets the key be the whole row, so exact matches occur too; length 0
                // gives the empty key.
                key = row.substr(0, random() % (row.size() + 1));
            }
            const ListingIndex::Match match = index.FindFirst(listing, key);
            ASSERT_EQ(match.row, ScanFirst(listing, key))
                << "round " << round << " key " << testing::PrintToString(key);
            if (match.row >= 0) {
                const std::u16string row = listing.Strings(match.row);
                EXPECT_EQ(match.exact, row == key);
                EXPECT_EQ(match.patternEnd, row.empty() ? 0 : UpperAscii(row.back()));
            }
        }
    }
}

TEST(ListingIndex, TellsListsApart) {
    LineList first, second;
    first.SetText(u"NOP\r\n");
    second.SetText(u"RET\r\nNOP\r\n");
    ListingIndex index;
    EXPECT_EQ(index.FindFirst(first, u"NOP").row, 0);
    EXPECT_EQ(index.FindFirst(second, u"NOP").row, 1);
    // The CR LF that ends the only row makes no empty row after it, so the empty key finds
    // nothing.
    EXPECT_EQ(index.FindFirst(first, u"").row, -1);
}

}  // namespace
}  // namespace mnemora

// Rows put in place of a listing's rows keep its line ends; a line that names no row
// once is refused, whatever else the file holds.
TEST(ListingRows, ReplaceRowsByNumber) {
    const std::string listing = "nop\r\nld\ta,$\r\nret";
    EXPECT_EQ(mnemora::ApplyListingRows(listing, "# a comment\n2\tld\tb,$\n3\tret\tz\n"), "nop\r\nld\tb,$\r\nret\tz");
    EXPECT_EQ(mnemora::ApplyListingRows(listing, "1\t\r\n"), "\r\nld\ta,$\r\nret");
    EXPECT_EQ(mnemora::ApplyListingRows(listing, ""), listing);
    for (const char* rows : {"0\tx\n", "4\tx\n", "2 x\n", "x2\tx\n", "\tx\n", "1\ta\n1\tb\n"})
        EXPECT_THROW(mnemora::ApplyListingRows(listing, rows), std::invalid_argument) << rows;
}
