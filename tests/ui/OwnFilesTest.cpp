// The desktop program's own files and the files it opens: nothing that is no regular
// file can freeze it, an oversized or nonsensical settings file is left alone, and the
// history is never written into a system folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "storage/FileError.h"
#include "support/TempDir.h"
#include "ui/MnemoraDisplay.h"
#include "ui/ProgramWindowsFixture.h"
#include "ui/UserSettings.h"
#include "ui_MnemoraDisplay.h"
#include "ui_MnemoraMain.h"

namespace mnemora {
namespace {

namespace fs = std::filesystem;
using test::Q;

const char kHistory[] = "Mnemora Source History.HistFile";
const QString kHistoryLeft = QStringLiteral("The history file is left as it is; files opened now are not added to it.");

// Runs `run` and collects the texts of the error boxes it (or the event loop after it)
// shows, closing each.
QStringList ErrorBoxesDuring(const std::function<void()>& run) {
    QStringList texts;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->accept();
        }
    });
    timer.start(20);
    run();
    QTest::qWait(200);
    return texts;
}

fs::path SettingsFile() {
    const fs::path path = SettingsFilePath().toStdString();
    fs::create_directories(path.parent_path());
    return path;
}

TEST(OwnFiles, AFifoIsNeitherSettingsNorHistoryNorSource) {
    test::OwnConfigFolder config;
    test::TempDir programDir;
    ASSERT_EQ(::mkfifo(SettingsFile().c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((programDir / kHistory).c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((programDir / "prog.asm").c_str(), 0600), 0);
    const QStringList boxes = ErrorBoxesDuring([&] {
        Tfrm_Main main(nullptr, Q(programDir.path()));
        Tfrm_OutputFiles output(&main);
        frm_OutputFiles = &output;
        QTest::qWait(100);
        EXPECT_THROW(main.OpenDroppedFile(Q(programDir / "prog.asm")), FileError);
        EXPECT_THROW(main.OpenDroppedFile(QStringLiteral("/dev/zero")), FileError);
        main.ui()->cb_UpCase->click();  // kept for the session only
        main.FormClose();
        frm_OutputFiles = nullptr;
    });
    ASSERT_EQ(boxes.size(), 2) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("is not a regular file; it is neither read nor written")));
    EXPECT_EQ(boxes[1], QStringLiteral("Cannot open file \"") + Q(programDir / kHistory) +
                            QStringLiteral("\". It is not a regular file.\n") + kHistoryLeft);
    EXPECT_TRUE(fs::is_fifo(SettingsFile()));
    EXPECT_TRUE(fs::is_fifo(programDir / kHistory));
}

// A history that cannot be read (here: a byte that is no UTF-8 after the UTF-8 mark)
// is reported and left on disk byte for byte, whatever the session opens before the
// window closes.
TEST(OwnFiles, AnUnreadableHistoryIsNotWrittenOver) {
    test::OwnConfigFolder config;
    test::TempDir programDir;
    const std::string history = "\xEF\xBB\xBF/src/a.asm\r\n/src/b\xFF.asm\r\n";
    test::WriteBytes(programDir / kHistory, history);
    test::WriteBytes(programDir / "prog.asm", "\tNOP\r\n");
    const QStringList boxes = ErrorBoxesDuring([&] {
        Tfrm_Main main(nullptr, Q(programDir.path()));
        Tfrm_OutputFiles output(&main);
        frm_OutputFiles = &output;
        main.show();
        QTest::qWait(100);
        EXPECT_EQ(main.ui()->cbx_SourceFile->count(), 2);  // the prompt and the sample entry
        main.OpenDroppedFile(Q(programDir / "prog.asm"));
        EXPECT_EQ(main.ui()->cbx_SourceFile->count(), 3);
        EXPECT_TRUE(main.close());
        frm_OutputFiles = nullptr;
    });
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes[0], QStringLiteral("Cannot decode file \"") + Q(programDir / kHistory) +
                            QStringLiteral("\": ill-formed UTF-8 at byte 21.\n") + kHistoryLeft);
    EXPECT_EQ(test::ReadBytes(programDir / kHistory), history);
}

