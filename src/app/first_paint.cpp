#include "app/first_paint.h"

#include <QEvent>
#include <QLoggingCategory>

namespace bw {

namespace {

// Off by default; bench/startup.sh turns it on to time the first paint.
Q_LOGGING_CATEGORY(lcStartup, "brindlewick.startup", QtWarningMsg)

}  // namespace

FirstPaint::FirstPaint(QObject* window) : QObject(window) {
    window->installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        qCInfo(lcStartup, "first paint");
        emit Painted();
    }
    return false;
}

}  // namespace bw
