// What a console program on Windows sets up before it starts: arguments as UTF-8
// (Windows hands them over as UTF-16; the ANSI code page would lose every character
// outside it), standard streams that carry bytes as they are, and a console that shows
// the program's UTF-8 diagnostics.
#pragma once

#include <string>
#include <vector>

namespace mnemora::platform {

// Standard input and output in binary mode: no CR LF made of LF, and Ctrl+Z (1A) is a
// byte like any other rather than the end of input. Standard error stays text, as
// diagnostics in a console are. A console shows UTF-8 until the program ends, then its
// code page is set back.
void PrepareStandardStreams();

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

}  // namespace mnemora::platform
