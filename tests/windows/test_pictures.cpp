// The pictures and the window shape as the exe carries them, decoded by Windows' own WIC.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <objbase.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "app/region_data.h"
#include "windows/pictures.h"
#include "windows/window_shape_points.h"

namespace bw {
namespace {

// Fixture that decodes the pictures once for its whole suite. GoogleTest makes a new fixture
// object for each test, so the set sits behind a static pointer that the tests share; a test that
// changed it would change what the later ones see.
class ThePictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // WIC is reached through COM, so this thread must have COM initialised before LoadPictures
        // decodes anything.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        pictures = new Pictures(LoadPictures());
    }
    static void TearDownTestSuite() {
        // Undone in the reverse order of the set-up: the pictures go while COM is still
        // initialised.
        delete pictures;
        CoUninitialize();
    }
    static Pictures* pictures;
};
Pictures* ThePictures::pictures = nullptr;

SIZE sizeOf(HBITMAP bitmap) {
    // Zeroed first, so a handle that GetObjectW refuses gives 0 x 0 and fails the size checks
    // instead of comparing stray stack values.
    BITMAP b{};
    GetObjectW(bitmap, sizeof(b), &b);
    return {b.bmWidth, b.bmHeight};
}

std::vector<std::uint32_t> pixelsOf(HBITMAP bitmap) {
    // Passing a DIBSECTION gives the address of the pixels themselves, so the bitmap must be a DIB
    // section of 32 bits a pixel. At that depth each row is a whole number of 32-bit words and has
    // no padding, so width * height words cover the picture. The result is a copy.
    DIBSECTION dib{};
    GetObjectW(bitmap, sizeof(dib), &dib);
    const auto* p = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
    return {p, p + dib.dsBm.bmWidth * dib.dsBm.bmHeight};
}

TEST_F(ThePictures, EachHasItsPlacesSize) {
    EXPECT_EQ(sizeOf(pictures->base.get()).cx, kWindowRect.width);
    EXPECT_EQ(sizeOf(pictures->base.get()).cy, kWindowRect.height);
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        EXPECT_EQ(sizeOf(pictures->buttons[i].get()).cx, kButtons[i].rect.width)
            << kButtons[i].name;
        EXPECT_EQ(sizeOf(pictures->buttons[i].get()).cy, kButtons[i].rect.height)
            << kButtons[i].name;
    }
    // One dimension of each here; the scaled test below checks the other, piccina's height and
    // foto's width.
    EXPECT_EQ(sizeOf(pictures->piccina.get()).cx, 200);
    EXPECT_EQ(sizeOf(pictures->foto.get()).cy, 84);
}

// Drawn by AND, a segment must be pure black and white: any grey would darken the LCD
// around its figure.
TEST_F(ThePictures, SegmentsAreBlackFiguresOnWhite) {
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const SegmentInfo& s = kSegments[i];
        // A segment without a picture of its own must hold null, and there is nothing further to
        // measure.
        if (!s.ownPicture) {
            EXPECT_EQ(pictures->segments[i], nullptr) << s.name;
            continue;
        }
        ASSERT_NE(pictures->segments[i], nullptr) << s.name;
        EXPECT_EQ(sizeOf(pictures->segments[i].get()).cx, s.rect.width) << s.name;
        std::size_t black = 0, white = 0;
        for (std::uint32_t p : pixelsOf(pictures->segments[i].get())) {
            // The mask drops the top byte, which holds no colour. A grey such as 0x808080 adds to
            // neither count, so the sum below falls short.
            black += (p & 0xFFFFFF) == 0;
            white += (p & 0xFFFFFF) == 0xFFFFFF;
        }
        // Both colours must occur: an all-white picture would satisfy the sum on its own.
        EXPECT_GT(black, 0u) << s.name;
        EXPECT_GT(white, 0u) << s.name;
        // This also covers the height, since only the width was compared above.
        EXPECT_EQ(black + white, std::size_t(s.rect.width * s.rect.height)) << s.name;
    }
}

