// Every committed picture exists with the size and format the main window, the launcher and
// the about window load it in.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImageReader>
#include <QRect>
#include <vector>

#include "assetgen/artwork.h"
#include "panel/layout.h"

namespace bw {
namespace {

// A string_view need not end in a null character, so its size is passed along. Im_Base with jpg
// gives pictures/Im_Base.jpg.
QString picture(std::string_view name, const char* suffix) {
    return QStringLiteral(BW_ASSET_DIR "/pictures/%1.%2")
        .arg(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
             QString::fromLatin1(suffix));
}

// Reads by content, so a file named .jpg must really be a JPEG.
QImage readAs(const QString& file, const QByteArray& format) {
    // A wrong format is recorded but does not stop the read. An unreadable file gives a null
    // image, which fails the callers' own checks.
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), format) << file.toStdString();
    return reader.read();
}

void expectJpeg(const QString& file, QSize size) {
    SCOPED_TRACE(file.toStdString());
    const QImage image = readAs(file, "jpeg");
    // ASSERT leaves only this helper, so the calling test goes on to its next picture.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), size);
    EXPECT_FALSE(image.isGrayscale()) << "a colour picture";
}

TEST(Pictures, EverySegmentWithItsOwnPictureIsAOneBitBitmapOfItsSize) {
    for (const SegmentInfo& s : kSegments) {
        const QString file = picture(s.name, "bmp");
        SCOPED_TRACE(file.toStdString());
        // A segment without its own picture must have no bitmap on disk at all, and the checks
        // below would have nothing to read.
        if (!s.ownPicture) {
            EXPECT_FALSE(QFileInfo::exists(file)) << "receives its picture at run time";
            continue;
        }
        const QImage image = readAs(file, "bmp");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(s.rect.width, s.rect.height));
        EXPECT_EQ(image.format(), QImage::Format_Mono);
        EXPECT_EQ(image.depth(), 1);
        // Pixels are counted by colour and not by bit, because the colour table of a one-bit image
        // decides which index is black.
        int black = 0, white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                (qGray(image.pixel(x, y)) < 128 ? black : white)++;
        EXPECT_GT(black, 0) << "draws something";
        EXPECT_GT(white, 0) << "leaves something transparent";
    }
}

// Places outside the image count as not black, so callers can probe the neighbours of an edge
// pixel without checking bounds.
bool blackAt(const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           qGray(image.pixel(x, y)) < 128;
}

// On the glass a single black pixel with nothing round it reads as dirt, not as drawing.
TEST(Pictures, NoSegmentHasALonePixel) {
    for (const SegmentInfo& s : kSegments) {
        if (!s.ownPicture) continue;
        SCOPED_TRACE(std::string(s.name));
        const QImage image(picture(s.name, "bmp"));
        ASSERT_FALSE(image.isNull());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (!blackAt(image, x, y)) continue;
                // Any of the eight neighbours will do, diagonals included. The test on dx and dy
                // leaves out the pixel itself, which is black and would join every pixel to
                // itself.
                bool joined = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        joined = joined || ((dx || dy) && blackAt(image, x + dx, y + dy));
                EXPECT_TRUE(joined) << "lone pixel at " << x << ", " << y;
            }
    }
}

// Fish whose places overlap keep a white pixel between them, so the pile shows each fish.
TEST(Pictures, OverlappingFishNeverTouch) {
    std::vector<std::pair<const SegmentInfo*, QImage>> fish;
    for (const SegmentInfo& s : kSegments)
        if (s.group == Group::Fish) fish.emplace_back(&s, QImage(picture(s.name, "bmp")));
    int overlapping = 0;
    // Starting j after i takes each pair once. Touching works both ways, so one order is enough.
    for (std::size_t i = 0; i < fish.size(); ++i)
        for (std::size_t j = i + 1; j < fish.size(); ++j) {
            const Rect& a = fish[i].first->rect;
            const Rect& b = fish[j].first->rect;
            SCOPED_TRACE(std::string(fish[i].first->name) + " and " +
                         std::string(fish[j].first->name));
            // Growing a by one pixel on each side also brings in fish that lie edge to edge. With
            // a on columns 10 to 19 the grown range is 9 to 20, so a fish starting at column 20
            // shares that column.
            const QRect shared = QRect(a.left, a.top, a.width, a.height)
                                     .adjusted(-1, -1, 1, 1)
                                     .intersected(QRect(b.left, b.top, b.width, b.height));
            if (shared.isEmpty()) continue;
            ++overlapping;
            for (int y = shared.top(); y <= shared.bottom(); ++y)
                for (int x = shared.left(); x <= shared.right(); ++x) {
                    // x and y are panel positions; taking off each fish's left and top gives the
                    // pixel in its picture. At x = 20, with b starting at 20 and a at 10, this is
                    // column 0 of b, and dx = -1 looks at column 9 of a.
                    if (!blackAt(fish[j].second, x - b.left, y - b.top)) continue;
                    // Here dx = dy = 0 is included, unlike in the lone pixel test: two black
                    // pixels on the same spot touch as well.
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            EXPECT_FALSE(blackAt(fish[i].second, x + dx - a.left, y + dy - a.top))
                                << "touching at " << x << ", " << y;
                }
        }
    // Keeps the test from passing without having compared a single pair.
    EXPECT_GT(overlapping, 0) << "the layout has fish that share pixels";
}

TEST(Pictures, BodyAndButtonsAreColourJpegsOfTheirSize) {
    // The expected sizes come from the layout, so a changed rectangle there calls for a new
    // picture as well.
    expectJpeg(picture("Im_Base", "jpg"), {kWindowRect.width, kWindowRect.height});
    for (const ButtonInfo& b : kButtons)
        expectJpeg(picture(b.name, "jpg"), {b.rect.width, b.rect.height});
}

TEST(Pictures, LauncherPictureAndBannerAreColourJpegsOfTheirSize) {
    expectJpeg(picture("Im_Piccina", "jpg"), {200, 133});
    expectJpeg(picture("Im_Foto", "jpg"), {252, 84});
}

TEST(Pictures, IconExistsAsSvgAndAtEveryPngSize) {
    EXPECT_EQ(QImageReader(QStringLiteral(BW_ASSET_DIR "/icons/brindlewick.svg")).format(), "svg");
    for (int size : assetgen::kIconSizes) {
        const QString file = QStringLiteral(BW_ASSET_DIR "/icons/brindlewick-%1.png").arg(size);
        SCOPED_TRACE(file.toStdString());
        const QImage image = readAs(file, "png");
        // A null image measures 0 x 0, so this also catches a PNG that could not be read.
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

}  // namespace
}  // namespace bw
