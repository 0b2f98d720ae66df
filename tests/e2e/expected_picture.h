#pragma once
// What the handheld must look like, composed independently of the program from the
// picture files and the panel model: body, button pictures, then every shown segment.
#include <QImage>
#include <QRegion>
#include <functional>
#include <optional>

#include "panel/panel_model.h"

namespace bw::e2e {

// The display as the window's creation leaves it: every segment lit, 8 in every cell.
PanelModel DisplayAfterCreation();
// `scale` as the program's --scale.
QImage ComposeExpected(const PanelModel& panel, int scale = 1);
QRegion WindowShape(int scale = 1);
// Pixels inside `shape` that differ (by more than `tolerance` in a channel) between the
// window's area of `screen` at `origin` and `expected`.
// The share of a segment's drawn pixels that are black on the screen: 1 when it is lit.
double LitShare(const QImage& screen, QPoint origin, Seg s, int scale = 1);
// Whether a button picture shows at its place (rather than the body beneath it).
bool ButtonShows(const QImage& screen, QPoint origin, Button b);

// How a window drawn at `scale` with its smooth outline shows its top-left corner, `size`
// pixels square, around its rectangles `shape`; `shown(p)` tells how much of the window
// pixel p shows: 0 none, 1 part, 2 all.
struct Corner {
    int partly = 0;               // pixels showing part of the window
    bool finer = false;           // the edge moves by less than a step of `scale` somewhere
    std::optional<QPoint> clear;  // a pixel of the rectangles, first of its row, left clear
};
Corner MeasureCorner(const QRegion& shape, int size, int scale,
                     const std::function<int(QPoint)>& shown);

int DifferingPixels(const QImage& screen, QPoint origin, const QImage& expected,
                    const QRegion& shape, int tolerance = 2);

}  // namespace bw::e2e
