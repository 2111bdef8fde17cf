// The program's three windows, created once at start-up and living until it ends;
// they reach one another only through these references.
#pragma once

#include <QMargins>
#include <QPoint>

class QWidget;

namespace mnemora {

class Tfrm_Main;
class Tdlg_ErrorList;
class Tfrm_OutputFiles;

extern Tfrm_Main* frm_Main;
extern Tdlg_ErrorList* dlg_ErrorList;
extern Tfrm_OutputFiles* frm_OutputFiles;

// Fonts the windows name that Linux lacks under those names: Tahoma comes with
// Debian's Wine fonts in a folder fontconfig does not scan, so it is registered here
// when present. (Arial, Arial Narrow, Courier New and Calibri reach their
// metric-compatible faces through fontconfig's aliases.)
void RegisterWindowFonts();

// The frame a window manager put around the top-level `window`; until it has framed
// it (only after it is first shown), the frame of `like`, a window already shown.
QMargins FrameMargins(const QWidget* window, const QWidget* like);

// Puts the top-left corner of the top-level `window`'s frame, `frame` wide, at `place`:
// a window shown but not yet framed is moved by its client area, which the window
// manager keeps where it is when it puts the frame around it.
void MoveFrameTo(QWidget* window, QPoint place, const QMargins& frame);

}  // namespace mnemora
