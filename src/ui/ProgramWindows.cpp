#include "ui/ProgramWindows.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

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

QMargins FrameMargins(const QWidget* window, const QWidget* like) {
    const auto margins = [](const QWidget* framed) {
        const QRect outer = framed->frameGeometry(), inner = framed->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    };
    const QMargins own = margins(window);
    return own.isNull() && like != nullptr ? margins(like) : own;
}

void MoveFrameTo(QWidget* window, QPoint place, const QMargins& frame) {
    const bool framed = window->frameGeometry() != window->geometry();
    window->move(framed ? place : place + QPoint(frame.left(), frame.top()));
}

}  // namespace mnemora
