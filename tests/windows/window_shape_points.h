#pragma once
// Points of the handheld's own pixels just outside its outline (the rounded corners, the
// slots beside the display) and just inside it, for the tests that judge a window shape.
namespace bw::test {

struct ShapePoint {
    int x, y;
    bool inside;
};

inline constexpr ShapePoint kShapePoints[] = {{2, 2, false},    {537, 356, false}, {3, 82, false},
                                              {536, 82, false}, {3, 60, true},     {270, 0, true},
                                              {100, 300, true}, {539, 200, true}};

}  // namespace bw::test
