#include "app/StartArguments.h"

namespace mnemora {

const char kStartHelpText[] =
    "Usage: mnemora [OPTION]... [FILE]\n"
    "The Z80 Mnemora desktop program: translates Intel 8080 assembly sources (MACRO-80\n"
    "syntax, *.asm) into Zilog Z80 sources (*.mac) line by line, with the translation\n"
    "beside the source and a list of the lines it could not translate. FILE, if given,\n"
    "is opened as the source.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Qt's options (-platform, -style, ...) are taken too. For batch use and scripts see\n"
    "mnemora-cli --help; the manual is man mnemora.\n";

StartArguments ReadStartArguments(const std::vector<std::string>& words) {
    StartArguments start;
    bool optionsEnd = false;
    for (const std::string& word : words) {
        if (!optionsEnd && word == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && (word == "--help" || word == "-h")) {
            start.action = StartArguments::Action::Help;
            return start;
        } else if (!optionsEnd && word == "--version") {
            start.action = StartArguments::Action::Version;
            return start;
        } else if (!optionsEnd && word.size() > 1 && word[0] == '-') {
            start.action = StartArguments::Action::Refuse;
            start.refusal = (word[1] == '-' ? "unrecognized option '" : "unknown option '") + word + "'";
            return start;
        } else if (!start.file.empty()) {
            start.action = StartArguments::Action::Refuse;
            start.refusal = "one FILE at most ('" + start.file + "' and '" + word + "')";
            return start;
        } else {
            start.file = word;
        }
    }
    return start;
}

bool AsksHelpOrVersion(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (word == "--") return false;
        if (word == "--help" || word == "-h" || word == "--version") return true;
    }
    return false;
}

}  // namespace mnemora
