#pragma once
// The main window's, the launcher's and the about window's pictures, decoded from the exe's
// resources with WIC for each scale the windows are drawn at, and the window shape. A
// damaged picture, or one of the wrong size, stops the start with AssetError naming it.
#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <type_traits>

#include "panel/picture_set.h"
#include "startup/scale.h"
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

// The pictures drawn for `scale`: the body, the buttons and the launcher's and about
// window's pictures from their own files for it (Im_Base@2x.jpg, ...); the 1-bit segments
// enlarged pixel by pixel, so that they stay crisp blocks. Needs COM started on this thread.
Pictures LoadPictures(int scale = 1);

// The pictures of every scale, each set decoded the first time a window is drawn at it.
class PictureShelf {
  public:
    // AssetError when the set cannot be decoded.
    const Pictures& At(int scale);
    // Whether the set of `scale` is there or can be decoded (a window rescales only then).
    bool Decodes(int scale);

  private:
    std::array<std::optional<Pictures>, kLargestScale> sets_;
};

// The region of the stored window shape (Mask2.bin), checked rectangle by rectangle, with
// every rectangle enlarged for `scale`.
Region LoadWindowShape(int scale = 1);

}  // namespace bw
