#include "ui/ProgramWindows.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

namespace mnemora {

Tfrm_Main* frm_Main = nullptr;
Tdlg_ErrorList* dlg_ErrorList = nullptr;
Tfrm_OutputFiles* frm_OutputFiles = nullptr;

void RegisterWindowFonts() {
    const QStringList fonts = {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
                               QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")};
    for (const QString& font : fonts)
        if (QFileInfo::exists(font)) QFontDatabase::addApplicationFont(font);
}

}  // namespace mnemora
