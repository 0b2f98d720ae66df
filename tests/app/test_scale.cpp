// The scale: how it is asked for, how the screen's factor is rounded, and the pictures
// drawn for each scale.
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>

#include "app/pictures.h"
#include "app/region_data.h"
#include "startup/command_line.h"
#include "startup/scale.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Halves go up, so 1.49 gives 1 but 1.5 gives 2 and 2.5 gives 3, where rounding to even would give
// 2. The result is then held to 1 to 4: 6.0 comes down to 4, while 0.75 and 0.0 come out as 1. NaN
// needs its own row because it compares false with every bound, so a plain clamp could let it
// through.
TEST(Scale, TheScreensFactorIsRoundedToAWholeNumberTheLargestPicturesCanServe) {
    struct Case {
        double factor;
        int scale;
    };
    for (const Case c : {Case{1.0, 1},
                         {1.25, 1},
                         {1.49, 1},
                         {1.5, 2},
                         {1.75, 2},
                         {2.0, 2},
                         {2.5, 3},
                         {3.0, 3},
                         {4.0, 4},
                         {6.0, 4},
                         {0.75, 1},
                         {0.0, 1},
                         {std::nan(""), 1}})
        EXPECT_EQ(WholeScale(c.factor), c.scale) << c.factor;
}

// A scale asked for beats the caller's factor, even a valid one: 1 with "1.5" gives "1". Without
// one, a positive number is rounded and held to the same range, so "7" gives "4" and "0.5" gives
// "1". Text that is no number, an empty string, zero and negative values give nothing at all.
TEST(Scale, TheToolkitGetsTheScaleAskedForElseTheCallersFactorRounded) {
    struct Case {
        std::optional<int> asked;
        const char* callersFactor;  // QT_SCALE_FACTOR; null: unset
        // An empty optional means there is no value to hand over, which differs from an empty
        // string. In the rows below highDpiScaling is "0" exactly where a scale was asked for.
        std::optional<std::string> scaleFactor, highDpiScaling;
    };
    // "1,5" has to be refused whole: a parser that stops at the comma would read it as 1. "0" is
    // refused too, although "0.5" is accepted and brought up to 1.
    const Case cases[] = {
        {2, nullptr, "2", "0"}, {1, "1.5", "1", "0"},  {3, "abc", "3", "0"}, {{}, nullptr, {}, {}},
        {{}, "1.5", "2", {}},   {{}, "1.25", "1", {}}, {{}, "2", "2", {}},   {{}, "2.5", "3", {}},
        {{}, "7", "4", {}},     {{}, "0.5", "1", {}},  {{}, "abc", {}, {}},  {{}, "1,5", {}, {}},
        {{}, "", {}, {}},       {{}, "0", {}, {}},     {{}, "-2", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asked ? std::to_string(*c.asked) : "none") + ", " +
                     (c.callersFactor ? c.callersFactor : "unset"));
        const ToolkitScale t = ToolkitScaleFor(c.asked, c.callersFactor);
        EXPECT_EQ(t.scaleFactor, c.scaleFactor);
        EXPECT_EQ(t.highDpiScaling, c.highDpiScaling);
    }
}

// The whole text must be one digit. "02", "2x", " 2" and "2.0" are here because a lenient number
// parser would read each of them as 2.
TEST(Scale, OnlyTheDigitsOneToFourAreAScale) {
    struct Case {
        const char* text;
        std::optional<int> scale;
    };
    for (const Case& c : {Case{"1", 1},
                          {"2", 2},
                          {"3", 3},
                          {"4", 4},
                          {"0", {}},
                          {"5", {}},
                          {"x", {}},
                          {"", {}},
                          {"02", {}},
                          {"2x", {}},
                          {" 2", {}},
                          {"-1", {}},
                          {"2.0", {}}})
        EXPECT_EQ(ParseScale(c.text), c.scale) << '"' << c.text << '"';
}

// The variable is judged only when the option is absent: 2 with "abc" gives 2 and no warning,
// while "abc" alone gives no scale and a warning. An empty variable counts as unset, so it does
// not warn, but "0" and "5" do, being numbers out of range.
TEST(CommandLine, TheOptionWinsOverTheVariableAndABadVariableIsWarnedAboutAndIgnored) {
    struct Case {
        std::optional<int> option;
        const char* variable;
        std::optional<int> scale;
        bool warns;
    };
    for (const Case& c :
         {Case{{}, nullptr, {}, false}, Case{{}, "", {}, false}, Case{{}, "3", 3, false},
          Case{2, "3", 2, false}, Case{2, "abc", 2, false}, Case{{}, "abc", {}, true},
          Case{{}, "0", {}, true}, Case{{}, "5", {}, true}}) {
        SCOPED_TRACE(c.variable ? c.variable : "unset");
        CommandLine options;
        options.scale = c.option;
        const ScaleChoice choice = ChooseScale(options, c.variable);
        EXPECT_EQ(choice.scale, c.scale);
        EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
        // A row that expects a warning must have a non-null variable, since its text is looked for
        // in the message.
        if (c.warns) {
            EXPECT_NE(choice.warning.find("BRINDLEWICK_SCALE"), std::string::npos);
            EXPECT_NE(choice.warning.find(std::string("\"") + c.variable + '"'), std::string::npos);
            EXPECT_NE(choice.warning.find("using the screen's scale"), std::string::npos);
        }
    }
}

