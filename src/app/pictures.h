#pragma once
// The pictures of the main window, loaded and checked once at start. A missing or damaged
// file, or one of the wrong size or format, stops the start with AssetError naming it.
// Everything here is QImage, so the loading may run on any thread.
#include <QDir>
#include <QImage>
#include <QRegion>
#include <array>
#include <stdexcept>

#include "panel/picture_set.h"

namespace bw {

class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A segment's picture is black where the 1-bit picture is set and transparent elsewhere,
// so that overlapping figures all show.
struct Pictures : PictureSet<QImage> {
    // Above 1x, the alpha of the body's edge: how much of each pixel the smooth outline
    // covers, where the outline's rectangles would be a stair. Null at 1x.
    QImage outline;
};

// The folder holding pictures/, shape/ and icons/: $BRINDLEWICK_ASSETS, else the copy
// compiled into the program (a resource folder, read through QFile like any other).
QDir AssetDir();

// The body, button, launcher and about pictures are read as drawn for `scale` (1 to 4),
// with that device pixel ratio; segment pictures are 1-bit and drawn at any scale as
// blocks of their pixels.
Pictures LoadPictures(const QDir& assets, int scale = 1);
QRegion LoadWindowShape(const QDir& assets);

}  // namespace bw
