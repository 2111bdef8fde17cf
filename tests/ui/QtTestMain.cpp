// Runs GoogleTest inside a Qt application; without a display the offscreen platform
// draws the windows in memory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>

#include "support/TempDir.h"
#include "ui/ProgramWindows.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps its own settings (the file dialogs') in the configuration folder it sees
    // first, and may write them as the program ends: it is shown a folder of the run's
    // own at once, made before Qt's statics so that it goes after them.
    static const mnemora::test::TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"));
    QApplication application(argc, argv);
    mnemora::RegisterWindowFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