// On Windows each monitor has its own DPI; the option, else the variable, holds on all.
TEST(Scale, AMonitorsDpiGivesTheScaleUnlessOneIsAsked) {
    // An expected scale is always a number here: with neither option nor usable variable, the DPI
    // decides.
    struct Case {
        std::optional<int> option;
        const char* variable;
        int dpi;
        int scale;
    };
    // 96 dpi is a factor of 1, so 143 is about 1.49 and gives 1, while 144 is exactly 1.5 and
    // gives 2. 240 is 2.5 and gives 3, 480 is 5 and is held to 4, and 72 and 0 still give 1.
    for (const Case& c : {Case{{}, nullptr, 96, 1},
                          {{}, nullptr, 120, 1},
                          {{}, nullptr, 143, 1},
                          {{}, nullptr, 144, 2},
                          {{}, nullptr, 192, 2},
                          {{}, nullptr, 240, 3},
                          {{}, nullptr, 288, 3},
                          {{}, nullptr, 384, 4},
                          {{}, nullptr, 480, 4},
                          {{}, nullptr, 72, 1},
                          {{}, nullptr, 0, 1},
                          {{}, "3", 96, 3},
                          {{}, "1", 192, 1},
                          {{}, "abc", 192, 2},
                          {{}, "", 144, 2},
                          {2, "3", 288, 2},
                          {3, nullptr, 96, 3},
                          {1, "4", 192, 1}}) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, variable " +
                     (c.variable ? c.variable : "unset"));
        CommandLine options;
        options.scale = c.option;
        // The choice goes through ChooseScale first, so a refused variable falls back to the
        // monitor: "abc" at 192 dpi gives 2, whereas "1" at 192 dpi stays 1.
        EXPECT_EQ(ScaleOnMonitor(ChooseScale(options, c.variable).scale, c.dpi), c.scale);
    }
}

// All four numbers of a rectangle are multiplied, so {3, 80, 5, 90} at 3 becomes {9, 240, 15,
// 270}. Order and count are kept, and an empty rectangle stays in the list.
TEST(Scale, TheWindowShapeIsScaledRectangleByRectangle) {
    const std::vector<RegionRect> shape{{1, 0, 541, 1}, {3, 80, 5, 90}, {0, 0, 0, 0}};
    EXPECT_EQ(ScaledRegion(shape, 1), shape);
    EXPECT_EQ(ScaledRegion(shape, 3),
              (std::vector<RegionRect>{{3, 0, 1623, 3}, {9, 240, 15, 270}, {0, 0, 0, 0}}));
}

TEST(ScaledPictures, EachScaleReadsItsOwnPicturesAtThatPixelRatio) {
    // Raising kLargestScale makes this loop ask for another set of pictures, which must then exist
    // in the asset folder.
    for (int scale = 1; scale <= kLargestScale; ++scale) {
        SCOPED_TRACE(scale);
        const Pictures p = LoadPictures(AssetDir(), scale);
        EXPECT_EQ(p.base.size(), QSize(540, 358) * scale);
        EXPECT_EQ(p.base.devicePixelRatio(), scale);
        EXPECT_EQ(p.buttons[Index(Button::Puls_Fire)].size(), QSize(53, 23) * scale);
        EXPECT_EQ(p.piccina.size(), QSize(200, 133) * scale);
        EXPECT_EQ(p.foto.size(), QSize(252, 84) * scale);
        // The pixel size divided by the ratio is the same at every scale, 756 x 252 over 3 being
        // 252 x 84 again, so layout can keep using the 1x measures.
        EXPECT_EQ(p.foto.deviceIndependentSize(), QSizeF(252, 84));
        // The segments stay the handheld's own 1-bit pictures, drawn as blocks.
        EXPECT_EQ(p.segments[Index(Seg::Im_Omino2)].size(), QSize(40, 42));
        // A ratio of 1 and an unscaled size hold at every scale, so whoever draws a segment has to
        // enlarge it.
        EXPECT_EQ(p.segments[Index(Seg::Im_Omino2)].devicePixelRatio(), 1);
    }
}

TEST(ScaledPictures, AScaledPictureOfTheWrongSizeOrMissingStopsTheLoadNamingIt) {
    // The damage is done to a temporary copy, as the other tests load from the real asset folder.
    test::TempDir copy;
    fs::copy(BW_ASSET_DIR, copy.path(), fs::copy_options::recursive);
    const QDir assets(QString::fromStdString(copy.path().string()));
    const fs::path pictures = copy.path() / "pictures";
    // The 1x body where the 2x one belongs: a picture of the wrong size for its scale.
    fs::copy_file(pictures / "Im_Base.jpg", pictures / "Im_Base@2x.jpg",
                  fs::copy_options::overwrite_existing);
    // Both faults sit in the folder together, so each case also shows that a load does not trip
    // over the other scale's bad file.
    fs::remove(pictures / "Puls_Time@3x.jpg");
    struct Case {
        int scale;
        const char* file;
        const char* says;
    };
    // The size expected at scale 2 is the 540 x 358 body doubled, 1080 x 716.
    for (const Case& c : {Case{2, "Im_Base@2x.jpg", "540 x 358 pixels instead of 1080 x 716"},
                          Case{3, "Puls_Time@3x.jpg", "the file is missing"}}) {
        try {
            LoadPictures(assets, c.scale);
            // Reached only when nothing was thrown. ADD_FAILURE records the failure without
            // leaving the loop, so the second case still runs.
            ADD_FAILURE() << "loaded at " << c.scale;
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(LoadPictures(assets, 4)) << "the other scales are untouched";
}

}  // namespace
}  // namespace bw
