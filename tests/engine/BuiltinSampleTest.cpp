// The built-in sample keeps the figures the program promises for it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/BuiltinSample.h"
#include "engine/PseudoOps.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

TEST(BuiltinSample, HasItsFigures) {
    LineList sample;
    FillBuiltinSample(sample);
    ASSERT_EQ(sample.Count(), 776);

    std::size_t characters = 0, longest = 0, withTab = 0;
    int blank = 0, comment = 0, directive = 0, instruction = 0;
    for (int i = 0; i < sample.Count(); ++i) {
        const std::u16string line = sample.Strings(i);
        characters += line.size();
        longest = std::max(longest, line.size());
        withTab += line.find(u'\t') != std::u16string::npos;
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char16_t c) { return c < 0x80; })) << "line " << i + 1;
        if (TrimEnd(line).empty())
            ++blank;
        else if (TrimStart(line).front() == u';')
            ++comment;
        else if (IsDirectiveLine(line))
            ++directive;
        else
            ++instruction;
    }
    EXPECT_EQ(characters, 15113u);
    EXPECT_LE(longest, 67u);
    EXPECT_EQ(withTab, 538u);
    EXPECT_EQ(blank, 168);
    EXPECT_EQ(comment, 114);
    EXPECT_EQ(directive, 37);
    EXPECT_EQ(instruction, 457);
    // Filled one Add per row: every row is followed by CR LF.
    EXPECT_EQ(sample.Text().size(), 15113u + 2 * 776);
}

}  // namespace
}  // namespace mnemora
