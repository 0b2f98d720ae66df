// The segment table's own promises: every segment on the display, glyph sources beside it.
#include <gtest/gtest.h>

#include <set>

#include "panel/layout.h"

namespace bw {
namespace {

// Walks the segment table to check that names are unique and that rectangles stay inside the
// display, then looks up both sets of digit glyphs by name to check their positions and sizes.
TEST(Layout, EverySegmentLiesInsideTheDisplayAreaExceptTheGlyphSources) {
    std::set<std::string_view> names;
    for (const SegmentInfo& s : kSegments) {
        EXPECT_TRUE(names.insert(s.name).second) << "duplicate " << s.name;
        if (s.group == Group::LargeGlyph || s.group == Group::SmallGlyph) continue;
        EXPECT_GE(s.rect.left, 186) << s.name;
        EXPECT_GE(s.rect.top, 48) << s.name;
        // The last column is left + width - 1, so both bounds are inclusive: columns 186 to 353
        // and rows 48 to 259.
        EXPECT_LE(s.rect.left + s.rect.width - 1, 353) << s.name;
        EXPECT_LE(s.rect.top + s.rect.height - 1, 259) << s.name;
    }
}

TEST(Layout, GlyphSourcesHaveTheCellSizes) {
    for (int d = 0; d <= 9; ++d) {
        const auto large = FindSegment("Im_Num" + std::to_string(d));
        const auto small = FindSegment("Im_Num" + std::to_string(d) + "S");
        ASSERT_TRUE(large && small);
        // Glyphs start every 16 pixels, so digit 3 begins at column 48 in both rows.
        EXPECT_EQ(Info(*large).rect, (Rect{16 * d, 300, 14, 22}));
        EXPECT_EQ(Info(*small).rect, (Rect{16 * d, 330, 11, 18}));
    }
    EXPECT_EQ(Info(Seg::Im_NumPos1).rect.width, Info(Seg::Im_Num0).rect.width);
    EXPECT_EQ(Info(Seg::Im_NumPos5).rect.height, Info(Seg::Im_Num0S).rect.height);
}

}  // namespace
}  // namespace bw
