#pragma once
// The handheld's outline: one rectangle per band of rows, top to bottom, right and bottom
// exclusive. The window shape is these rectangles as they stand, and the body picture is
// painted inside exactly these pixels, so the two cannot disagree. Five slots are cut into
// each side edge; each is entered and left through one to three rows of sloping wall.
#include <array>

#include "app/region_data.h"

namespace bw::assetgen {

// clang-format off
inline constexpr std::array<RegionRect, kRegionRectCount> kOutline = {{
    // top corners, widening row by row
    {49, 0, 507, 1},
    {39, 1, 511, 2},
    {34, 2, 514, 3},
    {31, 3, 517, 4},
    {28, 4, 519, 5},
    {26, 5, 521, 6},
    {24, 6, 523, 7},
    {22, 7, 524, 8},
    {20, 8, 525, 9},
    {19, 9, 526, 10},
    {18, 10, 527, 11},
    {17, 11, 528, 12},
    {16, 12, 529, 13},
    {15, 13, 530, 14},
    {14, 14, 531, 15},
    {13, 15, 532, 16},
    {12, 16, 532, 17},
    {11, 17, 533, 18},
    {10, 18, 534, 19},
    {9, 19, 534, 20},
    {8, 20, 535, 22},
    {7, 22, 536, 24},
    {6, 24, 537, 26},
    {5, 26, 537, 27},
    {5, 27, 538, 28},
    {4, 28, 538, 31},
    {3, 31, 538, 34},
    {3, 34, 539, 35},
    {3, 35, 541, 76},  // full width
    {4, 76, 539, 77},  // slot wall
    {6, 77, 536, 78},  // slot wall
    {7, 78, 534, 86},  // slot band
    {5, 86, 536, 87},  // slot wall
    {4, 87, 538, 88},  // slot wall
    {2, 88, 541, 99},  // full width
    {4, 99, 538, 101},  // slot wall
    {6, 101, 536, 102},  // slot wall
    {7, 102, 534, 110},  // slot band
    {4, 110, 538, 111},  // slot wall
    {2, 111, 541, 123},  // full width
    {4, 123, 538, 125},  // slot wall
    {6, 125, 536, 126},  // slot wall
    {7, 126, 534, 133},  // slot band
    {6, 133, 536, 134},  // slot wall
    {4, 134, 538, 135},  // slot wall
    {2, 135, 540, 136},  // slot wall
    {1, 136, 541, 147},  // full width
    {3, 147, 539, 148},  // slot wall
    {5, 148, 536, 149},  // slot wall
    {7, 149, 534, 157},  // slot band
    {5, 157, 536, 158},  // slot wall
    {3, 158, 538, 159},  // slot wall
    {1, 159, 541, 170},  // full width
    {2, 170, 540, 171},  // slot wall
    {4, 171, 538, 172},  // slot wall
    {6, 172, 536, 173},  // slot wall
    {7, 173, 535, 181},  // slot band
    {4, 181, 538, 182},  // slot wall
    {1, 182, 541, 323},  // full width
    {1, 323, 539, 327},  // first rows of the bottom corners
    // bottom corners, narrowing row by row
    {1, 327, 538, 329},
    {2, 329, 538, 331},
    {2, 331, 537, 332},
    {3, 332, 537, 334},
    {3, 334, 536, 335},
    {4, 335, 536, 336},
    {5, 336, 535, 337},
    {5, 337, 534, 338},
    {6, 338, 533, 339},
    {7, 339, 533, 340},
    {7, 340, 532, 341},
    {8, 341, 531, 342},
    {9, 342, 530, 343},
    {10, 343, 529, 344},
    {11, 344, 528, 345},
    {12, 345, 527, 346},
    {13, 346, 525, 347},
    {14, 347, 524, 348},
    {15, 348, 523, 349},
    {16, 349, 521, 350},
    {18, 350, 520, 351},
    {19, 351, 518, 352},
    {21, 352, 516, 353},
    {23, 353, 514, 354},
    {25, 354, 512, 355},
    {27, 355, 509, 356},
    {30, 356, 506, 357},
    {35, 357, 500, 358},
}};
// clang-format on

}  // namespace bw::assetgen
