#pragma once
// The pictures of the main window, loaded and checked once at start. A missing or damaged
// file, or one of the wrong size or format, stops the start with AssetError naming it.
#include <QBitmap>
#include <QDir>
#include <QPixmap>
#include <QRegion>
#include <array>
#include <stdexcept>

#include "panel/layout.h"

namespace bw {

class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Pictures {
    QPixmap base;                                 // Im_Base, the body
    std::array<QPixmap, kButtonCount> buttons;    // Puls_*, at rest
    std::array<QBitmap, kSegmentCount> segments;  // null for segments without a picture
    QPixmap piccina;                              // Im_Piccina, the launcher's picture
    QPixmap foto;                                 // Im_Foto, the about window's banner
};

// The folder holding pictures/ and shape/: $BRINDLEWICK_ASSETS, else the build's own.
QDir AssetDir();

Pictures LoadPictures(const QDir& assets);
QRegion LoadWindowShape(const QDir& assets);

}  // namespace bw
