#pragma once
// A window's close box, as a window manager works it: WM_DELETE_WINDOW sent to the window.
#include <string>

namespace bw::e2e {

void PressCloseBox(const std::string& windowId);

}  // namespace bw::e2e
