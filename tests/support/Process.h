// Runs a program the way a shell would, feeding its standard input and collecting
// what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mnemora::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {}, const std::filesystem::path& workingDir = {});

}  // namespace mnemora::test
