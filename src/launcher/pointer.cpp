/*
 * Routes a pointer press or release by control: the three push buttons pass the mouse button on to
 * the handheld's paired down and up handlers, and the rest share one anchor in its state.
 */
#include "launcher/pointer.h"

namespace bw {

void Im_BaseMouseDown(Handheld& handheld, Control sender, int x, int y) {
    const Rect r = RectOf(sender);
    // With a control's left edge at 100, a press at x = 130 stores 30.
    handheld.st.MouseX = x - r.left;
    handheld.st.MouseY = y - r.top;
}

void PressControl(Handheld& handheld, Control c, MouseButton button, int x, int y) {
    switch (c) {
        case Control::Puls_GameA: handheld.Puls_GameAMouseDown(button); break;
        case Control::Puls_GameB: handheld.Puls_GameBMouseDown(button); break;
        case Control::Puls_Time: handheld.Puls_TimeMouseDown(button); break;
        default: Im_BaseMouseDown(handheld, c, x, y); break;
    }
}

void ReleaseControl(Handheld& handheld, Control c, MouseButton button) {
    switch (c) {
        case Control::Puls_GameA: handheld.Puls_GameAMouseUp(button); break;
        case Control::Puls_GameB: handheld.Puls_GameBMouseUp(button); break;
        case Control::Puls_Time: handheld.Puls_TimeMouseUp(button); break;
        // The press ran no button handler here, only stored the anchor, so its release has nothing
        // to pair with.
        default: break;
    }
}

}  // namespace bw
