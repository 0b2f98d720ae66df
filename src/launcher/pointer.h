#pragma once
// The handheld's buttons under the pointer, for every front end: Game A, Game B and Time
// call their handlers; a press on any other control only sets the drag anchor.
#include "game/handheld.h"
#include "panel/controls.h"

namespace bw {

// A press on a drag control at window point (x, y): the anchor, in the control's own
// coordinates.
void Im_BaseMouseDown(Handheld& handheld, Control sender, int x, int y);
// A press at window point (x, y) on control `c`.
void PressControl(Handheld& handheld, Control c, MouseButton button, int x, int y);
// The release of a press that began on control `c`.
void ReleaseControl(Handheld& handheld, Control c, MouseButton button);

}  // namespace bw
