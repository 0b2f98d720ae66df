#pragma once
// The main window's controls as the pointer finds them and as a paint draws them, for every
// front end: which control lies under a point, its hint and its picture, and which pictures
// a repaint of a rectangle draws, bottom first.
#include <optional>
#include <vector>

#include "panel/panel_model.h"

namespace bw {

// The controls of the window that take the pointer, topmost first.
enum class Control {
    Im_BaseTop,
    Puls_Set,
    Puls_Time,
    Puls_GameA,
    Puls_GameB,
    Puls_Fire,
    Puls_Fire2,
    Puls_Left,
    Puls_Right,
    Im_Base,
};

Rect RectOf(Control c);
// The control under a window point (hidden button pictures let the pointer through).
Control ControlAt(const PanelModel& panel, int x, int y);
std::optional<Button> PictureOf(Control c);
// Game A, Game B and Time: pressed with the pointer, never dragging the window.
bool IsGameOrTime(Control c);
// The tooltip; null for a control without one.
const char* HintOf(Control c);

bool Intersects(const Rect& a, const Rect& b);

// One picture drawn by a repaint: the body (its part inside the repainted rectangle), a
// button picture, or a segment's picture (`picture`, which may be another segment's: the
// readout cells and the miss marks borrow theirs) at the segment's place.
struct Drawn {
    enum class Kind { Body, Button, Segment };
    Kind kind;
    int index;    // Button: the button; Segment: the segment drawn at
    int picture;  // Segment: the segment whose picture is drawn
    Rect at;
};

// What a repaint of `clip` draws, in drawing order.
std::vector<Drawn> PicturesIn(const PanelModel& panel, const Rect& clip);

}  // namespace bw
