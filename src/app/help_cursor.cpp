/*
 * Paints the help cursor in code, once, on the first call; later calls return the same cursor.
 */
#include "app/help_cursor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace bw {

QCursor HelpCursor() {
    static const QCursor cursor = [] {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QPolygon arrow({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}});
        p.setPen(Qt::white);
        p.setBrush(Qt::black);
        p.drawPolygon(arrow);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(15);
        f.setBold(true);
        QPainterPath mark;
        mark.addText(13, 15, f, QStringLiteral("?"));
        p.setRenderHint(QPainter::Antialiasing, true);
        // The 2-pixel white stroke straddles the glyph's edge; the black fill then covers its
        // inner half, leaving a thin rim that shows on dark backgrounds.
        p.setPen(QPen(Qt::white, 2));
        p.drawPath(mark);
        p.fillPath(mark, Qt::black);
        return QCursor(pm, 0, 0);
    }();
    return cursor;
}

}  // namespace bw