TEST(WindowShape, IsTheStoredRectanglesExactly) {
    const Region shape = LoadWindowShape();
    ASSERT_NE(shape, nullptr);
    // With no buffer, GetRegionData returns the number of bytes needed; the second call fills a
    // buffer of that size and returns the same number.
    const DWORD size = GetRegionData(shape.get(), 0, nullptr);
    std::vector<std::uint8_t> data(size);
    ASSERT_EQ(GetRegionData(shape.get(), size, reinterpret_cast<RGNDATA*>(data.data())), size);
    const auto* header = reinterpret_cast<const RGNDATAHEADER*>(data.data());
    const auto* rects = reinterpret_cast<const RECT*>(data.data() + header->dwSize);
    const std::span<const std::uint8_t> stored = ResourceBytes("Mask2.bin");
    const std::vector<RegionRect> expected = ParseMask2(stored);
    // Fatal on a mismatch, because the loop indexes both lists by the same i. The rectangles must
    // therefore agree in order as well as in content.
    ASSERT_EQ(header->nCount, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RegionRect got{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
        EXPECT_EQ(got, expected[i]) << i;
    }
}

TEST(WindowShape, LeavesTheCornersAndSlotsOut) {
    const Region shape = LoadWindowShape();
    for (const auto& p : test::kShapePoints)
        EXPECT_EQ(PtInRegion(shape.get(), p.x, p.y) != 0, p.inside) << p.x << ", " << p.y;
}

// Each scale's pictures from their own files at that size; a segment's pixels as blocks of
// scale x scale, so that the LCD stays crisp.
TEST(ScaledPictures, AreDrawnForTheirScaleAndSegmentsStayBlocks) {
    // This test does not use the fixture, so it initialises COM for itself.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PictureShelf shelf;
    // Held across the later At calls, so the shelf must keep the set for scale 1 in place while it
    // adds others.
    const Pictures& one = shelf.At(1);
    for (int scale : {2, 3, 4}) {
        SCOPED_TRACE(scale);
        const Pictures& p = shelf.At(scale);
        EXPECT_EQ(sizeOf(p.base.get()).cx, kWindowRect.width * scale);
        EXPECT_EQ(sizeOf(p.base.get()).cy, kWindowRect.height * scale);
        EXPECT_EQ(sizeOf(p.buttons[0].get()).cx, kButtons[0].rect.width * scale);
        EXPECT_EQ(sizeOf(p.piccina.get()).cy, 133 * scale);
        EXPECT_EQ(sizeOf(p.foto.get()).cx, 252 * scale);
        for (std::size_t i = 0; i < kSegmentCount; ++i) {
            if (!kSegments[i].ownPicture) continue;
            const int w = kSegments[i].rect.width, h = kSegments[i].rect.height;
            // Fatal, because the index into the large picture below takes its rows to be exactly w
            // * scale pixels long.
            ASSERT_EQ(sizeOf(p.segments[i].get()).cx, w * scale) << kSegments[i].name;
            const std::vector<std::uint32_t> small = pixelsOf(one.segments[i].get());
            const std::vector<std::uint32_t> large = pixelsOf(p.segments[i].get());
            std::size_t off = 0;
            // Integer division maps each large pixel to its source. With w = 10 and scale 3, pixel
            // (7, 4) is large[127] and must equal small[12], column 2 of row 1.
            for (int y = 0; y < h * scale; ++y)
                for (int x = 0; x < w * scale; ++x)
                    off += large[y * w * scale + x] != small[(y / scale) * w + x / scale];
            EXPECT_EQ(off, 0u) << kSegments[i].name;
        }
    }
    EXPECT_EQ(&shelf.At(2), &shelf.At(2)) << "each scale is decoded once";
    CoUninitialize();
}

TEST(WindowShape, IsScaledWithThePictures) {
    for (int scale : {2, 3}) {
        const Region shape = LoadWindowShape(scale);
        // A point grows into a block of scale x scale pixels, and its first and last corners are
        // tested. At scale 3 the point (5, 7) is tried at (15, 21) and (17, 23).
        for (const auto& p : test::kShapePoints)
            for (const auto& [dx, dy] : {std::pair{0, 0}, {scale - 1, scale - 1}})
                EXPECT_EQ(PtInRegion(shape.get(), p.x * scale + dx, p.y * scale + dy) != 0,
                          p.inside)
                    << scale << " x at " << p.x << ", " << p.y;
        // The right and bottom edges of a region's box are exclusive: at scale 2 the right edge is
        // 1082 and the last column inside is 1081.
        RECT bound{};
        GetRgnBox(shape.get(), &bound);
        EXPECT_EQ(bound.right, 541 * scale);
        EXPECT_EQ(bound.bottom, 358 * scale);
    }
}

TEST(Resources, AreNamedByTheirFileNames) {
    // Letters become capitals, and both the dot and the @ become underscores.
    EXPECT_EQ(ResourceName("Im_Base.jpg"), L"IM_BASE_JPG");
    EXPECT_EQ(ResourceName("Im_Base@2x.jpg"), L"IM_BASE_2X_JPG");
    EXPECT_FALSE(ResourceBytes("Puls_Fire@4x.jpg").empty());
    EXPECT_EQ(ResourceBytes("Mask2.bin").size(), 4u + kMask2Length);
    // An unknown name must throw, not come back as an empty span.
    EXPECT_THROW(ResourceBytes("Im_Missing.bmp"), AssetError);
}

}  // namespace
}  // namespace bw
