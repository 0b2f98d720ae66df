#pragma once
// The handheld's outline as a smooth line, for the scales above 1. At 1x the outline is its
// rectangles; drawn N times larger they would be a stair of N-pixel steps. The smooth line
// runs through the stair's inner corners and rounds off its outer ones, so it lies inside
// the rectangles everywhere: nothing is drawn where the window takes no clicks.
#include <QImage>
#include <QPainterPath>

namespace bw::assetgen {

// In the handheld's pixels.
QPainterPath SmoothOutline();

// How much of each pixel the smooth outline covers at `scale` (2 or more), in the alpha of
// white pixels.
QImage OutlineCoverage(int scale);

}  // namespace bw::assetgen
