// Program entry of the Windows front end (being built: the window, launcher and sound follow).
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return 0;
}
