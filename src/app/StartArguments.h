// mnemora's own command line: [FILE], --help and --version. Help and version are
// answered on standard output before any window, so without a display too; Qt's own
// options (-platform, -style, ...) are taken by QApplication before the rest is read.
#pragma once

#include <string>
#include <vector>

namespace mnemora {

struct StartArguments {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::string file;     // the source to open at start, or empty
    std::string refusal;  // why the words were refused
};

// Reads the words after the program's name.
StartArguments ReadStartArguments(const std::vector<std::string>& words);

// Whether the words ask for help or the version (the rest is read once Qt has taken its
// options).
bool AsksHelpOrVersion(const std::vector<std::string>& words);

extern const char kStartHelpText[];

}  // namespace mnemora
