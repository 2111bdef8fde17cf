// The windows' text colours under any desktop palette: as the windows are drawn on
// their light background, and the same hues made readable under a dark palette;
// and the colours the windows add, chosen to read under both.
#pragma once

#include <QColor>
#include <QPalette>

#include "engine/Translator.h"

class QWidget;

namespace mnemora {

// A status colour as the windows draw it: the standard colour of its name.
QColor ToQColor(StatusColour colour);

// A palette whose text background is dark (a dark desktop theme).
bool IsDarkPalette(const QPalette& palette);

// Contrast ratios: what body text needs to read well, and the least at which large
// text can be read at all (both as WCAG counts them).
inline constexpr double kReadable = 4.5;
inline constexpr double kLegible = 3.0;

// The contrast ratio of two colours by the WCAG formula: 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// `colour` itself when it reads on `background` at a contrast of at least 4.5:1; else
// the same hue made lighter or darker until it does.
QColor ReadableOn(const QColor& colour, const QColor& background);

// The background of a flagged line (an invalid opcode, a translation that differs).
QColor FlaggedLineColour(const QPalette& palette);

// The background of a translated line that verification could not prove.
QColor UnverifiedLineColour(const QPalette& palette);

// The background of a found word (every hit of the find bar).
QColor FoundTextColour(const QPalette& palette);

// Under a dark palette, every text colour a window's controls set for themselves
// becomes readable on its background (the same hue, lighter); under a light palette
// the windows' own colours stay as they are unless they are not legible at all (a
// silver notice), and disabled texts become readable under both.
void AdaptColoursToPalette(QWidget* window);

// A text colour for `widget`, adapted as above.
QColor TextColourFor(const QWidget* widget, const QColor& colour);

}  // namespace mnemora
