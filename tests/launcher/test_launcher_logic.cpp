// The launcher's and the menu's logic against a front end that records what it is asked,
// with the real core, the real settings file in a temporary folder and the real sound layer
// (SDL's dummy driver), its output choice noted: no toolkit and no display.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/application.h"
#include "launcher/launcher.h"
#include "launcher/texts.h"
#include "shell/file_settings_store.h"
#include "shell/sdl_sound_library.h"
#include "support/fakes.h"
#include "support/sound_folder.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using Log = std::vector<std::string>;

// The whole log entries for the two boxes, in the form the front end below writes them: kind,
// caption, a bar, then the text.
const std::string kNotice = std::string("notice ") + kApplicationTitle +
                            " | This game lacks the instructions browser and box picture. If "
                            "you own manual and box, please contact me!";
const std::string kError =
    "error Error | Sound folder unproperly installed. Read instructions then reinstall.";

// Notes every request in the shared log. Boxes stay open until the test closes them, as a
// page's boxes do; the handheld is 540 x 358 on a screen of 1024 x 768.
class RecordingFrontEnd final : public ShellFrontEnd {
  public:
    // Keeps a reference to the log, which the store and the dispatcher share, so one list shows
    // the order of requests, writes and errors.
    explicit RecordingFrontEnd(Log& log) : log_(log) {}

    void SelectSoundEntry(int index) override { note("select " + std::to_string(index)); }
    void SetPlayEnabled(bool enabled) override { note(enabled ? "play on" : "play off"); }
    void ShowWindow(ShellWindow w) override { note("show " + name(w)); }
    void HideWindow(ShellWindow w) override { note("hide " + name(w)); }
    // With these fixed sizes the centred handheld lies at (1024 - 540) / 2 = 242 and (768 - 358) /
    // 2 = 205, the place the PLAY tests expect.
    Extent ScreenSize() const override { return {1024, 768}; }
    Extent HandheldSize() const override { return {540, 358}; }
    void PlaceHandheld(Position p) override {
        note("place " + std::to_string(p.left) + "," + std::to_string(p.top));
    }
    void ShowNotice(const std::string& caption, const std::string& text,
                    std::function<void()> closed) override {
        note("notice " + caption + " | " + text);
        // The callback is kept, not called. What the launcher does after the OK therefore waits
        // for closeBox(), and a test can look at the state while the box is open.
        open.push_back(std::move(closed));
    }
    void ShowError(const std::string& caption, const std::string& text,
                   std::function<void()> closed) override {
        note("error " + caption + " | " + text);
        open.push_back(std::move(closed));
    }
    void Beep() override { note("beep"); }
    void OpenDocument(const std::string& file) override { note("document " + file); }
    void OpenLink(const std::string& url) override { note("link " + url); }
    // Only noted: control returns to the caller, so the test can go on to check what was stored.
    void EndProgram(int status) override { note("end " + std::to_string(status)); }

    // The user presses the OK of the box shown last.
    void closeBox() {
        // This assertion leaves closeBox() alone, not the calling test; it keeps back() off an
        // empty list.
        ASSERT_FALSE(open.empty()) << "no box is open";
        // The callback is moved out and its entry removed before the call, so a box opened by the
        // callback is added to a consistent list and is not the one removed.
        auto closed = std::move(open.back());
        open.pop_back();
        closed();
    }
    std::vector<std::function<void()>> open;

  private:
    void note(std::string s) { log_.push_back(std::move(s)); }
    static std::string name(ShellWindow w) {
        switch (w) {
            case ShellWindow::Launcher: return "Launcher";
            case ShellWindow::Handheld: return "Handheld";
            case ShellWindow::About: return "About";
        }
        // Reached only by a value outside the enumerators; the switch has no default.
        return "?";
    }
    Log& log_;
};

// Notes each write in the same log, then hands it to the real store.
class RecordingStore final : public SettingsStore {
  public:
    // Both references must outlive this object. Reads pass through without an entry, so a log
    // holds changes and requests but not look-ups.
    RecordingStore(SettingsStore& store, Log& log) : store_(store), log_(log) {}
    void Open(const std::string& keyPath) override { store_.Open(keyPath); }
    int ReadInteger(const std::string& section, const std::string& name, int def) override {
        return store_.ReadInteger(section, name, def);
    }
    void WriteInteger(const std::string& section, const std::string& name, int value) override {
        // Noted before the real write, so an attempt that throws still appears in the log.
        log_.push_back("write " + name + "=" + std::to_string(value));
        store_.WriteInteger(section, name, value);
    }

