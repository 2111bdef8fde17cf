// Times the translate command of the desktop program with its windows shown, beside
// mnemora-cli on the same file and options, and the longest time the screen went
// without an update during the run.
// Usage: gui_run_benchmark MNEMORA-CLI SOURCE...   (prints one line per source)
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <cstdio>
#include <vector>

#include "ui/MnemoraDisplay.h"
#include "ui/MnemoraErrorList.h"
#include "ui/MnemoraMain.h"
#include "ui/ProgramWindows.h"
#include "ui_MnemoraDisplay.h"
#include "ui_MnemoraMain.h"

namespace {

// Notes the moment of every paint of the watched widgets.
class PaintClock : public QObject {
public:
    explicit PaintClock(QElapsedTimer& clock) : clock_(clock) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) moments.push_back(clock_.nsecsElapsed());

        return false;
    }
    std::vector<qint64> moments;

private:
    QElapsedTimer& clock_;
};

double CliSeconds(const QString& cli, const QString& source) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(cli, {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("/dev/null"), source});
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mnemora;
    QApplication application(argc, argv);
    RegisterWindowFonts();
    if (argc < 3) {
        std::fputs("usage: gui_run_benchmark MNEMORA-CLI SOURCE...\n", stderr);
        return 2;
    }
    Tfrm_Main main(nullptr, QDir::tempPath());
    Tdlg_ErrorList errors(&main);
    Tfrm_OutputFiles output(&main);
    frm_Main = &main;
    dlg_ErrorList = &errors;
    frm_OutputFiles = &output;
    main.show();
    output.show();

    std::printf("%-28s %9s %10s %10s %12s %14s\n", "source", "lines", "gui s", "cli s", "us/line more",
                "longest gap ms");
    for (int i = 2; i < argc; ++i) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        main.OpenSourceFile(source);
        QApplication::processEvents();
        QElapsedTimer clock;
        PaintClock paints(clock);
        main.ui()->lbl_Action->installEventFilter(&paints);
        output.ui()->mm_Dest->viewport()->installEventFilter(&paints);
        clock.start();
        main.bb_StartClick();
        const double gui = clock.nsecsElapsed() / 1e9;
        main.ui()->lbl_Action->removeEventFilter(&paints);
        output.ui()->mm_Dest->viewport()->removeEventFilter(&paints);

        qint64 gap = 0, last = 0;
        for (qint64 moment : paints.moments) {
            gap = std::max(gap, moment - last);
            last = moment;
        }
        gap = std::max(gap, clock.nsecsElapsed() - last);
        const int lines = output.SourceText.Count();
        const double cli = CliSeconds(QString::fromLocal8Bit(argv[1]), source);
        std::printf("%-28s %9d %10.3f %10.3f %12.2f %14.1f\n", qPrintable(QFileInfo(source).fileName()), lines, gui,
                    cli, (gui - cli) * 1e6 / lines, gap / 1e6);
    }
    return 0;
}
