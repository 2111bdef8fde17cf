// Z80 Mnemora, the desktop program: start-up, the three windows, the event loop.
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "app/MnemoraApplication.h"
#include "app/StartArguments.h"
#include "app/VersionModule.h"
#include "ui/HeapReserve.h"
#include "ui/MnemoraDisplay.h"
#include "ui/MnemoraErrorList.h"
#include "ui/MnemoraMain.h"
#include "ui/ProgramWindows.h"

namespace {

// Answers --help and --version, or refuses the words; -1 when the program runs.
int Answer(const mnemora::StartArguments& start) {
    using Action = mnemora::StartArguments::Action;
    if (start.action == Action::Help) {
        std::fputs(mnemora::kStartHelpText, stdout);
        return 0;
    }
    if (start.action == Action::Version) {
        std::printf("mnemora %d.%d.%d (build %d)\n", MNEMORA_VERSION_MAJOR, MNEMORA_VERSION_MINOR,
                    MNEMORA_VERSION_RELEASE, MNEMORA_VERSION_BUILD);
        return 0;
    }
    if (start.action == Action::Refuse) {
        std::fprintf(stderr, "mnemora: %s\nTry 'mnemora --help'.\n", start.refusal.c_str());
        return 2;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mnemora;
    KeepFreedMemoryForLaterRuns();
    // Help and version need no display: answered before Qt looks for one.
    if (const std::vector<std::string> words(argv + 1, argv + argc); AsksHelpOrVersion(words))
        return Answer(ReadStartArguments(words));
    MnemoraApplication application(argc, argv);
    QStringList qtLeft = QCoreApplication::arguments();  // Qt's own options taken out
    std::vector<std::string> words;
    for (qsizetype i = 1; i < qtLeft.size(); ++i) words.push_back(qtLeft[i].toStdString());
    const StartArguments start = ReadStartArguments(words);
    if (const int status = Answer(start); status >= 0) return status;
    LoadVersionInfo();
    QApplication::setApplicationName(QStringLiteral("Z80 Mnemora"));
    QApplication::setDesktopFileName(QStringLiteral("z80mnemora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/mnemora.svg")));
    QApplication::setQuitOnLastWindowClosed(false);  // closing the main window ends the program
    RegisterWindowFonts();

    // Created once each, in this order; the other two are owned by the main window, so
    // they have no task-bar entry of their own and stay in front of it.
    Tfrm_Main main(nullptr, {}, QString::fromStdU16String(GetDisplayVersion()));
    frm_Main = &main;
    Tdlg_ErrorList errorList(&main);
    dlg_ErrorList = &errorList;
    Tfrm_OutputFiles outputFiles(&main);
    frm_OutputFiles = &outputFiles;

    main.show();
    // "mnemora FILE" (as a desktop opens a file with it) opens FILE as the source once
    // the event loop runs, where an error is shown like any other.
    if (!start.file.empty()) {
        const QString file = QString::fromStdString(start.file);
        QTimer::singleShot(0, &main, [&main, file] { main.OpenDroppedFile(file); });
    }
    const int status = QApplication::exec();
    frm_OutputFiles = nullptr;
    dlg_ErrorList = nullptr;
    frm_Main = nullptr;
    FreeVersionInfo();
    return status;
}
