// Controls placed at fixed positions that follow their window when it is resized: each
// keeps its designed place and size at the designed window size, and takes a share of
// whatever the window gains, as a move, a growth, or part of each.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace mnemora {

// What one control does with the room its container gains along one axis: it moves by
// `move` of it and grows by `grow` of it (a control anchored at the far edge moves by
// 1, one stretched between both edges grows by 1, two side by side share it in halves).
struct Share {
    double move = 0;
    double grow = 0;
};

inline constexpr Share kStays{0, 0};
inline constexpr Share kFollowsFarEdge{1, 0};
inline constexpr Share kStretches{0, 1};

class Anchoring : public QObject {
public:
    explicit Anchoring(QObject* parent) : QObject(parent) {}

    // From now on `control` follows the size of its parent widget, counted from the
    // sizes both have now.
    void Follow(QWidget* control, Share across, Share down);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchor {
        QWidget* control;
        QRect designed;
        QSize containerDesigned;
        Share across;
        Share down;
    };
    void Place(const Anchor& anchor) const;

    std::vector<Anchor> anchors_;
};

}  // namespace mnemora
