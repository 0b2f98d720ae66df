#include "app/x11_keyboard.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// Xlib's macros (Bool, Status, CursorShape...) break Qt's headers: it comes after them.
#include <X11/XKBlib.h>

namespace bw {

void AskForDetectableAutoRepeat() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display()) return;
    int supported = 0;
    XkbSetDetectableAutoRepeat(x11->display(), 1, &supported);
}

}  // namespace bw
