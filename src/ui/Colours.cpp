/*
 * Measures the contrast of text against its background and shifts the lightness of colours that
 * fall short. ReadableOn does the shifting, with ContrastRatio as its test; AdaptColoursToPalette
 * applies it to a window's whole widget tree, TextColourFor to one colour. Whether the desktop is
 * dark is read from the application's palette, not the widget's. The line and hit backgrounds are
 * fixed pairs, one for dark and one for light.
 */
#include "ui/Colours.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace mnemora {
namespace {

// The channels are made linear before they are weighted, since sRGB values do not grow in step
// with light. Black gives 0 and white 1.
double RelativeLuminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// What each text role is drawn on.
QPalette::ColorRole BackgroundOf(QPalette::ColorRole role) {
    return role == QPalette::Text ? QPalette::Base : role == QPalette::ButtonText ? QPalette::Button : QPalette::Window;
}

}  // namespace

QColor ToQColor(StatusColour colour) {
    switch (colour) {
        case StatusColour::Black: return {0, 0, 0};
        case StatusColour::Maroon: return {128, 0, 0};
        case StatusColour::Green: return {0, 128, 0};
        case StatusColour::Navy: return {0, 0, 128};
        case StatusColour::Purple: return {128, 0, 128};
        case StatusColour::Teal: return {0, 128, 128};
        case StatusColour::Silver: return {192, 192, 192};
        case StatusColour::Red: return {255, 0, 0};
        case StatusColour::Blue: return {0, 0, 255};
    }
    return {0, 0, 0};
}

bool IsDarkPalette(const QPalette& palette) { return palette.color(QPalette::Base).lightness() < 128; }

// The order of the two colours does not matter. White and black give 1.05 / 0.05 = 21, equal
// colours 1.
double ContrastRatio(const QColor& a, const QColor& b) {
    const double x = RelativeLuminance(a), y = RelativeLuminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background) {
    constexpr double kWanted = kReadable;
    if (ContrastRatio(colour, background) >= kWanted) return colour;
    const bool lighter = background.lightness() < 128;
    QColor shade = colour.toHsl();
    // Each step moves the lightness by 4 of 255, so at most 64 steps lead to white or black; the
    // clamp holds it there and the bound on steps ends the loop.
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
    const bool dark = IsDarkPalette(application);
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren leaves out the window itself. It goes first because children inherit from its
    // palette, and theirs are read after it has changed.
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        QPalette palette = widget->palette();
        bool changed = false;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
                const QColor colour = palette.color(group, role);
                // A colour counts as the widget's own when it differs from the application's for
                // the same group and role.
                const bool own = colour != application.color(group, role);
                // The desktop's own colours are its choice, but many themes draw disabled
                // text too faint to read; the windows' own hues stay as designed on a light
                // background unless they cannot be read there at all.
                const double wanted = group == QPalette::Disabled || (own && dark) ? kReadable : own ? kLegible : 0;
                const QColor background = palette.color(group, BackgroundOf(role));
                // A wanted ratio of 0 lets the colour pass. Silver on white has about 1.8, under
                // kLegible, and is then darkened to the full kReadable, not just to 3.
                if (ContrastRatio(colour, background) >= wanted) continue;
                palette.setColor(group, role, ReadableOn(colour, background));
                changed = true;
            }
        // Setting an unchanged palette is avoided, so untouched widgets go on inheriting theirs.
        if (changed) widget->setPalette(palette);
    }
}

QColor FoundTextColour(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(92, 80, 0) : QColor(255, 230, 110);
}

QColor FlaggedLineColour(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(96, 32, 32) : QColor(255, 214, 214);
}

QColor UnverifiedLineColour(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(20, 64, 58) : QColor(206, 240, 232);
}

}  // namespace mnemora
