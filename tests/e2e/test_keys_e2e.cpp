// Keys on the real window: a held arrow moves the cat one lane only, as on the handheld,
// however long X11 auto-repeats it, and the button picture stays pressed while held.
#include <gtest/gtest.h>

#include "e2e/expected_picture.h"
#include "e2e/x11_driver.h"

namespace bw::e2e {
namespace {

using namespace std::chrono_literals;

std::vector<double> playerLanes(QPoint origin) {
    const QImage screen = Screenshot();
    return {LitShare(screen, origin, Seg::Im_Omino1), LitShare(screen, origin, Seg::Im_Omino2),
            LitShare(screen, origin, Seg::Im_Omino3)};
}

int litLane(const std::vector<double>& shares) {
    int lit = 0;
    for (int lane = 1; lane <= 3; ++lane)
        if (shares[lane - 1] > 0.99) lit = lit ? -1 : lane;  // -1: more than one lit
    return lit;
}

TEST(Keys, AHeldArrowMovesTheCatOneLaneOnly) {
    Options o;
    o.settings = SettingsWith({{"SoundMode", 2}, {"FirstRun", 1}});
    Program program(o);
    const Window w = program.PlayThroughLauncher();
    const QPoint origin = w.geometry.topLeft();
    const QPoint gameA = origin + QPoint(417, 75);
    Click(gameA);  // the first press turns the clock on
    Sleep(200ms);
    Click(gameA);  // the second starts Game A; the controls work 3 s later
    Sleep(3300ms);
    Focus(w.id);
    ASSERT_EQ(litLane(playerLanes(origin)), 2);

    struct Step { const char* key; Button picture; int lane; };
    for (const Step& s : {Step{"Left", Button::Puls_Left, 1}, Step{"Right", Button::Puls_Right, 2},
                          Step{"Right", Button::Puls_Right, 3}}) {
        KeyDown(s.key);
        Sleep(1500ms);  // long past the X server's auto-repeat delay
        const QImage held = Screenshot();
        EXPECT_FALSE(ButtonShows(held, origin, s.picture)) << s.key << " held";
        const std::vector<double> lanes = {LitShare(held, origin, Seg::Im_Omino1),
                                           LitShare(held, origin, Seg::Im_Omino2),
                                           LitShare(held, origin, Seg::Im_Omino3)};
        EXPECT_EQ(litLane(lanes), s.lane) << s.key << " held";
        KeyUp(s.key);
        Sleep(200ms);
        EXPECT_TRUE(ButtonShows(Screenshot(), origin, s.picture)) << s.key << " released";
        EXPECT_EQ(litLane(playerLanes(origin)), s.lane) << s.key << " released";
    }
}

}  // namespace
}  // namespace bw::e2e
