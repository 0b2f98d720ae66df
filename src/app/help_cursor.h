#pragma once
#include <QCursor>

namespace bw {

// An arrow with a question mark beside it: the desktop themes' help cursor is a question
// mark above an arrow, which does not read as "help on this control".
QCursor HelpCursor();

}  // namespace bw
