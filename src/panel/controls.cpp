/*
 * Answers which control lies under a point and which pictures a repaint of an area needs. Both
 * depend on the panel's shown state: ControlAt walks the controls from the top down and passes
 * over hidden buttons, while PicturesIn lists the body first and then the shown buttons and
 * segments that touch the area.
 */
#include "panel/controls.h"

namespace bw {

namespace {

// The order decides which control wins where rectangles overlap; Im_Base comes last because its
// rectangle is the whole window.
constexpr Control kTopmostFirst[] = {
    Control::Im_BaseTop, Control::Puls_Set,  Control::Puls_Time,  Control::Puls_GameA,
    Control::Puls_GameB, Control::Puls_Fire, Control::Puls_Fire2, Control::Puls_Left,
    Control::Puls_Right, Control::Im_Base,
};

// The right and bottom edges are outside: left 10 with width 5 covers 10 to 14.
bool contains(const Rect& r, int x, int y) {
    return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}

}  // namespace

// A control without a picture gives nullopt, and ControlAt then never treats it as hidden.
std::optional<Button> PictureOf(Control c) {
    switch (c) {
        case Control::Puls_Time: return Button::Puls_Time;
        case Control::Puls_GameA: return Button::Puls_GameA;
        case Control::Puls_GameB: return Button::Puls_GameB;
        case Control::Puls_Fire: return Button::Puls_Fire;
        case Control::Puls_Fire2: return Button::Puls_Fire2;
        case Control::Puls_Left: return Button::Puls_Left;
        case Control::Puls_Right: return Button::Puls_Right;
        default: return std::nullopt;
    }
}

Rect RectOf(Control c) {
    if (const auto b = PictureOf(c)) return Info(*b).rect;
    switch (c) {
        case Control::Im_BaseTop: return kDisplayRect;
        case Control::Puls_Set: return kSetButtonRect;
        default: return kWindowRect;
    }
}

Control ControlAt(const PanelModel& panel, int x, int y) {
    for (Control c : kTopmostFirst) {
        const auto picture = PictureOf(c);
        // FormKeyDown hides a button's picture while its key is down, so a point there falls
        // through to the next control that contains it.
        if (picture && !panel.Shown(*picture)) continue;  // hidden: not there
        if (contains(RectOf(c), x, y)) return c;
    }
    // A point outside every rectangle also counts as the base.
    return Control::Im_Base;
}

bool IsGameOrTime(Control c) {
    return c == Control::Puls_GameA || c == Control::Puls_GameB || c == Control::Puls_Time;
}

const char* HintOf(Control c) {
    switch (c) {
        case Control::Puls_GameA: return "Click to start Game A";
        case Control::Puls_GameB: return "Click to start Game B";
        case Control::Puls_Time: return "Click to shift through time modes";
        case Control::Puls_Left: return "Press left arrow key to move left";
        case Control::Puls_Right: return "Press right arrow key to move right";
        case Control::Puls_Fire:
        case Control::Puls_Fire2: return "Press 'CTRL' or 'ALT' key to shoot";
        case Control::Puls_Set: return "Button disabled";
        default: return nullptr;
    }
}

// Rectangles that only share an edge do not intersect: one spanning 0 to 10 and one starting at 10
// fail the 10 < 10 test.
bool Intersects(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

std::vector<Drawn> PicturesIn(const PanelModel& panel, const Rect& clip) {
    // The body is listed even when nothing else is, with the clip as its rectangle; buttons and
    // segments carry their full rectangles, which may reach beyond the clip.
    std::vector<Drawn> drawn{{Drawn::Kind::Body, 0, 0, clip}};
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        const Rect& r = kButtons[i].rect;
        if (panel.Shown(Button(i)) && Intersects(r, clip))
            drawn.push_back({Drawn::Kind::Button, int(i), 0, r});
    }
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const Seg s = SegAt(i);
        // Keeps glyph sources out of the list, and unshown segments away from the dereference of
        // Picture(s) below.
        if (IsGlyphSource(s) || !panel.Shows(s)) continue;
        const Rect& r = kSegments[i].rect;
        if (Intersects(r, clip))
            drawn.push_back({Drawn::Kind::Segment, int(i), int(Index(*panel.Picture(s))), r});
    }
    return drawn;
}

}  // namespace bw
