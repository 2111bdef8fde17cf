// The manual page's OPTIONS section against the table of options: every option is
// described there, under its letter and with its argument, and no other; each count's
// range and each default the page states are the table's.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "engine/OptionTable.h"

namespace mnemora {
namespace {

// The text as a reader sees it: no font changes, "\-" a hyphen.
std::string Plain(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// Each item of the OPTIONS section: its tag line (the options it describes) and its
// text, both plain, the text's lines joined by blanks.
struct Item {
    std::string tag;
    std::string text;
};

std::vector<Item> OptionItems(const std::string& path) {
    std::ifstream file(path);
    std::vector<Item> items;
    bool inOptions = false, tagNext = false;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
        if (!inOptions) continue;
        if (line == ".TP") {
            items.emplace_back();
            tagNext = true;
        } else if (tagNext) {
            items.back().tag = Plain(line);
            tagNext = false;
        } else if (!items.empty()) {
            items.back().text += Plain(line) + ' ';
        }
    }
    return items;
}

TEST(ManPage, OptionsSectionDescribesEveryOptionOfTheTable) {
    const std::vector<Item> items = OptionItems(MNEMORA_MAN_PAGE);
    ASSERT_FALSE(items.empty()) << "no OPTIONS section in " << MNEMORA_MAN_PAGE;
    // Each long option a tag names, with the item that describes it and its argument.
    struct Described {
        const Item* item;
        std::string argument;
    };
    std::map<std::string, Described> described;
    const std::regex longOption(R"(--([a-z][a-z-]*)(?: =([A-Z]+))?)");
    for (const Item& item : items)
        for (std::sregex_iterator m(item.tag.begin(), item.tag.end(), longOption), end; m != end; ++m)
            EXPECT_TRUE(described.insert({(*m)[1], {&item, (*m)[2]}}).second) << "--" << (*m)[1] << " twice";

    std::map<std::string, bool> inTable;
    for (const OptionRow& row : kOptionTable) {
        const std::string name(row.name);
        inTable[name] = true;
        SCOPED_TRACE("--" + name);
        const auto found = described.find(name);
        ASSERT_NE(found, described.end()) << "not described";
        const Item& item = *found->second.item;
        EXPECT_EQ(found->second.argument, std::string(row.value));
        const bool lettered = std::regex_search(item.tag, std::regex(R"((^|[ "])-[a-zA-Z]\b)"));
        if (row.letter) {
            EXPECT_NE(item.tag.find(std::string("-") + row.letter + ' '), std::string::npos) << item.tag;
        } else {
            EXPECT_FALSE(lettered) << item.tag;
        }
        if (row.argument == OptionArgument::Count) {
            std::string range = "from " + std::to_string(row.range.least) + " to " + std::to_string(row.range.most);
            if (row.range.step > 1) range += " in steps of " + std::to_string(row.range.step);
            EXPECT_NE(item.text.find(range), std::string::npos) << item.text;
            std::smatch stated;
            if (std::regex_search(item.text, stated, std::regex(R"(\(default (\d+)\))"))) {
                EXPECT_EQ(std::stoi(stated[1]), row.initial) << item.text;
            }
            // The fields' start stated apart ("at 2 for --append-tabs"), after the last item.
            if (std::regex_search(items.back().text, stated, std::regex(R"(at (\d+) for --)" + name + R"(\b)"))) {
                EXPECT_EQ(std::stoi(stated[1]), row.initial) << items.back().text;
            }
        }
        if (row.argument == OptionArgument::Word) {
            for (const std::string_view word : row.words)
                if (!word.empty()) {
                    EXPECT_NE(item.text.find(std::string(word)), std::string::npos) << word;
                }
            std::smatch stated;
            if (std::regex_search(item.text, stated, std::regex(R"(([a-z0-9-]+) \(the default\))"))) {
                ASSERT_GE(row.initial, 0) << item.text;
                EXPECT_EQ(stated[1].str(), std::string(row.words[row.initial]));
            }
        }
    }
    for (const auto& [name, item] : described) EXPECT_TRUE(inTable.count(name)) << "--" << name << " is no option";

    // Nor does the text of the section name an option that is not one.
    for (const Item& item : items)
        for (std::sregex_iterator m(item.text.begin(), item.text.end(), longOption), end; m != end; ++m)
            EXPECT_TRUE(inTable.count((*m)[1])) << "--" << (*m)[1] << " in: " << item.text;
}

}  // namespace
}  // namespace mnemora
