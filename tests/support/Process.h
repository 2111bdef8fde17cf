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

// A program running beside the test, its output written to `outputFile` (thrown away
// when none is given); ended (SIGTERM) when the object goes unless it ended before.
class BackgroundProcess {
public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {}, const std::filesystem::path& outputFile = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // The exit code once the program ends within `seconds`, or -1.
    int Wait(double seconds);
    bool Running();

private:
    int pid_ = -1;
    int status_ = -1;
};

}  // namespace mnemora::test
