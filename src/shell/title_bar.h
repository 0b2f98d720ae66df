#pragma once
// On Wayland the toolkit's own title bar shows minimise, maximise and close boxes whatever
// a window asks for. There the launcher and the about window draw their own instead: the
// caption, a close box only where the window has one, and a drag on it moves the window.
class QDialog;

namespace bw {

// Whether windows get the program's own title bar (the platform is Wayland).
bool DrawsOwnTitleBar();

// Gives a dialog whose controls are all placed its own title bar above them, the window
// growing by its height, so the client area keeps its size and every control its place.
void AddOwnTitleBar(QDialog* dialog, bool closeBox);

}  // namespace bw
