#pragma once
// The main window's, the launcher's and the about window's pictures, decoded once at start
// from the exe's resources with WIC, and the window shape. A damaged picture, or one of the
// wrong size, stops the start with AssetError naming it.
#include <windows.h>

#include <array>
#include <memory>
#include <type_traits>

#include "panel/layout.h"
#include "windows/resources.h"

namespace bw {

struct GdiDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;
using Region = std::unique_ptr<std::remove_pointer_t<HRGN>, GdiDeleter>;

struct Pictures {
    Bitmap base;                                // Im_Base, the body
    std::array<Bitmap, kButtonCount> buttons;   // Puls_*, at rest
    // Black where the 1-bit picture is dark and white elsewhere, drawn by AND-ing it onto
    // what lies beneath, so that white is transparent and overlapping figures all show;
    // null for segments without a picture of their own.
    std::array<Bitmap, kSegmentCount> segments;
    Bitmap piccina;  // Im_Piccina, the launcher's picture
    Bitmap foto;     // Im_Foto, the about window's banner
};

// Needs COM started on this thread.
Pictures LoadPictures();

// The region of the stored window shape (Mask2.bin), checked rectangle by rectangle.
Region LoadWindowShape();

}  // namespace bw
