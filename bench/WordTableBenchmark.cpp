// Looks up the first word of every line of an 8080 source in the directive words, as
// the line translator does for each line, with three kinds of table: the engine's
// WordTable (open addressing, built before main), a sorted array searched by
// halves, and std::unordered_set. Prints nanoseconds per lookup for each.
// Usage: word_table_benchmark FILE [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/PseudoOps.h"

namespace {

using mnemora::WordKey;

// The keys of the first words of the lines, packed as the directive check packs them.
std::vector<WordKey> FirstWords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<WordKey> words;
    for (std::string line; std::getline(in, line);) {
        std::size_t length = 0;
        const std::string_view text = mnemora::TrimStart(std::string_view(line));
        words.push_back(mnemora::directive_words::PackWord(text, length));
    }
    return words;
}

template <class Contains>
void Measure(const char* name, const std::vector<WordKey>& words, int rounds, Contains contains) {
    std::size_t found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round)
        for (const WordKey word : words) found += contains(word);
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    std::printf("%-22s %6.2f ns/lookup  (%zu found)\n", name, spent.count() / (double(words.size()) * rounds),
                found / static_cast<std::size_t>(rounds));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: word_table_benchmark FILE [ROUNDS]\n");
        return 2;
    }
    const std::vector<WordKey> words = FirstWords(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;

    std::vector<WordKey> sorted;
    for (std::string_view word : mnemora::DirectiveLineWords())
        if (!word.starts_with("BYTE ")) sorted.push_back(mnemora::KeyOf(word));
    std::sort(sorted.begin(), sorted.end());
    const std::unordered_set<WordKey> hashed(sorted.begin(), sorted.end());
    const auto& table = mnemora::directive_words::kTable.words;

    std::printf("%zu lines, %zu directive words, %d rounds\n", words.size(), sorted.size(), rounds);
    for (int pass = 0; pass < 2; ++pass) {  // the first pass warms the caches
        Measure("WordTable", words, rounds, [&](WordKey word) { return word != 0 && table.Contains(word); });
        Measure("sorted array", words, rounds,
                [&](WordKey word) { return word != 0 && std::binary_search(sorted.begin(), sorted.end(), word); });
        Measure("std::unordered_set", words, rounds, [&](WordKey word) { return word != 0 && hashed.contains(word); });
    }
}
