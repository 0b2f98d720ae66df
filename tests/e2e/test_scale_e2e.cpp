// The program at a whole-number scale on a large screen (2560 x 1600): everything the user
// sees and touches at twice the size, and how the scale is chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "e2e/click_through.h"
#include "e2e/expected_picture.h"
#include "e2e/x11_driver.h"

namespace bw::e2e {
namespace {

using namespace std::chrono_literals;

constexpr QSize kScreen(2560, 1600);

// Without arguments nothing here sets a scale, so the caller's options and variables are the only
// ones a test adds.
Options silent(std::vector<std::string> args = {}, std::vector<test::EnvSetting> env = {}) {
    Options o;
    o.settings = SettingsWith({{"SoundMode", 2}, {"FirstRun", 1}});
    o.args = std::move(args);
    o.env = std::move(env);
    return o;
}

Options atTwo() {
    return silent({"--scale", "2"});
}

TEST(ScaleTwo, TheHandheldIsTwiceAsLargeCentredAndDrawnFromThePicturesForTwo) {
    Program program(atTwo());
    const auto launcher = WaitForWindow(kLauncherTitle);
    ASSERT_TRUE(launcher);
    EXPECT_EQ(launcher->geometry.size(), QSize(510, 696));
    const Window w = program.PlayThroughLauncher();
    // Centred on this screen that is (2560 - 1080) / 2 = 740 across and (1600 - 716) / 2 = 442
    // down.
    EXPECT_EQ(w.geometry,
              QRect((kScreen.width() - 1080) / 2, (kScreen.height() - 716) / 2, 1080, 716));
    Sleep(300ms);
    const QImage screen = Screenshot();
    const QPoint o = w.geometry.topLeft();
    EXPECT_EQ(
        DifferingPixels(screen, o, ComposeExpected(DisplayAfterCreation(), 2), WindowShape(2)), 0);
    // The 1x body enlarged is not what is drawn: its lettering would be blurred.
    EXPECT_GT(DifferingPixels(screen, o, ComposeExpected(DisplayAfterCreation()).scaled(1080, 716),
                              WindowShape(2)),
              10000);
}

TEST(ScaleTwo, EverySegmentPixelIsACrispTwoByTwoBlock) {
    Program program(atTwo());
    const QPoint o = program.PlayThroughLauncher().geometry.topLeft();
    Sleep(300ms);
    const QImage screen = Screenshot();
    const QImage lit = ComposeExpected(DisplayAfterCreation());  // 1x: what is black where
    for (Seg s : {Seg::Im_Omino2, Seg::Im_Nemico1A, Seg::Im_NumPos2, Seg::Im_Sparo3D}) {
        // The rectangle is in 1x coordinates, as is the expected picture; only the lookups on the
        // screen are doubled.
        const Rect r = Info(s).rect;
        int wrong = 0, black = 0;
        for (int y = r.top; y < r.top + r.height; ++y)
            for (int x = r.left; x < r.left + r.width; ++x) {
                const bool shouldBeBlack = qGray(lit.pixel(x, y)) < 40;
                black += shouldBeBlack;
                // The four screen pixels of one picture pixel: (10, 20) covers x 20 and 21, y 40
                // and 41, from the window's corner.
                for (QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                    // The two limits leave a gap on purpose: a grey from 40 to 99 counts as wrong
                    // whether black or background was expected, so a blurred edge cannot pass as
                    // either.
                    const int g = qGray(screen.pixel(o + QPoint(2 * x, 2 * y) + d));
                    // Smoothing would leave grey half-tones at every edge of a figure.
                    wrong += shouldBeBlack ? g >= 40 : g < 100;
                }
            }
        // Shows that the rectangle really holds a figure; over an empty one the block check would
        // prove nothing about edges.
        EXPECT_GT(black, 20) << Info(s).name;
        EXPECT_EQ(wrong, 0) << Info(s).name;
    }
}

TEST(ScaleTwo, TheOutlineIsTwiceAsLargeForClicksToo) {
    // These are screen pixels from the window's corner, and halved they give the points of the 1x
    // test: (5, 163) falls in (2, 81), and (1075, 211) in (537, 105). The odd coordinates hit the
    // second pixel of a doubled block, where an outline off by one would show.
    ExpectClicksThrough(atTwo(), kScreen,
                        {
                            {{5, 163}, true, "left slot of the first band"},
                            {{1075, 211}, true, "right slot of the second band"},
                            {{2, 2}, true, "top-left rounded corner"},
                            {{60, 600}, false, "the body"},
                            {{11, 185}, false, "the edge between two slots"},
                        });
}

TEST(ScaleTwo, ADragMovesTheWindowByThePointersDisplacement) {
    Program program(atTwo());
    const Window w = program.PlayThroughLauncher();
    const QPoint at = w.geometry.topLeft() + QPoint(60, 600);
    // Screen pixels, not scaled ones: the window must follow the pointer one to one, so this
    // distance is not doubled although the starting point is.
    const QPoint by(80, -50);
    MouseMove(at);
    MouseDown(1);
    MouseMove(at + by / 2);
    MouseMove(at + by);
    MouseUp(1);
    Sleep(200ms);
    EXPECT_EQ(GeometryOf(w.id).topLeft() - w.geometry.topLeft(), by);
}

TEST(ScaleTwo, AClickOnGameAStartsTheGame) {
    Program program(atTwo());
    const Window w = program.PlayThroughLauncher();
    const QPoint o = w.geometry.topLeft();
    const QPoint gameA = o + QPoint(417, 75) * 2;
    Click(gameA);  // the first press turns the clock on
    Sleep(200ms);
    Click(gameA);  // the second starts Game A: the cat comes to the middle lane
    Sleep(3300ms);
    const QImage screen = Screenshot();
    // The two lit segments alone would also pass on the all-lit display shown after creation; the
    // dark ones below rule that out.
    EXPECT_GT(LitShare(screen, o, Seg::Im_GameA, 2), 0.99);
    EXPECT_GT(LitShare(screen, o, Seg::Im_Omino2, 2), 0.99);
    EXPECT_LT(LitShare(screen, o, Seg::Im_Omino1, 2), 0.5);
    EXPECT_LT(LitShare(screen, o, Seg::Im_Omino3, 2), 0.5);
    EXPECT_LT(LitShare(screen, o, Seg::Im_GameB, 2), 0.5);
}

TEST(ChoosingTheScale, ABadScaleOptionEndsTheProgramAtOnceWithStatusTwo) {
    // 0 and 5 lie just outside the accepted range of 1 to 4, and x is no number at all.
    for (const char* value : {"0", "5", "x"}) {
        Program program(silent({"--scale", value}));
        EXPECT_EQ(program.WaitForExit(5s), std::optional<int>(2)) << value;
        EXPECT_NE(program.Stderr().find("--scale takes a whole number from 1 to 4, not \"" +
                                        std::string(value) + "\""),
                  std::string::npos)
            << program.Stderr();
        EXPECT_FALSE(FindWindow(kLauncherTitle)) << value;
    }
}

// xrdb on the test's own server: the desktop's font resolution, which sets the screen's factor.
void setScreenDpi(int dpi) {
    // The process id in the name keeps test programs running side by side from overwriting each
    // other's file.
    const std::string file = "/tmp/bw-xrdb-" + std::to_string(getpid());
    FILE* f = std::fopen(file.c_str(), "w");
    std::fprintf(f, "Xft.dpi: %d\n", dpi);
    // Closing writes out the buffered line; xrdb, started next, would otherwise read an empty
    // file.
    std::fclose(f);
    Run({"xrdb", "-load", file});
    std::remove(file.c_str());
}

TEST(ChoosingTheScale, TheOptionOrVariableElseTheScreensAndTheCallersFactorsRoundedSetTheScale) {
    struct Case {
        int dpi;                    // 96 x the screen's factor
        std::string variable;       // BRINDLEWICK_SCALE; empty: unset
        std::string qtScaleFactor;  // the caller's QT_SCALE_FACTOR; empty: unset
        std::vector<std::string> args;
        int launcherScale;
        bool warns;
    };
    // The factor is dpi / 96, rounded: 120 gives 1.25 and so 1, while 144 gives 1.5 and so 2. The
    // variable beats the screen (192 dpi with "1" stays at 1), the option beats the caller's
    // factor, and "abc" brings a warning and falls back to the screen's 1.5, so 2.
    const Case cases[] = {
        {96, "", "", {}, 1, false},     {120, "", "", {}, 1, false},
        {144, "", "", {}, 2, false},    {288, "", "", {}, 3, false},
        {96, "3", "", {}, 3, false},    {192, "1", "", {}, 1, false},
        {144, "abc", "", {}, 2, true},  {96, "", "1.5", {}, 2, false},
        {96, "", "1.25", {}, 1, false}, {96, "", "2", {}, 2, false},
        {96, "1", "1.5", {}, 1, false}, {96, "", "1.5", {"--scale", "1"}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, BRINDLEWICK_SCALE=" + c.variable +
                     ", QT_SCALE_FACTOR=" + c.qtScaleFactor + (c.args.empty() ? "" : ", --scale"));
        setScreenDpi(c.dpi);
        std::vector<test::EnvSetting> env;
        // An empty entry is left out of the list, not passed on as a variable with an empty value.
        if (!c.variable.empty()) env.push_back({"BRINDLEWICK_SCALE", c.variable});
        if (!c.qtScaleFactor.empty()) env.push_back({"QT_SCALE_FACTOR", c.qtScaleFactor});
        {
            Program program(silent(c.args, env));
            const auto launcher = WaitForWindow(kLauncherTitle);
            ASSERT_TRUE(launcher);
            EXPECT_EQ(launcher->geometry.size(), QSize(255, 348) * c.launcherScale);
            // Compared with the flag in both directions, so a warning that appears in a row
            // without a bad value fails as well.
            EXPECT_EQ(program.Stderr().find("BRINDLEWICK_SCALE must be a whole number") !=
                          std::string::npos,
                      c.warns)
                << program.Stderr();
        }
        // The next case must not find this program's launcher on its way out.
        for (int i = 0; i < 100 && FindWindow(kLauncherTitle); ++i) Sleep(20ms);
    }
    // The resource stays in the X server after xrdb has ended, so the tests that follow would
    // otherwise inherit the last row's resolution.
    setScreenDpi(96);
}

// The value of `name` in a file of `env` output; none when it is not there.
std::optional<std::string> variableIn(const std::filesystem::path& file, const std::string& name) {
    std::ifstream in(file);
    // The "=" belongs to the match: without it QT_SCALE_FACTOR would also accept a longer name
    // that begins the same way.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
    return std::nullopt;
}

TEST(ChoosingTheScale, ADocumentOpensWithTheCallersOwnScaleVariables) {
    // The desktop's opener, first on the PATH, notes the environment it was started with.
    test::TempDir bin;
    const auto noted = bin.path() / "env.txt";
    {
        std::ofstream opener(bin.path() / "xdg-open");
        // The script writes to a .part file and renames it when complete. The test polls for the
        // final name, so it can never read a half-written list.
        opener << "#!/bin/sh\nenv > \"" << noted.string() << ".part\"\nmv \"" << noted.string()
               << ".part\" \"" << noted.string() << "\"\n";
    }
    // A newly written file is not executable, and the search along the PATH would pass over it.
    std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
    // The old PATH stays behind the new folder because the script itself needs env and mv from it.
    const std::string path = bin.path().string() + ":" + std::getenv("PATH");
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> factor, highDpi;  // the caller's; none: unset
        int handheldScale;
    };
    // In the second row the program runs at 2 while the caller had 1.5, and the opener must see
    // 1.5. In the third, 1.5 is also what the scale comes from, rounded to 2.
    const Case cases[] = {
        {{"--scale", "2"}, {}, {}, 2},
        {{"--scale", "2"}, "1.5", "1", 2},
        {{}, "1.5", {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.empty() ? std::string("no option") : "--scale 2") +
                     ", QT_SCALE_FACTOR=" + c.factor.value_or("unset") +
                     ", QT_ENABLE_HIGHDPI_SCALING=" + c.highDpi.value_or("unset"));
        // A note left by the previous case would end the wait below at once, and its old values
        // would be compared.
        std::filesystem::remove(noted);
        Program program(silent(c.args, {{"PATH", path},
                                        {"QT_SCALE_FACTOR", c.factor},
                                        {"QT_ENABLE_HIGHDPI_SCALING", c.highDpi}}));
        const Window w = program.PlayThroughLauncher();
        EXPECT_EQ(w.geometry.size(), QSize(540, 358) * c.handheldScale)
            << "the program's own scale";
        Focus(w.id);
        Key("F2");  // the readme
        // Waits up to 100 x 50 ms, five seconds, for the opener to finish its note.
        for (int i = 0; i < 100 && !std::filesystem::exists(noted); ++i) Sleep(50ms);
        ASSERT_TRUE(std::filesystem::exists(noted)) << "the opener was not started";
        // A variable that is absent reads as none, so an empty note would satisfy the first row;
        // finding PATH shows that the environment was really recorded.
        EXPECT_NE(variableIn(noted, "PATH"), std::nullopt) << "a real environment";
        // Comparing optionals keeps unset apart from empty: a variable the caller never had must
        // not reach the opener even with an empty value.
        EXPECT_EQ(variableIn(noted, "QT_SCALE_FACTOR"), c.factor);
        EXPECT_EQ(variableIn(noted, "QT_ENABLE_HIGHDPI_SCALING"), c.highDpi);
    }
}

}  // namespace
}  // namespace bw::e2e
