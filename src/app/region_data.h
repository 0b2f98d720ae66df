#pragma once
// The window shape as stored with the main window's design: a 32-bit little-endian length,
// then Windows region data (a 32-byte header and the rectangles). Parsed without Qt so the
// checks can run anywhere; the front end turns the rectangles into the window's mask.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bw {

// Window pixels; right and bottom are exclusive.
struct RegionRect {
    int left, top, right, bottom;
    friend bool operator==(const RegionRect&, const RegionRect&) = default;
};

// The layout every stored shape must have.
inline constexpr std::uint32_t kMask2Length = 1440;
inline constexpr std::uint32_t kRegionHeaderSize = 32;
inline constexpr std::uint32_t kRegionTypeRectangles = 1;
inline constexpr std::uint32_t kRegionRectCount = 88;
inline constexpr std::uint32_t kRegionBufferSize = kRegionRectCount * 16;
inline constexpr RegionRect kRegionBound{1, 0, 541, 358};

// Validates every field and rectangle; throws std::runtime_error saying what is wrong.
std::vector<RegionRect> ParseMask2(std::span<const std::uint8_t> bytes);

// Reads and parses a file; the error message starts with the file's path.
std::vector<RegionRect> LoadMask2File(const std::string& path);

// The shape of the window drawn at `scale`: every rectangle enlarged as its pixels are.
std::vector<RegionRect> ScaledRegion(const std::vector<RegionRect>& rects, int scale);

// The inverse of ParseMask2, for the asset generator and the tests.
std::vector<std::uint8_t> EncodeMask2(const std::vector<RegionRect>& rects);

}  // namespace bw
