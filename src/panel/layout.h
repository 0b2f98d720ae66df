/*
 * Two macro lists hold one row per segment and per button picture, and each is expanded twice:
 * once into an enum and once into a constexpr table. Row order therefore fixes an enumerator's
 * value, its slot in the table and its slot in the arrays that PanelModel sizes by the two counts.
 * Info, Index and SegAt move between these forms by plain casts, without a range check.
 * Handheld::FormCreate reaches many segments by adding an offset to the first of a run, so moving
 * or inserting a row inside such a run changes which segment it gets.
 */
#pragma once
// Every segment of the LCD and every control of the main window, with its place and size
// in window pixels, in drawing order.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace bw {

// IsGlyphSource tests for the last two values, and through it PanelModel's constructor starts
// those twenty segments unlit.
enum class Group : std::uint8_t {
    ModeLabel, Icon, ReadoutCell, Colon, TimeLabel, MissMark, Fish, Enemy, SideScene,
    Blocker, Player, Ball, LargeGlyph, SmallGlyph,
};

// name, left, top, width, height, group, has its own picture
#define BW_SEGMENTS(X)                                     \
    X(Im_GameA, 202, 50, 27, 8, ModeLabel, true)           \
    X(Im_GameB, 202, 62, 27, 8, ModeLabel, true)           \
    X(Im_Time1, 233, 50, 21, 8, ModeLabel, true)           \
    X(Im_Time2, 257, 50, 24, 8, ModeLabel, true)           \
    X(Im_Alarm, 284, 50, 16, 8, ModeLabel, true)           \
    X(Im_Date, 303, 50, 18, 8, ModeLabel, true)            \
    X(Im_Chrono, 324, 50, 14, 8, ModeLabel, true)          \
    X(Im_Nota, 202, 72, 10, 13, Icon, true)                \
    X(Im_Campana, 215, 73, 12, 12, Icon, true)             \
    X(Im_NumPos1, 232, 63, 14, 22, ReadoutCell, false)     \
    X(Im_NumPos2, 252, 63, 14, 22, ReadoutCell, false)     \
    X(Im_TimePP, 268, 68, 4, 12, Colon, true)              \
    X(Im_NumPos3, 273, 63, 14, 22, ReadoutCell, false)     \
    X(Im_NumPos4, 293, 63, 14, 22, ReadoutCell, false)     \
    X(Im_NumPos5, 311, 67, 11, 18, ReadoutCell, false)     \
    X(Im_TimeAM, 325, 63, 13, 9, TimeLabel, true)          \
    X(Im_TimePM, 325, 76, 13, 9, TimeLabel, true)          \
    X(Im_Miss1, 315, 93, 12, 22, MissMark, true)           \
    X(Im_Miss2, 327, 93, 12, 22, MissMark, false)          \
    X(Im_Miss3, 339, 93, 12, 22, MissMark, false)          \
    X(Im_Dente1C, 190, 122, 10, 13, Fish, true)            \
    X(Im_Dente1B, 193, 128, 10, 12, Fish, true)            \
    X(Im_Dente1A, 221, 130, 7, 13, Fish, true)             \
    X(Im_Dente2C, 237, 137, 10, 12, Fish, true)            \
    X(Im_Dente2B, 245, 132, 9, 12, Fish, true)             \
    X(Im_Dente2A, 264, 133, 10, 12, Fish, true)            \
    X(Im_Dente3C, 272, 126, 12, 10, Fish, true)            \
    X(Im_Dente3B, 280, 131, 7, 14, Fish, true)             \
    X(Im_Dente3A, 298, 127, 16, 9, Fish, true)             \
    X(Im_Nemico1A, 189, 89, 40, 27, Enemy, true)           \
    X(Im_Nemico1B, 207, 103, 13, 18, Enemy, true)          \
    X(Im_Nemico1C, 197, 99, 13, 10, Enemy, true)           \
    X(Im_Nemico2A, 236, 96, 39, 31, Enemy, true)           \
    X(Im_Nemico2B, 258, 112, 12, 16, Enemy, true)          \
    X(Im_Nemico2C, 245, 112, 12, 8, Enemy, true)           \
    X(Im_Nemico3A, 278, 93, 37, 28, Enemy, true)           \
    X(Im_Nemico3B, 294, 108, 14, 17, Enemy, true)          \
    X(Im_Nemico3C, 288, 108, 13, 9, Enemy, true)           \
    X(Im_Occhio2, 312, 187, 33, 40, SideScene, true)       \
    X(Im_Occhio1, 309, 142, 40, 46, SideScene, true)       \
    X(Im_Occhio3, 314, 228, 37, 28, SideScene, true)       \
    X(Im_Lacrime1, 332, 136, 18, 23, SideScene, true)      \
    X(Im_Lacrime2, 324, 120, 26, 55, SideScene, true)      \
    X(Im_Lingua1, 199, 166, 29, 38, Blocker, true)         \
    X(Im_Lingua2, 244, 165, 25, 34, Blocker, true)         \
    X(Im_Lingua3, 285, 163, 26, 38, Blocker, true)         \
    X(Im_Omino1, 191, 214, 41, 42, Player, true)           \
    X(Im_Omino2, 235, 215, 40, 42, Player, true)           \
    X(Im_Omino3, 278, 212, 47, 45, Player, true)           \
    X(Im_Sparo1A, 203, 199, 14, 14, Ball, true)            \
    X(Im_Sparo1B, 206, 156, 11, 11, Ball, true)            \
    X(Im_Sparo1C, 207, 146, 9, 9, Ball, true)              \
    X(Im_Sparo1D, 209, 130, 7, 8, Ball, true)              \
    X(Im_Sparo2A, 249, 200, 14, 14, Ball, true)            \
    X(Im_Sparo2B, 252, 153, 11, 11, Ball, true)            \
    X(Im_Sparo2C, 254, 142, 9, 9, Ball, true)              \
    X(Im_Sparo2D, 255, 133, 8, 8, Ball, true)              \
    X(Im_Sparo3A, 288, 199, 14, 14, Ball, true)            \
    X(Im_Sparo3B, 287, 153, 11, 11, Ball, true)            \
    X(Im_Sparo3C, 289, 143, 8, 9, Ball, true)              \
    X(Im_Sparo3D, 291, 130, 7, 8, Ball, true)              \
    X(Im_Num0, 0, 300, 14, 22, LargeGlyph, true)           \
    X(Im_Num1, 16, 300, 14, 22, LargeGlyph, true)          \
    X(Im_Num2, 32, 300, 14, 22, LargeGlyph, true)          \
    X(Im_Num3, 48, 300, 14, 22, LargeGlyph, true)          \
    X(Im_Num4, 64, 300, 14, 22, LargeGlyph, true)          \
    X(Im_Num5, 80, 300, 14, 22, LargeGlyph, true)          \
    X(Im_Num6, 96, 300, 14, 22, LargeGlyph, true)          \
    X(Im_Num7, 112, 300, 14, 22, LargeGlyph, true)         \
    X(Im_Num8, 128, 300, 14, 22, LargeGlyph, true)         \
    X(Im_Num9, 144, 300, 14, 22, LargeGlyph, true)         \
    X(Im_Num0S, 0, 330, 11, 18, SmallGlyph, true)          \
    X(Im_Num1S, 16, 330, 11, 18, SmallGlyph, true)         \
    X(Im_Num2S, 32, 330, 11, 18, SmallGlyph, true)         \
    X(Im_Num3S, 48, 330, 11, 18, SmallGlyph, true)         \
    X(Im_Num4S, 64, 330, 11, 18, SmallGlyph, true)         \
    X(Im_Num5S, 80, 330, 11, 18, SmallGlyph, true)         \
    X(Im_Num6S, 96, 330, 11, 18, SmallGlyph, true)         \
    X(Im_Num7S, 112, 330, 11, 18, SmallGlyph, true)        \
    X(Im_Num8S, 128, 330, 11, 18, SmallGlyph, true)        \
    X(Im_Num9S, 144, 330, 11, 18, SmallGlyph, true)

