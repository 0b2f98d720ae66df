#pragma once
// The real main window on the real core and store, with fakes only for randomness and the
// wall clock; for tests linked with the front end. Nothing is shown yet.
#include "app/form1.h"
#include "app/pictures.h"
#include "app/qt_driver.h"
#include "shell/file_settings_store.h"
#include "shell/sdl_sound_library.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace bw::test {

struct WindowRig {
    TempDir dir;
    QtDriver driver;
    ScriptedRandom random;
    SetWallClock clock;
    SdlSoundLibrary sound;
    FileSettingsStore store{dir.path() / "Brindlewick.reg"};
    Handheld h{{driver.scheduler(), random, clock, sound, store}};
    Form1 form{h, driver, LoadPictures(AssetDir()), LoadWindowShape(AssetDir())};
};

}  // namespace bw::test
