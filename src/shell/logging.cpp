/*
 * Defines the two logging categories, silent below warning level by default.
 */
#include "shell/logging.h"

namespace bw {

Q_LOGGING_CATEGORY(lcTiming, "brindlewick.timing", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPaint, "brindlewick.paint", QtWarningMsg)

}  // namespace bw