  private:
    SettingsStore& store_;
    Log& log_;
};

// Notes the output each sound set-up chooses in the same log, then hands every call to the
// real sound layer.
class RecordingSound final : public SoundLibrary {
  public:
    RecordingSound(SoundLibrary& sound, Log& log) : sound_(sound), log_(log) {}
    bool FSOUND_Init(int mixrate, int channels, unsigned flags) override {
        return sound_.FSOUND_Init(mixrate, channels, flags);
    }
    bool FSOUND_SetOutput(int output) override {
        log_.push_back("output " + std::to_string(output));
        return sound_.FSOUND_SetOutput(output);
    }
    Sample FSOUND_Sample_Load(int index, const char* name, unsigned mode, int length) override {
        return sound_.FSOUND_Sample_Load(index, name, mode, length);
    }
    int FSOUND_PlaySound(int channel, Sample sample) override {
        return sound_.FSOUND_PlaySound(channel, sample);
    }
    void FSOUND_Sample_Free(Sample sample) override { sound_.FSOUND_Sample_Free(sample); }
    void FSOUND_Close() override { sound_.FSOUND_Close(); }

  private:
    SoundLibrary& sound_;
    Log& log_;
};

// The core over the real settings file and the real sound layer, its sound noted.
struct LoggedCore {
    explicit LoggedCore(Log& log) : sound(sdl, log) {}
    test::TempDir dir;
    VirtualScheduler sched;
    test::ScriptedRandom random;
    test::SetWallClock clock{&sched};
    SdlSoundLibrary sdl;
    RecordingSound sound;
    FileSettingsStore store{dir.path() / "Quillmoss" / "Brindlewick.reg"};
    Handheld h{{sched, random, clock, sound, store}};
};

// The program's handler boundary: timers brought up to the front end's clock first, a store
// error noted as the box that would show it.
class GuardedDispatcher final : public Dispatcher {
  public:
    GuardedDispatcher(VirtualScheduler& sched, Log& log) : sched_(sched), log_(log) {}
    void Dispatch(const std::function<void()>& handler) override {
        // Advancing first makes a timer started by the handler count from now and not from the
        // time of the previous event.
        sched_.AdvanceTo(now);
        try {
            // Just StoreError is turned into a log entry; another exception goes on to the test.
            // The rest of a handler that threw is skipped.
            handler();
        } catch (const StoreError& e) {
            log_.push_back(std::string("store error ") + e.what());
        }
    }
    // The front end's clock in ms, set by the test. It takes effect at the next Dispatch.
    Millis now = 0;

  private:
    VirtualScheduler& sched_;
    Log& log_;
};

struct Settings {
    // The text goes into the file as it stands, so a string value brings its own quotes, as in
    // "\"1\"", and a typed one is written as dword:00000001.
    std::vector<std::pair<std::string, std::string>> values;  // name, stored text
    bool soundFolder = true;
};

struct Rig {
    Log log;
    LoggedCore core{log};
    test::TempDir work;
    std::unique_ptr<test::WorkingFolder> cwd;
    RecordingStore store{core.store, log};
    RecordingFrontEnd front{log};
    GuardedDispatcher dispatcher{core.sched, log};
    std::unique_ptr<Launcher> launcher;

    explicit Rig(const Settings& s = {}) {
        // With no values no file is written, which is how a test gets a first run.
        if (!s.values.empty()) {
            fs::create_directories(core.store.File().parent_path());
            std::ofstream out(core.store.File());
            out << "Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]\n";
            for (const auto& [name, text] : s.values) out << '"' << name << "\"=" << text << '\n';
        }
        // The folder is filled and made the working folder before any handler runs, so a sound
        // set-up at PLAY finds it, or finds none when soundFolder is false.
        if (s.soundFolder) test::WriteSoundFolder(work.path());
        cwd = std::make_unique<test::WorkingFolder>(work.path());
        // The handheld is created first, with its own store, and reads its records there. The
        // recording store is put in afterwards and before the launcher exists, so the launcher's
        // writes are noted.
        dispatcher.Dispatch([this] { core.h.FormCreate(); });
        core.h.st.RegIni = &store;  // the handheld's own store, with its writes noted
        launcher = std::make_unique<Launcher>(core.h, dispatcher, front);
        // Goes through the dispatcher, so a store error while the mode is read becomes a log entry
        // and does not escape from this constructor.
        dispatcher.Dispatch([this] { launcher->FormCreate(); });
    }
    // Runs before the members are destroyed, while core is still whole.
    ~Rig() { core.h.SoundShutDown(); }

