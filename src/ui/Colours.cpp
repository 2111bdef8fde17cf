#include "ui/Colours.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace mnemora {
namespace {

double RelativeLuminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

}  // namespace

bool IsDarkPalette(const QPalette& palette) { return palette.color(QPalette::Base).lightness() < 128; }

double ContrastRatio(const QColor& a, const QColor& b) {
    const double x = RelativeLuminance(a), y = RelativeLuminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background) {
    constexpr double kWanted = 4.5;
    if (ContrastRatio(colour, background) >= kWanted) return colour;
    const bool lighter = background.lightness() < 128;
    QColor shade = colour.toHsl();
    for (int step = 0; step < 255 && ContrastRatio(shade, background) < kWanted; ++step) {
        const int lightness = std::clamp(shade.lightness() + (lighter ? 4 : -4), 0, 255);
        shade.setHsl(shade.hslHue(), shade.hslSaturation(), lightness);
    }
    return shade.toRgb();
}

QColor TextColourFor(const QWidget* widget, const QColor& colour) {
    const QPalette& palette = widget->palette();
    return IsDarkPalette(QApplication::palette()) ? ReadableOn(colour, palette.color(QPalette::Window)) : colour;
}

void AdaptColoursToPalette(QWidget* window) {
    const QPalette application = QApplication::palette();
    if (!IsDarkPalette(application)) return;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        QPalette palette = widget->palette();
        bool changed = false;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
                const QColor colour = palette.color(group, role);
                if (colour == application.color(group, role)) continue;  // the desktop's own: readable already
                const QColor background = palette.color(group, role == QPalette::Text ? QPalette::Base : QPalette::Window);
                const QColor readable = ReadableOn(colour, background);
                if (readable == colour) continue;
                palette.setColor(group, role, readable);
                changed = true;
            }
        if (changed) widget->setPalette(palette);
    }
}

QColor FlaggedLineColour(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(96, 32, 32) : QColor(255, 214, 214);
}

}  // namespace mnemora
