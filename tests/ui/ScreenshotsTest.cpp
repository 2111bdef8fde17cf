// Pictures of the three windows as they start, for people to look at:
// build/screenshots/*.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTest>

#include "support/TempDir.h"
#include "ui/MnemoraDisplay.h"
#include "ui/MnemoraErrorList.h"
#include "ui/MnemoraMain.h"

namespace mnemora {
namespace {

void Save(QWidget& window, const QString& name) {
    window.show();
    QTest::qWait(50);
    const QPixmap picture = window.grab();
    QDir().mkpath(QStringLiteral(MNEMORA_SCREENSHOT_DIR));
    const QString path = QStringLiteral(MNEMORA_SCREENSHOT_DIR "/") + name;
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    EXPECT_EQ(picture.size(), window.size());
}

TEST(Screenshots, OfTheThreeWindows) {
    test::TempDir dir;
    Tfrm_Main main(nullptr, QString::fromStdString(dir.path().string()));
    Tdlg_ErrorList errors(&main);
    Tfrm_OutputFiles output(&main);
    Save(main, QStringLiteral("main-window.png"));
    Save(output, QStringLiteral("output-texts-window.png"));
    Save(errors, QStringLiteral("error-list-window.png"));
}

}  // namespace
}  // namespace mnemora
