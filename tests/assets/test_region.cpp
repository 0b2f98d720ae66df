// The window shape as committed, and the parser's refusal of damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/region_data.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

// A file that cannot be opened gives an empty vector, which then fails the size check or is
// refused by the parser as too short. Each call returns a new copy that a test may alter.
std::vector<std::uint8_t> committedBytes() {
    std::ifstream in(BW_ASSET_DIR "/shape/Mask2.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads low byte first in storage by starting from the highest, at + 3. The bytes A0 05 00 00 give
// 0x05A0, which is 1440. Reading past the end throws through at().
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
}

TEST(WindowShape, HeaderHoldsTheStoredLayout) {
    const auto bytes = committedBytes();
    // The 4 bytes are the length prefix. The 1440 that follow are the 32 byte header and 88
    // rectangles of 16 bytes, 1408 together. Stopping here keeps the reads below inside the data.
    ASSERT_EQ(bytes.size(), 4u + 1440u);
    EXPECT_EQ(u32At(bytes, 0), 1440u);   // length of what follows
    EXPECT_EQ(u32At(bytes, 4), 32u);     // header size
    EXPECT_EQ(u32At(bytes, 8), 1u);      // rectangles
    EXPECT_EQ(u32At(bytes, 12), 88u);    // count
    EXPECT_EQ(u32At(bytes, 16), 1408u);  // buffer size
    // The bounding rectangle follows as left, top, right, bottom. Right and bottom lie one past
    // the last column and row, so rows run from 0 to 357.
    EXPECT_EQ(static_cast<int>(u32At(bytes, 20)), 1);
    EXPECT_EQ(static_cast<int>(u32At(bytes, 24)), 0);
    EXPECT_EQ(static_cast<int>(u32At(bytes, 28)), 541);
    EXPECT_EQ(static_cast<int>(u32At(bytes, 32)), 358);
}

TEST(WindowShape, BandsCoverEveryRowOnceInOrder) {
    const auto rects = ParseMask2(committedBytes());
    ASSERT_EQ(rects.size(), 88u);
    // One counter for each row. A gap leaves a 0 and an overlap a 2, while a row outside 0 to 357
    // throws through at().
    std::vector<int> cover(358, 0);
    // Starting at -1 lets the first band begin at row 0.
    int lastTop = -1;
    for (const RegionRect& r : rects) {
        EXPECT_GT(r.top, lastTop) << "sorted by top";
        lastTop = r.top;
        EXPECT_LT(r.left, r.right);
        for (int y = r.top; y < r.bottom; ++y) ++cover.at(static_cast<std::size_t>(y));
    }
    for (int y = 0; y < 358; ++y) EXPECT_EQ(cover[static_cast<std::size_t>(y)], 1) << "row " << y;
    // One rectangle to a band: neighbours that spanned the same columns would be one band.
    for (std::size_t i = 1; i < rects.size(); ++i)
        EXPECT_FALSE(rects[i].left == rects[i - 1].left && rects[i].right == rects[i - 1].right)
            << "rectangles " << i << " and " << i + 1 << " span the same columns";
}

TEST(WindowShape, HoldsTheTellingRectanglesInStorageOrder) {
    const std::vector<RegionRect> telling = {
        {49, 0, 507, 1},    {39, 1, 511, 2},     {34, 2, 514, 3},    {18, 10, 527, 11},
        {3, 34, 539, 35},   {3, 35, 541, 76},    {7, 78, 534, 86},   {2, 88, 541, 99},
        {7, 102, 534, 110}, {2, 111, 541, 123},  {7, 126, 534, 133}, {1, 136, 541, 147},
        {7, 149, 534, 157}, {1, 159, 541, 170},  {7, 173, 535, 181}, {1, 182, 541, 323},
        {1, 323, 539, 327}, {35, 357, 500, 358},
    };
    const auto rects = ParseMask2(committedBytes());
    // Each search resumes behind the previous match, so the list proves order as well as presence.
    // Other rectangles may lie between the ones listed.
    auto from = rects.begin();
    for (const RegionRect& t : telling) {
        from = std::find(from, rects.end(), t);
        ASSERT_NE(from, rects.end()) << "missing or out of order: " << t.left << ", " << t.top
                                     << ", " << t.right << ", " << t.bottom;
        ++from;
    }
}

TEST(WindowShape, OutlineWidensAtTheTopAndNarrowsAtTheBottomRowByRow) {
    const auto rects = ParseMask2(committedBytes());
    for (std::size_t i = 1; i < rects.size(); ++i) {
        const RegionRect& a = rects[i - 1];
        const RegionRect& b = rects[i];
        // Down to row 34 each band must be at least as wide as the one above on both sides, as
        // from 39 to 511 in row 1 to 34 to 514 in row 2.
        if (b.bottom <= 35) {
            EXPECT_LE(b.left, a.left);
            EXPECT_GE(b.right, a.right);
        }
        // From the band that starts at row 323 on, neither side may move outwards again. Only the
        // right side has a limit on its step, 7 columns.
        if (a.top >= 323) {
            EXPECT_GE(b.left, a.left);
            EXPECT_LE(b.right, a.right);
            EXPECT_LE(a.right - b.right, 7) << "row " << b.top;
        }
    }
}

// The counterpart of u32At: the low byte goes first. It writes over four bytes that must already
// exist, because the index is not checked.
void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Offsets in the stored bytes: 4 length, then the header, then rectangle i at 36 + 16 i.
constexpr std::size_t kRect = 36;

// Each case alters its own copy of the good bytes, so one damage cannot hide behind another.
struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    const char* message;  // part of the error it must give
};

