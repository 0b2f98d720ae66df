#pragma once
// Measuring points of the running program, off by default (QT_LOGGING_RULES turns one on,
// e.g. "brindlewick.timing.info=true"); bench/run reads them.
#include <QLoggingCategory>

namespace bw {

// Every timer tick: its interval and how late it ran, in microseconds.
Q_DECLARE_LOGGING_CATEGORY(lcTiming)
// Every paint of the main window: pixels painted, pixels of changed pictures since the last;
// at debug level also the rectangles painted (x y width height each), which bench/run's
// bare window replays.
Q_DECLARE_LOGGING_CATEGORY(lcPaint)

}  // namespace bw
