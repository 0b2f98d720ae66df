#pragma once
// The core with real parts around it: the settings store on a file in a temporary folder,
// the SDL sound layer (tests run with SDL's dummy driver), and deterministic time,
// randomness and wall clock.
#include "game/handheld.h"
#include "shell/file_settings_store.h"
#include "shell/sdl_sound_library.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace bw::test {

struct CoreRig {
    TempDir dir;
    VirtualScheduler sched;
    ScriptedRandom random;
    SetWallClock clock{&sched};
    SdlSoundLibrary sound;
    FileSettingsStore store{dir.path() / "Quillmoss" / "Brindlewick.reg"};
    Handheld h{{sched, random, clock, sound, store}};
};

}  // namespace bw::test
