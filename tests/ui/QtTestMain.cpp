// Runs GoogleTest inside a Qt application; without a display the offscreen platform
// draws the windows in memory.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/ProgramWindows.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    mnemora::RegisterWindowFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
