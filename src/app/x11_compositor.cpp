#include "app/x11_compositor.h"

#include <QtGui/qguiapplication_platform.h>

#include <QGuiApplication>
#include <string>

// Xlib's macros (Bool, Status, CursorShape...) break Qt's headers: it comes after them.
#include <X11/Xlib.h>

namespace bw {

bool X11CompositorRuns() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display()) return false;
    Display* display = x11->display();
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}

}  // namespace bw
