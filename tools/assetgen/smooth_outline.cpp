#include "assetgen/smooth_outline.h"

#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "assetgen/outline.h"
#include "panel/layout.h"

namespace bw::assetgen {

namespace {

constexpr int kWidth = kWindowRect.width;
constexpr int kChaikinRounds = 4;

double cross(QPointF a, QPointF b, QPointF c) {
    const QPointF u = b - a, v = c - b;
    return u.x() * v.y() - u.y() * v.x();
}

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// The rectangles' boundary, clockwise on the screen: along the top, down the right side,
// back along the bottom and up the left side, without repeated or collinear corners.
std::vector<QPointF> stairCorners() {
    std::vector<QPointF> raw;
    for (const RegionRect& r : kOutline) {
        const double right = std::min(r.right, kWidth);
        raw.emplace_back(right, r.top);
        raw.emplace_back(right, r.bottom);
    }
    for (auto r = kOutline.rbegin(); r != kOutline.rend(); ++r) {
        raw.emplace_back(r->left, r->bottom);
        raw.emplace_back(r->left, r->top);
    }
    std::vector<QPointF> corners;
    for (const QPointF& p : raw)
        if (corners.empty() || corners.back() != p) corners.push_back(p);
    if (corners.front() == corners.back()) corners.pop_back();
    std::vector<QPointF> out;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i)
        if (cross(corners[(i + n - 1) % n], corners[i], corners[(i + 1) % n]) != 0)
            out.push_back(corners[i]);
    return out;
}

// Each outer corner between two inner ones is cut off by the line joining them. An outer
// corner that ends a straight run is cut to a point on the run as far from the corner as the
// step before it is long (at most half the run), so the line goes on at the stair's slope.
std::vector<QPointF> cutStair(const std::vector<QPointF>& c) {
    const std::size_t n = c.size();
    const auto at = [&](std::size_t i, int d) { return c[(i + n + d) % n]; };
    std::vector<bool> outer(n);
    for (std::size_t i = 0; i < n; ++i) outer[i] = cross(at(i, -1), c[i], at(i, 1)) > 0;
    const auto isOuter = [&](std::size_t i, int d) { return outer[(i + n + d) % n]; };
    std::vector<QPointF> out;
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF v = c[i];
        if (!outer[i] || (isOuter(i, -1) && isOuter(i, 1))) {
            out.push_back(v);
        } else if (!isOuter(i, -1) && isOuter(i, 1)) {
            const QPointF run = at(i, 1) - v;
            const double t = std::min(length(at(i, -1) - at(i, -2)), length(run) / 2);
            out.push_back(v + run * (t / length(run)));
        } else if (isOuter(i, -1) && !isOuter(i, 1)) {
            const QPointF run = at(i, -1) - v;
            const double t = std::min(length(at(i, 2) - at(i, 1)), length(run) / 2);
            out.push_back(v + run * (t / length(run)));
        }
    }
    return out;
}

// Chaikin's corner cutting on the outward-pointing corners only, so the line never leaves
// the polygon it starts from.
std::vector<QPointF> roundOuterCorners(std::vector<QPointF> c) {
    for (int round = 0; round < kChaikinRounds; ++round) {
        const std::size_t n = c.size();
        std::vector<QPointF> out;
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF p = c[(i + n - 1) % n], v = c[i], q = c[(i + 1) % n];
            if (cross(p, v, q) > 0) {
                out.push_back(v + (p - v) / 4);
                out.push_back(v + (q - v) / 4);
            } else {
                out.push_back(v);
            }
        }
        c = std::move(out);
    }
    return c;
}

QPainterPath stairPath() {
    QPainterPath p;
    for (const RegionRect& r : kOutline)
        p.addRect(r.left, r.top, std::min(r.right, kWidth) - r.left, r.bottom - r.top);
    return p.simplified();
}

}  // namespace

QPainterPath SmoothOutline() {
    const std::vector<QPointF> line = roundOuterCorners(cutStair(stairCorners()));
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(line.begin(), line.end())));
    path.closeSubpath();
    return path;
}

QImage OutlineCoverage(int scale) {
    QImage image(QSize(kWidth, kWindowRect.height) * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // The rectangles bound it too, exactly, whatever the rasteriser makes of a line that
    // touches their corners.
    p.setClipPath(stairPath());
    p.fillPath(SmoothOutline(), Qt::white);
    return image;
}

}  // namespace bw::assetgen
