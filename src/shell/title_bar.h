#pragma once
// On Wayland the toolkit's own title bar shows minimise, maximise and close boxes whatever
// a window asks for. There the launcher, the about window and the message boxes draw their
// own instead: the caption, a close box only where the window has one, and a drag on it
// moves the window.
class QDialog;
class QMessageBox;
class QString;
class QWidget;

namespace bw {

// Whether the platform is Wayland: there windows get the program's own title bar, and the
// compositor places and moves every window itself.
bool OnWayland();

// Gives a dialog whose controls are all placed its own title bar above them, the window
// growing by its height, so the client area keeps its size and every control its place.
void AddOwnTitleBar(QDialog* dialog, bool closeBox);

// Shows a message box modally, with the program's own title bar (and a close box) where
// windows get one; the button pressed, as QMessageBox::exec gives it.
int ExecMessageBox(QMessageBox& box);

// A critical message with an OK button, shown that way.
void ShowCritical(QWidget* parent, const QString& title, const QString& text);

}  // namespace bw
