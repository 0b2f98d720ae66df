/*
 * Opens its own X connection, asks there for bell events, and counts them when Rings() drains the
 * queue; between calls they simply wait unread.
 */
#include "e2e/test_launcher_e2e_bell.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <stdexcept>

namespace bw::e2e {

namespace {
Display* dpy(void* d) {
    return static_cast<Display*>(d);
}
}  // namespace

BellListener::BellListener() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("no X display");
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(dpy(display_), &opcode, &xkbEvent_, &error, &major, &minor)) {
        XCloseDisplay(dpy(display_));
        throw std::runtime_error("the X server has no keyboard extension");
    }
    XkbSelectEvents(dpy(display_), XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    // The round trip has the server act on the selection before the constructor returns, so a bell
    // rung right afterwards is counted.
    XSync(dpy(display_), False);
}

BellListener::~BellListener() {
    XCloseDisplay(dpy(display_));
}

int BellListener::Rings() {
    XSync(dpy(display_), False);
    while (XPending(dpy(display_))) {
        XEvent e;
        XNextEvent(dpy(display_), &e);
        // The extension's events share one type code, so the subtype must match too.
        if (e.type == xkbEvent_ && reinterpret_cast<XkbEvent*>(&e)->any.xkb_type == XkbBellNotify)
            ++rings_;
    }
    return rings_;
}

}  // namespace bw::e2e
