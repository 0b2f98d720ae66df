#pragma once

namespace bw {

// Whether the program runs on X11 under a compositing manager (one owns the screen's
// _NET_WM_CM_Sn selection). Such a compositor may draw a window's whole rectangle, shape
// or not (Xwayland under wlroots compositors does), so the handheld's pixels outside its
// outline must be transparent there. False off X11.
bool X11CompositorRuns();

}  // namespace bw
