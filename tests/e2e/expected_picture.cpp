/*
 * Composes the picture the window should show from the picture files and a PanelModel, and
 * measures a screenshot against it. ComposeExpected paints body, buttons and segments into one
 * image; DifferingPixels then compares that image with the screenshot inside the region from
 * WindowShape. LitShare and ButtonShows skip the composed image and judge one segment or button
 * straight from its file. Screen positions are the window's origin plus an offset inside the
 * window, and a picture file that can't be read throws rather than counting as a mismatch.
 */
#include "e2e/expected_picture.h"

#include <QBitmap>
#include <QPainter>
#include <stdexcept>

#include "app/region_data.h"
#include "startup/scale.h"

namespace bw::e2e {

// The second argument names the segment whose picture the first one displays, so a cell keeps its
// own place while borrowing a glyph.
PanelModel DisplayAfterCreation() {
    PanelModel m;
    m.SetPicture(Seg::Im_Miss2, Seg::Im_Miss1);
    m.SetPicture(Seg::Im_Miss3, Seg::Im_Miss1);
    for (Seg cell : {Seg::Im_NumPos1, Seg::Im_NumPos2, Seg::Im_NumPos3, Seg::Im_NumPos4})
        m.SetPicture(cell, Seg::Im_Num8);
    m.SetPicture(Seg::Im_NumPos5, Seg::Im_Num8S);
    return m;
}

namespace {
QString pictureFile(std::string_view name, const char* ext) {
    return QStringLiteral(BW_ASSET_DIR "/pictures/%1.%2")
        .arg(QString::fromLatin1(name.data(), int(name.size())), QString::fromLatin1(ext));
}
QImage load(const QString& file) {
    QImage img(file);
    if (img.isNull()) throw std::runtime_error("cannot read " + file.toStdString());
    return img;
}
}  // namespace

// At a scale above 1 the pictures drawn for it are used as they are, and every segment
// pixel becomes a block of scale x scale, as a 1-bit picture enlarged without smoothing.
QImage ComposeExpected(const PanelModel& panel, int scale) {
    // In device pixels: the reader would give "@2x" files a pixel ratio of 2.
    const auto picture = [scale](std::string_view name) {
        QImage image = load(pictureFile(ScaledName(name, scale), "jpg"));
        image.setDevicePixelRatio(1);
        return image;
    };
    QImage out = picture("Im_Base").convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    // The button's index in kButtons doubles as its Button value, so the table must stay in that
    // order.
    for (const ButtonInfo& b : kButtons)
        if (panel.Shown(Button(&b - kButtons.data())))
            p.drawImage(b.rect.left * scale, b.rect.top * scale, picture(b.name));
    // Must follow the buttons, whose pictures and offsets are already in device pixels. Segment
    // files exist at one size, so from here the painter enlarges both them and their positions.
    p.scale(scale, scale);
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const Seg s = SegAt(i);
        if (IsGlyphSource(s) || !panel.Shows(s)) continue;
        // The glyph comes from the segment the panel assigned, the position from the cell itself:
        // a cell holding Im_Num8 draws that 8 at its own rectangle.
        const QBitmap bits =
            QBitmap::fromImage(load(pictureFile(Info(*panel.Picture(s)).name, "bmp")));
        p.drawPixmap(kSegments[i].rect.left, kSegments[i].rect.top, bits);
    }
    return out;
}

QRegion WindowShape(int scale) {
    QRegion r;
    // Right and bottom are exclusive: left 10 and right 14 at scale 2 become x 20, width 8.
    for (const RegionRect& x : LoadMask2File(BW_ASSET_DIR "/shape/Mask2.bin"))
        r += QRect(x.left * scale, x.top * scale, (x.right - x.left) * scale,
                   (x.bottom - x.top) * scale);
    return r & QRect(0, 0, 540 * scale, 358 * scale);
}

double LitShare(const QImage& screen, QPoint origin, Seg s, int scale) {
    const QImage bits =
        load(pictureFile(Info(s).name, "bmp")).convertToFormat(QImage::Format_RGB32);
    const Rect r = Info(s).rect;
    int drawn = 0, black = 0;
    for (int y = 0; y < r.height * scale; ++y)
        for (int x = 0; x < r.width * scale; ++x) {
            // Integer division maps each block of screen pixels to one file pixel: at scale 2, x 4
            // and 5 both read column 2. Light file pixels are background and don't count.
            if (qGray(bits.pixel(x / scale, y / scale)) > 127) continue;
            ++drawn;
            if (qGray(screen.pixel(origin + QPoint(r.left * scale + x, r.top * scale + y))) < 40)
                ++black;
        }
    return drawn ? double(black) / drawn : 0.0;
}

bool ButtonShows(const QImage& screen, QPoint origin, Button b) {
    const Rect r = Info(b).rect;
    const QImage picture =
        load(pictureFile(Info(b).name, "jpg")).convertToFormat(QImage::Format_RGB32);
    const QImage base = load(pictureFile("Im_Base", "jpg")).convertToFormat(QImage::Format_RGB32);
    int likePicture = 0, likeBody = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const QRgb on = screen.pixel(origin + QPoint(r.left + x, r.top + y));
            // Pixels where picture and body agree raise both counts and so cancel out; a tie means
            // not shown.
            likePicture += on == picture.pixel(x, y);
            likeBody += on == base.pixel(r.left + x, r.top + y);
        }
    return likePicture > likeBody;
}

int DifferingPixels(const QImage& screen, QPoint origin, const QImage& expected,
                    const QRegion& shape, int tolerance) {
    int differing = 0;
    for (const QRect& r : shape)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb a = screen.pixel(origin + QPoint(x, y));
                const QRgb b = expected.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > tolerance ||
                    std::abs(qGreen(a) - qGreen(b)) > tolerance ||
                    std::abs(qBlue(a) - qBlue(b)) > tolerance)
                    ++differing;
            }
    return differing;
}

Corner MeasureCorner(const QRegion& shape, int size, int scale,
                     const std::function<int(QPoint)>& shown) {
    Corner corner;
    int previousEdge = -1;  // the row above's first pixel that shows
    for (int y = 0; y < size; ++y) {
        int edge = size;
        // Scanning leftwards leaves edge at the row's leftmost showing pixel, or at size when none
        // shows.
        for (int x = size - 1; x >= 0; --x) {
            const QPoint p(x, y);
            const int s = shown(p);
            corner.partly += s == 1;
            if (s > 0) edge = x;
            if (s == 0 && shape.contains(p) && !shape.contains(p - QPoint(1, 0))) corner.clear = p;
        }
        if (previousEdge >= 0)
            corner.finer |= previousEdge - edge > 0 && previousEdge - edge < scale;
        previousEdge = edge;
    }
    return corner;
}

}  // namespace bw::e2e