// Values count up from 0 in row order. Im_Dente1C is 20, so FormCreate's offset of 3 for lane 2,
// position 1 gives 23, Im_Dente2C. The fish rows run C, B, A within a lane, while the enemy rows
// run A, B, C. Im_TimePP interrupts the readout cells and Im_Occhio2 precedes Im_Occhio1, so those
// are listed by name instead of by offset. Seg{} equals Im_GameA, not an empty marker: slot 0 of
// the 1-based tables must not be used.
enum class Seg : std::uint8_t {
#define BW_ENUM(name, l, t, w, h, g, p) name,
    // The expansion keeps only the name of each row. The helper macro is undefined afterwards
    // because the button list defines it again with fewer parameters.
    BW_SEGMENTS(BW_ENUM)
#undef BW_ENUM
};

// The tables fill this by position, so the order of the fields must stay left, top, width, height.
// The right edge is left + width: 202 + 27 = 229 for Im_GameA.
struct Rect {
    int left, top, width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The name is the enumerator's own spelling, taken from a string literal, so the view stays valid
// for the whole run.
struct SegmentInfo {
    std::string_view name;
    Rect rect;
    Group group;
    // PanelModel starts a true row with itself as its picture. A false row starts lit but without
    // one, so Shows() stays false until SetPicture supplies a source.
    bool ownPicture;  // false: receives a picture at run time (readout cells, miss copies)
};

// The array's length is deduced from the rows, so a new row extends the enum and the table
// together. Each element names its type because that deduction cannot work from bare braces.
inline constexpr std::array kSegments = {
#define BW_INFO(name, l, t, w, h, g, p) SegmentInfo{#name, {l, t, w, h}, Group::g, p},
    BW_SEGMENTS(BW_INFO)
#undef BW_INFO
};
inline constexpr std::size_t kSegmentCount = kSegments.size();

// The argument must be a listed enumerator; any other value reads past the table.
constexpr const SegmentInfo& Info(Seg s) { return kSegments[static_cast<std::size_t>(s)]; }
constexpr std::size_t Index(Seg s) { return static_cast<std::size_t>(s); }
// The inverse of Index, for i below kSegmentCount. A larger i still compiles: 81 names no row, and
// 256 wraps to 0 in the 8-bit enum and so becomes Im_GameA.
constexpr Seg SegAt(std::size_t i) { return static_cast<Seg>(i); }
// Glyph sources are hidden images: they only lend their pictures to the readout cells.
constexpr bool IsGlyphSource(Seg s) {
    // These rows have places inside the window, at tops 300 and 330, and own pictures, so lighting
    // one would make Shows() true for it.
    return Info(s).group == Group::LargeGlyph || Info(s).group == Group::SmallGlyph;
}

// The handheld's button pictures that the logic hides and shows.
#define BW_BUTTONS(X)                          \
    X(Puls_Right, 414, 204, 52, 22)            \
    X(Puls_Left, 74, 205, 52, 22)              \
    X(Puls_Fire2, 414, 150, 52, 22)            \
    X(Puls_Fire, 74, 151, 53, 23)              \
    X(Puls_GameB, 448, 68, 30, 14)             \
    X(Puls_GameA, 402, 68, 30, 14)             \
    X(Puls_Time, 109, 70, 30, 14)

// Numbered from 0 separately from Seg: Puls_Right is 0 and so is Im_GameA. The distinct enum types
// keep the two apart.
enum class Button : std::uint8_t {
#define BW_ENUM(name, l, t, w, h) name,
    BW_BUTTONS(BW_ENUM)
#undef BW_ENUM
};

struct ButtonInfo {
    std::string_view name;
    Rect rect;
};

// Built like kSegments, from rows that carry just a name and a rectangle.
inline constexpr std::array kButtons = {
#define BW_INFO(name, l, t, w, h) ButtonInfo{#name, {l, t, w, h}},
    BW_BUTTONS(BW_INFO)
#undef BW_INFO
};
inline constexpr std::size_t kButtonCount = kButtons.size();
// Overloads on the enum type pick the table, so Info(b) cannot read a segment's row by mistake.
constexpr const ButtonInfo& Info(Button b) { return kButtons[static_cast<std::size_t>(b)]; }
constexpr std::size_t Index(Button b) { return static_cast<std::size_t>(b); }

// Other controls of the main window that have a place but no state.
inline constexpr Rect kWindowRect{0, 0, 540, 358};      // Im_Base, the body picture
// It has no row in BW_BUTTONS, hence no Button value, and PanelModel keeps no visibility for it.
inline constexpr Rect kSetButtonRect{68, 68, 18, 18};   // Puls_Set, an invisible pressable area
// Spans 186 to 354 across and 48 to 260 down, which encloses every segment except the glyph
// sources. A segment moved outside it would leave the display area.
inline constexpr Rect kDisplayRect{186, 48, 168, 212};  // Im_BaseTop, the overlay

// Searches the table in row order for an exact, case-sensitive match and gives nullopt when there
// is none. Button names are not searched.
std::optional<Seg> FindSegment(std::string_view name);

}  // namespace bw
