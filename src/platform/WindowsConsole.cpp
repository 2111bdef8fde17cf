/*
 * Prepares a Windows console program's byte streams, output code page and UTF-8 arguments;
 * PrepareStandardStreams leaves the console's former code page in gConsoleCodePage for an exit
 * handler to put back, while Utf8Arguments shares no state with it.
 */
#include "platform/WindowsConsole.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace mnemora::platform {
namespace {

UINT gConsoleCodePage = 0;

void RestoreConsoleCodePage() {
    if (gConsoleCodePage != 0) ::SetConsoleOutputCP(gConsoleCodePage);
}

}  // namespace

void PrepareStandardStreams() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    const UINT codePage = ::GetConsoleOutputCP();
    // The old page is stored and the handler registered only once the switch has succeeded, so a
    // console left unchanged is never reset.
    if (codePage != 0 && codePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        gConsoleCodePage = codePage;
        std::atexit(RestoreConsoleCodePage);
    }
}

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const int length = static_cast<int>(std::wcslen(argv[i]));
        // This first call only measures. The explicit length leaves out the terminating NUL, and
        // an empty argument gives 0 bytes but keeps its place in the list.
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, argv[i], length, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
        if (bytes > 0) ::WideCharToMultiByte(CP_UTF8, 0, argv[i], length, argument.data(), bytes, nullptr, nullptr);
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

}  // namespace mnemora::platform
