// Z80 Mnemora, the desktop program: start-up, the three windows, the event loop.
#include <QIcon>
#include <QTimer>

#include "app/MnemoraApplication.h"
#include "app/VersionModule.h"
#include "ui/MnemoraDisplay.h"
#include "ui/MnemoraErrorList.h"
#include "ui/MnemoraMain.h"
#include "ui/ProgramWindows.h"

int main(int argc, char** argv) {
    using namespace mnemora;
    MnemoraApplication application(argc, argv);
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
    if (argc > 1) {
        const QString file = QString::fromLocal8Bit(argv[1]);
        QTimer::singleShot(0, &main, [&main, file] { main.OpenDroppedFile(file); });
    }
    const int status = QApplication::exec();
    frm_OutputFiles = nullptr;
    dlg_ErrorList = nullptr;
    frm_Main = nullptr;
    FreeVersionInfo();
    return status;
}
