// The pictures and the window shape as the exe carries them, decoded by Windows' own WIC.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <objbase.h>

#include <cstdint>
#include <vector>

#include "app/region_data.h"
#include "windows/pictures.h"

namespace bw {
namespace {

class ThePictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        pictures = new Pictures(LoadPictures());
    }
    static void TearDownTestSuite() {
        delete pictures;
        CoUninitialize();
    }
    static Pictures* pictures;
};
Pictures* ThePictures::pictures = nullptr;

SIZE sizeOf(HBITMAP bitmap) {
    BITMAP b{};
    GetObjectW(bitmap, sizeof(b), &b);
    return {b.bmWidth, b.bmHeight};
}

std::vector<std::uint32_t> pixelsOf(HBITMAP bitmap) {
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
    EXPECT_EQ(sizeOf(pictures->piccina.get()).cx, 200);
    EXPECT_EQ(sizeOf(pictures->foto.get()).cy, 84);
}

// Drawn by AND, a segment must be pure black and white: any grey would darken the LCD
// around its figure.
TEST_F(ThePictures, SegmentsAreBlackFiguresOnWhite) {
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const SegmentInfo& s = kSegments[i];
        if (!s.ownPicture) {
            EXPECT_EQ(pictures->segments[i], nullptr) << s.name;
            continue;
        }
        ASSERT_NE(pictures->segments[i], nullptr) << s.name;
        EXPECT_EQ(sizeOf(pictures->segments[i].get()).cx, s.rect.width) << s.name;
        std::size_t black = 0, white = 0;
        for (std::uint32_t p : pixelsOf(pictures->segments[i].get())) {
            black += (p & 0xFFFFFF) == 0;
            white += (p & 0xFFFFFF) == 0xFFFFFF;
        }
        EXPECT_GT(black, 0u) << s.name;
        EXPECT_GT(white, 0u) << s.name;
        EXPECT_EQ(black + white, std::size_t(s.rect.width * s.rect.height)) << s.name;
    }
}

TEST(WindowShape, IsTheStoredRectanglesExactly) {
    const Region shape = LoadWindowShape();
    ASSERT_NE(shape, nullptr);
    const DWORD size = GetRegionData(shape.get(), 0, nullptr);
    std::vector<std::uint8_t> data(size);
    ASSERT_EQ(GetRegionData(shape.get(), size, reinterpret_cast<RGNDATA*>(data.data())), size);
    const auto* header = reinterpret_cast<const RGNDATAHEADER*>(data.data());
    const auto* rects = reinterpret_cast<const RECT*>(data.data() + header->dwSize);
    const std::span<const std::uint8_t> stored = ResourceBytes("Mask2.bin");
    const std::vector<RegionRect> expected = ParseMask2(stored);
    ASSERT_EQ(header->nCount, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RegionRect got{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
        EXPECT_EQ(got, expected[i]) << i;
    }
}

TEST(WindowShape, LeavesTheCornersAndSlotsOut) {
    const Region shape = LoadWindowShape();
    const struct {
        int x, y;
        bool inside;
    } points[] = {{2, 2, false}, {537, 356, false}, {3, 82, false},   {536, 82, false},
                  {3, 60, true}, {270, 0, true},    {100, 300, true}, {539, 200, true}};
    for (const auto& p : points)
        EXPECT_EQ(PtInRegion(shape.get(), p.x, p.y) != 0, p.inside) << p.x << ", " << p.y;
}

TEST(Resources, AreNamedByTheirFileNames) {
    EXPECT_EQ(ResourceName("Im_Base.jpg"), L"IM_BASE_JPG");
    EXPECT_EQ(ResourceBytes("Mask2.bin").size(), 4u + kMask2Length);
    EXPECT_THROW(ResourceBytes("Im_Missing.bmp"), AssetError);
}

}  // namespace
}  // namespace bw
