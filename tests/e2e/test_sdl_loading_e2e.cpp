// SDL and libpulse are opened only when something needs them: sound at PLAY (and SDL for a
// game controller plugged in). With "(no sound)" and no controller, the running program
// maps neither.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/x11_driver.h"

namespace bw::e2e {
namespace {

using namespace std::chrono_literals;

bool maps(int pid, const char* library) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    if (text.str().empty()) throw std::runtime_error("cannot read the program's memory map");
    return text.str().find(library) != std::string::npos;
}

TEST(SdlLoading, OpenedForSoundOnlyWithoutAController) {
    struct Case {
        int soundMode;
        bool loaded;
        const char* what;
    };
    for (const Case c : {Case{2, false, "(no sound)"}, Case{0, true, "Windows MM"}}) {
        SCOPED_TRACE(c.what);
        Options o;
        o.withSound = true;
        o.settings = SettingsWith({{"SoundMode", c.soundMode}, {"FirstRun", 1}});
        Program program(o);
        const Window w = program.PlayThroughLauncher();
        Click(w.geometry.topLeft() + QPoint(124, 77));  // Time: the clock on in Time1
        Sleep(1500ms);
        ASSERT_TRUE(program.Running());
        EXPECT_EQ(maps(program.Pid(), "libSDL2"), c.loaded);
        if (!c.loaded) {  // nor libpulse, which only the sound layer opens
            EXPECT_FALSE(maps(program.Pid(), "libpulse"));
        }
    }
}

}  // namespace
}  // namespace bw::e2e
