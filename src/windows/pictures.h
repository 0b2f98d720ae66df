#pragma once
// The main window's, the launcher's and the about window's pictures, decoded once at start
// from the exe's resources with WIC, and the window shape. A damaged picture, or one of the
// wrong size, stops the start with AssetError naming it.
#include <windows.h>

#include <memory>
#include <type_traits>

#include "panel/picture_set.h"
#include "windows/resources.h"

namespace bw {

struct GdiDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;
using Region = std::unique_ptr<std::remove_pointer_t<HRGN>, GdiDeleter>;

// A segment's picture is black where the 1-bit picture is dark and white elsewhere, drawn by
// AND-ing it onto what lies beneath, so that white is transparent and overlapping figures
// all show.
using Pictures = PictureSet<Bitmap>;

// Needs COM started on this thread.
Pictures LoadPictures();

// The region of the stored window shape (Mask2.bin), checked rectangle by rectangle.
Region LoadWindowShape();

}  // namespace bw
