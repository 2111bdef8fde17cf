// Times the translate command of the desktop program with its windows shown, beside
// mnemora-cli on the same file and options, and the longest time the screen went
// without an update during the run (until its last update) and without answering
// input, with the features that work during a run on and off; and the longest the
// window did not answer between opening the file and the run, and how long after the
// start the main window is first painted.
// Usage: gui_run_benchmark MNEMORA-CLI SOURCE...   (prints one line per source)
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "ui/FindBar.h"
#include "ui/HeapReserve.h"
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

// Lets the window alone for `ms` milliseconds; the longest that one turn of its event
// loop took meanwhile, in milliseconds.
double LongestTurnWhileIdle(int ms) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    while (clock.elapsed() < ms) {
        QApplication::processEvents();
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    return longest / 1e6;
}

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
    QElapsedTimer sinceStart;
    sinceStart.start();
    KeepFreedMemoryForLaterRuns();  // as the program does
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
    PaintClock startPaints(sinceStart);
    main.installEventFilter(&startPaints);
    main.show();
    output.show();
    while (startPaints.moments.empty()) QApplication::processEvents();
    main.removeEventFilter(&startPaints);
    std::printf("windows made and shown: main window first painted %.1f ms after start\n",
                startPaints.moments.front() / 1e6);

    // Each feature that works during a run, on and off: the find bar open on the
    // translation (a word with many hits and one with none), the texts scrolling
    // together; line numbers and the marks of flagged lines are always on.
    struct Variant {
        const char* name;
        QString word;  // in the find bar; empty: the bar is closed
        bool together;
    };
    const Variant variants[] = {
        {"find 'ld', together", QStringLiteral("ld"), true},
        {"find 'xyzzy', together", QStringLiteral("xyzzy"), true},
        {"no find bar, together", {}, true},
        {"no find bar, apart", {}, false},
    };
    std::printf("%-24s %-24s %9s %10s %10s %12s %14s %14s %14s\n", "source", "features", "lines", "gui s", "cli s",
                "us/line more", "paint gap ms", "busy ms", "idle busy ms");
    for (int i = 2; i < argc; ++i) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        const double cli = CliSeconds(QString::fromLocal8Bit(argv[1]), source);
        for (const Variant& variant : variants) {
            main.OpenSourceFile(source);
            output.ScrollTogether1->setChecked(variant.together);
            if (variant.word.isEmpty()) {
                output.ui()->pn_FindBar->Close();
            } else {
                output.ui()->mm_Dest->setFocus();
                output.ui()->pn_FindBar->OpenFor(output.ui()->mm_Dest);
                output.ui()->pn_FindBar->findChild<QLineEdit*>(QStringLiteral("edt_Find"))->setText(variant.word);
            }
            // A user takes longer than this to press Start after opening a file; what the
            // window does meanwhile must not freeze it either.
            const double idle = LongestTurnWhileIdle(200);
            QElapsedTimer clock;
            PaintClock paints(clock);
            main.ui()->lbl_Action->installEventFilter(&paints);
            output.ui()->mm_Dest->viewport()->installEventFilter(&paints);
            // A timer that fires whenever the event loop turns: the longest time between
            // two turns is the longest the window could not answer a key or a click.
            std::vector<qint64> turns;
            QTimer loop;
            loop.setInterval(0);
            QObject::connect(&loop, &QTimer::timeout, [&] { turns.push_back(clock.nsecsElapsed()); });
            clock.start();
            loop.start();
            main.bb_StartClick();
            const double gui = clock.nsecsElapsed() / 1e9;
            // What follows the run at once (the hits found again) counts too.
            QElapsedTimer after;
            after.start();
            while (after.elapsed() < 200) QApplication::processEvents();
            loop.stop();
            main.ui()->lbl_Action->removeEventFilter(&paints);
            output.ui()->mm_Dest->viewport()->removeEventFilter(&paints);

            qint64 gap = 0, last = 0;
            for (qint64 moment : paints.moments) {
                gap = std::max(gap, moment - last);
                last = moment;
            }
            qint64 busy = 0;
            for (std::size_t turn = 1; turn < turns.size(); ++turn)
                busy = std::max(busy, turns[turn] - turns[turn - 1]);
            const int lines = output.SourceText.Count();
            std::printf("%-24s %-24s %9d %10.3f %10.3f %12.2f %14.1f %14.1f %14.1f\n",
                        qPrintable(QFileInfo(source).fileName()), variant.name, lines, gui, cli,
                        (gui - cli) * 1e6 / lines, gap / 1e6, busy / 1e6, idle);
        }
    }
    return 0;
}
