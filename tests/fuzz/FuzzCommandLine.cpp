// Fuzz target: the command-line parser. The bytes are the arguments, separated by NUL
// bytes; parsing either gives a request or a usage error with a message, whole (the
// program shows its control characters escaped).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"mnemora-cli"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    try {
        mnemora::cli::ParseCommandLine(static_cast<int>(words.size()), argv.data());
    } catch (const mnemora::cli::UsageError& error) {
        const std::string message = error.what();
        if (message.empty() || message.find('\0') != std::string::npos) std::abort();
    }
    return 0;
}
