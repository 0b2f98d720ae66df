#pragma once
// The pictures a front end draws the handheld, the launcher and the about window with, in
// whatever image type its toolkit draws.
#include <array>

#include "panel/layout.h"

namespace bw {

template <typename Image>
struct PictureSet {
    Image base;                               // Im_Base, the body
    std::array<Image, kButtonCount> buttons;  // Puls_*, at rest
    // Null for segments without a picture of their own.
    std::array<Image, kSegmentCount> segments;
    Image piccina;  // Im_Piccina, the launcher's picture
    Image foto;     // Im_Foto, the about window's banner
};

}  // namespace bw
