/*
 * Turns the stored window shape into rectangles and back, and refuses bytes that differ from the
 * one expected layout. LoadMask2File reads the file and hands its bytes to ParseMask2, which
 * checks the sizes first, then the header, then each rectangle against the one before it. A failed
 * check throws at once, so a caller gets the full list or none. EncodeMask2 writes the same fields
 * in the same order.
 */
#include "app/region_data.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bw {

namespace {

[[noreturn]] void fail(const std::string& why) {
    throw std::runtime_error("window shape data: " + why);
}

// The caller must make sure that four bytes exist at `at`. Each byte is widened before its shift,
// as a plain int would overflow for a top byte of 0x80 or more. Bytes A0 05 00 00 give 0x5A0, or
// 1440.
std::uint32_t readU32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

int readI32(std::span<const std::uint8_t> b, std::size_t at) {
    // Keeps the bit pattern, so FF FF FF FF reads as -1 and a negative coordinate reaches the
    // bounds check as such.
    return static_cast<std::int32_t>(readU32(b, at));
}

void writeU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void writeI32(std::vector<std::uint8_t>& out, int v) {
    writeU32(out, static_cast<std::uint32_t>(v));
}

void expectField(const char* name, std::uint32_t got, std::uint32_t want) {
    if (got != want)
        fail(std::string(name) + " is " + std::to_string(got) + " instead of " +
             std::to_string(want));
}

std::string describe(const RegionRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

}  // namespace

std::vector<RegionRect> ParseMask2(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) fail("too short for its length field");
    expectField("the length field", readU32(bytes, 0), kMask2Length);
    // With the real size known to be 1440, every read below is in range: 32 header bytes and 88
    // rectangles of 16. The last one starts at 32 + 16 * 87 = 1424 and ends with the data.
    expectField("the data length after the length field",
                static_cast<std::uint32_t>(bytes.size() - 4), kMask2Length);
    const auto data = bytes.subspan(4);
    expectField("the header size", readU32(data, 0), kRegionHeaderSize);
    expectField("the region type", readU32(data, 4), kRegionTypeRectangles);
    expectField("the rectangle count", readU32(data, 8), kRegionRectCount);
    expectField("the rectangle buffer size", readU32(data, 12), kRegionBufferSize);
    const RegionRect bound{readI32(data, 16), readI32(data, 20), readI32(data, 24),
                           readI32(data, 28)};
    if (bound != kRegionBound)
        fail("the bounding rectangle is " + describe(bound) + " instead of " +
             describe(kRegionBound));

    std::vector<RegionRect> rects;
    rects.reserve(kRegionRectCount);
    for (std::size_t i = 0; i < kRegionRectCount; ++i) {
        const std::size_t at = kRegionHeaderSize + 16 * i;
        const RegionRect r{readI32(data, at), readI32(data, at + 4), readI32(data, at + 8),
                           readI32(data, at + 12)};
        const std::string which = "rectangle " + std::to_string(i + 1) + " " + describe(r);
        if (r.left >= r.right || r.top >= r.bottom) fail(which + " is empty or inverted");
        if (r.left < bound.left || r.top < bound.top || r.right > bound.right ||
            r.bottom > bound.bottom)
            fail(which + " lies outside the bounding rectangle");
        // One band of rows per rectangle, bands in order: each starts where the last ended.
        const int expectedTop = rects.empty() ? bound.top : rects.back().bottom;
        // Refuses a gap as well as an overlap: after a rectangle ending at row 10, the next must
        // start at exactly 10.
        if (r.top != expectedTop)
            fail(which + " starts at row " + std::to_string(r.top) + " instead of row " +
                 std::to_string(expectedTop));
        rects.push_back(r);
    }
    // Together with the row check above, this proves that the bands cover rows 0 to 357 without a
    // hole. back() is valid because the count is fixed at 88.
    if (rects.back().bottom != bound.bottom)
        fail("the rectangles end at row " + std::to_string(rects.back().bottom) +
             " instead of row " + std::to_string(bound.bottom));
    return rects;
}

std::vector<RegionRect> LoadMask2File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": the file is missing or cannot be read");
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    try {
        return ParseMask2(bytes);
    } catch (const std::runtime_error& e) {
        // Puts the path before the parser's own prefix, giving "path: window shape data: ...".
        throw std::runtime_error(path + ": " + e.what());
    }
}

std::vector<RegionRect> ScaledRegion(const std::vector<RegionRect>& rects, int scale) {
    std::vector<RegionRect> out;
    out.reserve(rects.size());
    // Exclusive edges scale like the others, so bands that touch still touch: a bottom and a top
    // of 10 both become 20 at scale 2.
    for (const RegionRect& r : rects)
        out.push_back({r.left * scale, r.top * scale, r.right * scale, r.bottom * scale});
    return out;
}

std::vector<std::uint8_t> EncodeMask2(const std::vector<RegionRect>& rects) {
    std::vector<std::uint8_t> out;
    out.reserve(4 + kMask2Length);
    writeU32(out, kMask2Length);
    writeU32(out, kRegionHeaderSize);
    writeU32(out, kRegionTypeRectangles);
    // The count follows the argument while the length and the bound are constants, so ParseMask2
    // accepts the result only for 88 rectangles that meet its rules.
    writeU32(out, static_cast<std::uint32_t>(rects.size()));
    writeU32(out, static_cast<std::uint32_t>(rects.size() * 16));
    for (int v : {kRegionBound.left, kRegionBound.top, kRegionBound.right, kRegionBound.bottom})
        writeI32(out, v);
    for (const RegionRect& r : rects)
        for (int v : {r.left, r.top, r.right, r.bottom}) writeI32(out, v);
    return out;
}

}  // namespace bw
