#include "ui/Anchoring.h"

#include <QEvent>
#include <QWidget>
#include <cmath>
#include <utility>

namespace mnemora {

void Anchoring::Follow(QWidget* control, Share across, Share down) {
    QWidget* container = control->parentWidget();
    anchors_.push_back({control, control->geometry(), container->size(), across, down});
    container->installEventFilter(this);
    Place(anchors_.back());
}

bool Anchoring::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        for (const Anchor& anchor : anchors_)
            if (anchor.control->parentWidget() == watched) Place(anchor);
    return QObject::eventFilter(watched, event);
}

void Anchoring::Place(const Anchor& anchor) const {
    // A window is never made smaller than designed, so the gain is never negative.
    const QSize gain = (anchor.control->parentWidget()->size() - anchor.containerDesigned).expandedTo(QSize(0, 0));
    // Both edges are rounded down alike, so that controls sharing the gain meet exactly.
    const auto edges = [](int start, int length, int room, Share share) {
        const int first = start + static_cast<int>(std::floor(room * share.move));
        const int end = start + length + static_cast<int>(std::floor(room * (share.move + share.grow)));
        return std::pair{first, end - first};
    };
    const auto [x, width] = edges(anchor.designed.x(), anchor.designed.width(), gain.width(), anchor.across);
    const auto [y, height] = edges(anchor.designed.y(), anchor.designed.height(), gain.height(), anchor.down);
    anchor.control->setGeometry(x, y, width, height);
}

}  // namespace mnemora
