// Renders the SVG sources of the handheld's artwork into the files the program loads:
// the body and button pictures, the 1-bit segment pictures, the launcher picture, the about
// banner, the application icons and the window-shape data.
//
//   assetgen <sources> <outputs> [--preview <png>]
//   assetgen --larger <scale> <sources> <folder>
//
// <sources> is assets/src, <outputs> the assets folder. --preview also writes the body with
// every segment lit, at 1x and (beside it, with "-3x" in the name) at 3x, for looking at.
// --larger writes only the body's and the buttons' pictures at a scale beyond the program's
// own into <folder>, for the web site (they are not committed).
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "assetgen/artwork.h"

int main(int argc, char** argv) {
    // It draws into memory only: whatever display or platform the caller's session names,
    // the pictures come out the same, and none is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QGuiApplication::arguments().mid(1);
    if (args.size() == 4 && args[0] == QStringLiteral("--larger")) {
        bool number = false;
        const int scale = args[1].toInt(&number);
        if (!number || scale <= bw::kLargestScale) {
            std::fprintf(stderr, "assetgen: --larger needs a scale above %d\n", bw::kLargestScale);
            return 2;
        }
        try {
            bw::assetgen::WriteLargerPictures(args[2], args[3], scale);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "assetgen: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    QString preview;
    if (const qsizetype at = args.indexOf(QStringLiteral("--preview")); at >= 0) {
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "assetgen: --preview needs a file name\n");
            return 2;
        }
        preview = args.takeAt(at + 1);
        args.removeAt(at);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: assetgen <sources> <outputs> [--preview <png>]\n"
                             "       assetgen --larger <scale> <sources> <folder>\n");
        return 2;
    }
    try {
        const bw::assetgen::Artwork art(args[0]);
        art.writeAll(args[1]);
        if (!preview.isEmpty()) art.writePreview(preview);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