    // The requests and writes since the last call.
    Log take() { return std::exchange(log, {}); }
    void play() {
        dispatcher.Dispatch([this] { launcher->Puls_PlayClick(); });
    }
    // Reads through a second store opened on the same file, so it reports what the next run would
    // find and not what the program holds in memory. -99 stands for a missing value.
    int stored(const char* name) const {
        FileSettingsStore next(core.store.File());
        next.Open(kRegistryKey);
        return next.ReadInteger("", name, -99);
    }
};

// ---------------------------------------------------------------------------------------

TEST(LauncherStart, TheStoredModeChoosesTheEntryAndPlayIsOnOnlyWithAChoice) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;  // the stored text; nullopt: no value
        Log requests;
        bool playEnabled;
    };
    const Case cases[] = {
        {"first run", std::nullopt, {"select -1", "play off"}, false},
        {"Windows MM", "\"0\"", {"select 0"}, true},
        {"DirectSound", "\"1\"", {"select 1"}, true},
        {"(no sound)", "\"2\"", {"select 2"}, true},
        {"no usable choice", "\"-1\"", {"select -1", "play off"}, false},
        {"one past the list", "\"3\"", {"select -1", "play off"}, false},
        {"out of the list", "\"7\"", {"select -1", "play off"}, false},
        {"not a number", "\"x\"", {"select -1", "play off"}, false},
        // The error ends the creation there: nothing chosen, PLAY left on.
        {"a typed value", "dword:00000001", {"store error Invalid data type for 'SoundMode'"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        if (c.stored) s.values = {{"soundmode", *c.stored}};  // names fold case
        Rig rig(s);
        EXPECT_EQ(rig.take(), c.requests);
        EXPECT_EQ(rig.launcher->PlayEnabled(), c.playEnabled);
    }
}

TEST(LauncherStart, AChoiceOfTheUserEnablesPlay) {
    Rig rig;
    // Drops the requests of the start, so that only the effect of the choice is compared.
    rig.take();
    rig.launcher->CB_SoundChange(1);
    EXPECT_EQ(rig.take(), Log{"play on"});
    EXPECT_EQ(rig.launcher->SoundText(), "DirectSound");
}

// PLAY for every choice, on a first run and a later one: the requests, store writes and the
// sound output chosen (Windows MM 1, DirectSound 2), in their order, what sound was set up,
// and when the start-up timer starts.
TEST(LauncherPlay, EachChoiceOnAFirstAndALaterRun) {
    struct Case {
        const char* what;
        int choice;  // the list's entry; -1: none (a store error left PLAY on without one)
        bool firstRun;
        Log requests;  // up to the end of PLAY's handler
        bool soundOn;
    };
    const Log shown = {"hide Launcher", "place 242,205", "show Handheld"};
    const auto then = [](Log a, const Log& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Log notice = {"write FirstRun=1", "beep", kNotice};
    const Case cases[] = {
        {"Windows MM, later run", 0, false, then({"write SoundMode=0", "output 1"}, shown), true},
        {"DirectSound, later run", 1, false, then({"write SoundMode=1", "output 2"}, shown), true},
        {"(no sound), later run", 2, false, then({"write SoundMode=2"}, shown), false},
        {"no choice, later run", -1, false, then({"play off"}, shown), false},
        {"Windows MM, first run", 0, true,
         then(then({"write SoundMode=0", "output 1"}, shown), notice), true},
        {"DirectSound, first run", 1, true,
         then(then({"write SoundMode=1", "output 2"}, shown), notice), true},
        {"(no sound), first run", 2, true, then(then({"write SoundMode=2"}, shown), notice), false},
        {"no choice, first run", -1, true, then(then({"play off"}, shown), notice), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        if (!c.firstRun) s.values.push_back({"FirstRun", "\"1\""});
        Rig rig(s);
        if (c.choice >= 0) rig.launcher->CB_SoundChange(c.choice);
        rig.take();
        rig.play();
        EXPECT_EQ(rig.take(), c.requests);
        EXPECT_EQ(rig.core.h.st.SuonoAttivo, c.soundOn);
        // The sound folder is there: only a set-up would have loaded the start sample.
        EXPECT_EQ(rig.core.h.st.SampleStart != nullptr, c.soundOn);
        EXPECT_EQ(rig.stored("SoundMode"), c.choice >= 0 ? c.choice : -99);
        EXPECT_EQ(rig.stored("FirstRun"), 1);
        if (c.firstRun) {
            // The user reads the notice for longer than the start-up timer's 30 s: it
            // counts its full interval from the OK.
            EXPECT_FALSE(rig.core.h.TimerStartUp.Enabled());
            rig.dispatcher.now = 40000;
            rig.front.closeBox();
            EXPECT_EQ(rig.take(), Log{});
            EXPECT_EQ(rig.core.h.TimerStartUp.Due(), 70000);
        } else {
            EXPECT_EQ(rig.core.h.TimerStartUp.Due(), 30000);
        }
        EXPECT_TRUE(rig.core.h.TimerStartUp.Enabled());
        EXPECT_TRUE(rig.front.open.empty());
    }
}

TEST(LauncherPlay, AFailedSoundSetUpShowsTheErrorThenForgetsTheModeAndEnds) {
    for (int choice : {0, 1}) {
        SCOPED_TRACE(kSoundEntries[choice]);
        Rig rig({.values = {{"SoundMode", "\"2\""}}, .soundFolder = false});
        rig.launcher->CB_SoundChange(choice);
        rig.take();
        rig.play();
        EXPECT_EQ(rig.take(), (Log{"write SoundMode=" + std::to_string(choice),
                                   "output " + std::to_string(choice + 1), kError}));
        EXPECT_EQ(rig.stored("SoundMode"), choice) << "-1 only once the box is closed";
        rig.front.closeBox();
        EXPECT_EQ(rig.take(), (Log{"write SoundMode=-1", "end 1"}));
        EXPECT_EQ(rig.stored("SoundMode"), -1);
        EXPECT_EQ(rig.stored("FirstRun"), -99) << "no notice, no marker";
        EXPECT_FALSE(rig.core.h.TimerStartUp.Enabled());
    }
}

// A second PLAY (a page may queue clicks; a box leaves the launcher under it) does nothing:
// one set-up, one write of the mode, and the start-up timer still waits for the notice.
TEST(LauncherPlay, HappensOnceWhateverIsClickedMeanwhile) {
    struct Case {
        const char* what;
        bool soundFolder;
        Log first;  // the first click's requests
    };
    const Case cases[] = {
        {"under the first-run notice",
         true,
         {"write SoundMode=0", "output 1", "hide Launcher", "place 242,205", "show Handheld",
          "write FirstRun=1", "beep", kNotice}},
        {"under the sound-folder box", false, {"write SoundMode=0", "output 1", kError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig({.values = {}, .soundFolder = c.soundFolder});
        rig.launcher->CB_SoundChange(0);
        rig.take();
        rig.play();
        const Sample start = rig.core.h.st.SampleStart;
        rig.play();
        EXPECT_EQ(rig.take(), c.first);
        EXPECT_EQ(rig.core.h.st.SampleStart, start) << "the samples are loaded once";
        EXPECT_FALSE(rig.core.h.TimerStartUp.Enabled());
        EXPECT_EQ(rig.front.open.size(), 1u);
    }
}

TEST(LauncherPlay, WithoutTheSoundFolderNoSoundStillPlays) {
    // FirstRun is set to keep the notice out of the expected requests.
    Rig rig({.values = {{"FirstRun", "\"1\""}}, .soundFolder = false});
    rig.launcher->CB_SoundChange(2);
    rig.take();
    rig.play();
    EXPECT_EQ(rig.take(), (Log{"write SoundMode=2", "hide Launcher", "place 242,205", "show Handheld"}));
}

// Integer division drops the fraction toward zero: 535 - 540 = -5 gives -2, where rounding down
// would give -3. In the same way 800 - 801 = -1 gives 0, and 1023 - 540 = 483 gives 241.
TEST(Centring, TruncatesTowardZero) {
    struct Case {
        Extent screen, window;
        Position expected;
    };
    const Case cases[] = {
        {{1024, 768}, {540, 358}, {242, 205}}, {{1023, 767}, {540, 358}, {241, 204}},
        {{535, 353}, {540, 358}, {-2, -2}},  // a difference of -5
        {{800, 600}, {801, 603}, {0, -1}},     {{540, 358}, {540, 358}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentredPosition(c.screen, c.window), c.expected)
            << c.screen.width << "x" << c.screen.height;
}

TEST(Menu, ResetHiscoresClearsBothRecordsThenBeeps) {
    Rig rig({.values = {{"HiScoreA", "\"120\""}, {"HiScoreB", "\"3400\""}}});
    // Shows that the stored record was loaded at creation, so the zeros below are the work of the
    // reset and not the initial state.
    ASSERT_EQ(rig.core.h.st.HiScoreB, 3400);
    rig.take();
    rig.dispatcher.Dispatch([&] { rig.launcher->PM_8HiscoreClick(); });
    EXPECT_EQ(rig.take(), (Log{"write HiScoreA=0", "write HiScoreB=0", "beep"}));
    EXPECT_EQ(rig.core.h.st.HiScoreA, 0);
    EXPECT_EQ(rig.core.h.st.HiScoreB, 0);
    // Read back from the file under another spelling than the write used; names fold case, so both
    // mean the same value.
    EXPECT_EQ(rig.stored("HiscoreA"), 0);
    EXPECT_EQ(rig.stored("HiscoreB"), 0);
}

TEST(Menu, EveryItemInItsOrderDoesWhatItSays) {
    struct Case {
        const char* name;
        const char* caption;  // null: separator
        MenuKey shortcut;
        bool enabled;
        Log requests;  // what its command asks for
    };
    const Case cases[] = {
        {"PM_1About", "About...", MenuKey::F1, true, {"show About"}},
        {"PM_2N1", nullptr, MenuKey::None, true, {}},
        {"PM_3Readme", "View 'Readme.txt'", MenuKey::F2, true, {"document readme.txt"}},
        {"PM_4Whatsnew", "View 'Whatsnew.txt'", MenuKey::F3, false, {"document whatsnew.txt"}},
        {"PM_5N2", nullptr, MenuKey::None, true, {}},
        {"PM_6Instruct", "Open 'Manual.exe'", MenuKey::F4, false, {}},
        {"PM_7N3", nullptr, MenuKey::None, true, {}},
        {"PM_8Hiscore", "Reset Hiscores", MenuKey::None, true,
         {"write HiScoreA=0", "write HiScoreB=0", "beep"}},
        {"PM_9N5", nullptr, MenuKey::None, true, {}},
        {"PM_10Exit", "E&xit", MenuKey::Escape, true, {"end 0"}},
    };
    // An assertion, because the loop uses one index for both tables and would run past the end of
    // cases if the menu were longer.
    ASSERT_EQ(kMenu.size(), std::size(cases));
    EXPECT_STREQ(kMenu[kDefaultMenuItem].name, "PM_1About");
    for (std::size_t i = 0; i < kMenu.size(); ++i) {
        const Case& c = cases[i];
        const MenuItem& item = kMenu[i];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(item.name, c.name);
        EXPECT_EQ(item.caption == nullptr, c.caption == nullptr);
        if (c.caption) {
            EXPECT_STREQ(item.caption, c.caption);
        }
        EXPECT_EQ(item.shortcut, c.shortcut);
        EXPECT_EQ(item.enabled, c.enabled);
        // A separator has neither caption nor command, and every item with a caption has a
        // command, even a disabled one.
        EXPECT_EQ(item.command == nullptr, c.caption == nullptr);
        if (!item.command) continue;
        // A fresh program for each item, so no command sees what an earlier one changed.
        Rig rig;
        rig.take();
        // Calls the command through its member pointer whether the item is enabled or not: the
        // disabled 'Whatsnew.txt' still asks for its document, while 'Manual.exe' asks for
        // nothing.
        rig.dispatcher.Dispatch([&] { (rig.launcher.get()->*item.command)(); });
        EXPECT_EQ(rig.take(), c.requests);
    }
}

TEST(Launcher, LinksAndAClosedLauncher) {
    struct Case {
        const char* what;
        void (Launcher::*handler)();
        Log requests;
    };
    const Case cases[] = {
        {"web link", &Launcher::La_HttpClick, {"link http://www.brindlewick.example/"}},
        {"mail link", &Launcher::La_EmailClick, {"link mailto:author@brindlewick.example"}},
        {"the launcher closed", &Launcher::LauncherClosed, {"end 0"}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.take();
        (rig.launcher.get()->*c.handler)();
        EXPECT_EQ(rig.take(), c.requests) << c.what;
    }
}

}  // namespace
}  // namespace bw