TEST(WindowShape, ParserRejectsDamagedData) {
    // Within a rectangle left is at +0, top at +4, right at +8 and bottom at +12. So kRect + 16 *
    // 5 + 8 is byte 124, the right side of rectangle 5. Band 28 starts at row 35: moving its top
    // to 36 leaves that row bare, and 34 covers row 34 twice.
    const std::vector<Damage> cases = {
        {"empty", [](auto& b) { b.clear(); }, "too short"},
        {"truncated", [](auto& b) { b.resize(1000); }, "data length"},
        {"one byte too many", [](auto& b) { b.push_back(0); }, "data length"},
        {"length prefix", [](auto& b) { putU32(b, 0, 1439); }, "length field"},
        {"header size", [](auto& b) { putU32(b, 4, 40); }, "header size"},
        {"type", [](auto& b) { putU32(b, 8, 2); }, "region type"},
        {"count", [](auto& b) { putU32(b, 12, 87); }, "rectangle count"},
        {"buffer size", [](auto& b) { putU32(b, 16, 1392); }, "buffer size"},
        {"bound", [](auto& b) { putU32(b, 28, 540); }, "bounding rectangle"},
        {"inverted columns", [](auto& b) { putU32(b, kRect + 16 * 5 + 8, 2); }, "inverted"},
        {"inverted rows",
         [](auto& b) {
             putU32(b, kRect + 16 * 5 + 4, 80);
             putU32(b, kRect + 16 * 5 + 12, 40);
         },
         "inverted"},
        {"outside the bound", [](auto& b) { putU32(b, kRect + 16 * 5 + 8, 600); }, "outside"},
        {"gap between bands", [](auto& b) { putU32(b, kRect + 16 * 28 + 4, 36); },
         "starts at row 36"},
        {"overlapping bands", [](auto& b) { putU32(b, kRect + 16 * 28 + 4, 34); },
         "starts at row 34"},
        {"bands swapped",
         [](auto& b) {
             // Rectangle 5 takes bytes 116 to 131 and rectangle 6 bytes 132 to 147. The copy is
             // needed because the next line overwrites rectangle 5. Both stay valid in themselves;
             // only their order is wrong.
             std::vector<std::uint8_t> r5(b.begin() + kRect + 80, b.begin() + kRect + 96);
             std::copy(b.begin() + kRect + 96, b.begin() + kRect + 112, b.begin() + kRect + 80);
             std::copy(r5.begin(), r5.end(), b.begin() + kRect + 96);
         },
         "starts at row"},
        {"rows left uncovered",
         [](auto& b) {
             // One row to a band keeps the count at the expected 88, and the bands join without a
             // gap from row 0. They end at row 88 where the shape needs 358.
             std::vector<RegionRect> rows;
             for (int y = 0; y < 88; ++y) rows.push_back({1, y, 541, y + 1});
             b = EncodeMask2(rows);
         },
         "end at row 88"},
    };
    for (const Damage& d : cases) {
        auto bytes = committedBytes();
        d.apply(bytes);
        try {
            ParseMask2(bytes);
            ADD_FAILURE() << d.what << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(d.message), std::string::npos)
                << d.what << ": " << e.what();
        }
    }
}

TEST(WindowShape, LoaderNamesTheMissingOrDamagedFile) {
    test::TempDir dir;
    const std::string damaged = (dir.path() / "Mask2.bin").string();
    {
        auto bytes = committedBytes();
        bytes.resize(700);
        // The stream is a temporary that closes at the end of this statement, so the 700 bytes are
        // on disk before the loader opens the file.
        std::ofstream(damaged, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    for (const std::string& file : {(dir.path() / "absent.bin").string(), damaged}) {
        try {
            LoadMask2File(file);
            ADD_FAILURE() << file << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(file + ": ", 0), 0u) << e.what();
        }
    }
}

TEST(WindowShape, EncodingRoundTrips) {
    const auto bytes = committedBytes();
    // Compares the header too, so the encoder must rebuild the length, count, sizes and bound
    // exactly as stored.
    EXPECT_EQ(EncodeMask2(ParseMask2(bytes)), bytes);
}

}  // namespace
}  // namespace bw
