/* Prints the name of the pointer's shape that the X display shows now ("-" when it has
 * none): Wine gives the system's cursors the X names of their shapes (left_ptr, hand2,
 * question_arrow), so the e2e scripts see which cursor a window set. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x_cursor_name: no X display\n");
        return 2;
    }
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (!cursor) {
        fprintf(stderr, "x_cursor_name: the display has no XFIXES\n");
        return 2;
    }
    puts(cursor->name && cursor->name[0] ? cursor->name : "-");
    XFree(cursor);
    XCloseDisplay(display);
    return 0;
}