TEST(OwnFiles, AnOversizedSettingsFileIsLeftAsItIs) {
    test::OwnConfigFolder config;
    test::TempDir programDir;
    std::string huge = "[options]\nupperCase=true\n";
    while (huge.size() <= UserSettings::kLargestFile) huge += "; padding that no settings file of ours holds\n";
    test::WriteBytes(SettingsFile(), huge);
    const QStringList boxes = ErrorBoxesDuring([&] {
        Tfrm_Main main(nullptr, Q(programDir.path()));
        QTest::qWait(100);
        EXPECT_FALSE(main.ui()->cb_UpCase->isChecked());
        main.ui()->cb_ShowFiles->click();
        main.FormClose();
    });
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("is larger than a settings file can be")));
    EXPECT_EQ(test::ReadBytes(SettingsFile()), huge);
}

// Underline and strike-out in a 99,999,999-point font of weight 99,999, and the like:
// a size out of range gives the default font, a weight is held within Qt's range, and
// no effect is taken.
TEST(OwnFiles, AFontOutOfRangeInTheSettingsIsNotUsedAsItIs) {
    struct Case {
        const char* font;
        int pointSize;
    };
    for (const Case& c :
         {Case{"Monospace,99999999,-1,5,99999,1,1,1,1,1", 10}, Case{"Monospace,0.5,-1,5,400,0,0,0,0,0", 10},
          Case{"Monospace,12,-1,5,99999,0,1,1,0,0", 12}}) {
        test::OwnConfigFolder config;
        test::WriteBytes(SettingsFile(), std::string("[output]\nfont=\"") + c.font + "\"\n");
        Tfrm_OutputFiles texts(nullptr);
        for (const QWidget* memo :
             {static_cast<QWidget*>(texts.ui()->mm_Source), static_cast<QWidget*>(texts.ui()->mm_Dest)}) {
            EXPECT_EQ(memo->font().pointSize(), c.pointSize) << c.font;
            EXPECT_LE(memo->font().weight(), QFont::Black) << c.font;
            EXPECT_FALSE(memo->font().underline() || memo->font().strikeOut() || memo->font().overline()) << c.font;
        }
    }
}

// The history lives beside the program only in a folder of the user's own: never under
// /usr (even for root), nor in a folder another user owns; a history left there by an
// earlier version moves to the state folder once.
TEST(OwnFiles, TheHistoryStaysOutOfSystemAndOtherUsersFolders) {
    test::OwnConfigFolder config;
    test::TempDir state, own, others;
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state.path().string()));
    const QString inState = Q(state.path()) + QStringLiteral("/z80mnemora/") + QLatin1String(kHistory);
    EXPECT_EQ(HistoryFilePath(QStringLiteral("/usr/bin/")), inState);
    EXPECT_EQ(HistoryFilePath(QStringLiteral("/opt/mnemora/bin/")), inState);
    EXPECT_EQ(HistoryFilePath(QStringLiteral("/no/such/folder/")), inState);
    EXPECT_EQ(HistoryFilePath(Q(own.path()) + QLatin1Char('/')), Q(own / kHistory));

    if (::geteuid() == 0) {  // only root can give a folder to another user
        ASSERT_EQ(::chown(others.path().c_str(), 65534, 65534), 0);
        test::WriteBytes(others / kHistory, "/src/old.asm\r\n");
        EXPECT_EQ(HistoryFilePath(Q(others.path()) + QLatin1Char('/')), inState);
        {
            Tfrm_Main main(nullptr, Q(others.path()));
            EXPECT_EQ(main.ui()->cbx_SourceFile->itemText(0), QStringLiteral("/src/old.asm"));
            main.FormClose();
        }
        EXPECT_FALSE(fs::exists(others / kHistory));
        EXPECT_EQ(test::ReadBytes(inState.toStdString()), "/src/old.asm\r\n");
    }
    qunsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace mnemora
