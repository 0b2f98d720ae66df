// Game controllers on SDL's virtual devices, driving the real handheld on virtual time:
// every input acts exactly as the key or button it stands for, the single latch included;
// controllers come and go while the program runs; one pulled out mid-press leaves nothing
// held; one without a mapping is ignored with one line on stderr.
#include <SDL.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/form1.h"
#include "app/qt_driver.h"
#include "game/play_rig.h"
#include "shell/file_settings_store.h"
#include "shell/game_controllers.h"
#include "shell/sdl_sound_library.h"
#include "support/private_home.h"
#include "support/temp_dir.h"
#include "support/window_rig.h"

namespace bw {
namespace {

using test::PlayRig;

// Calls straight into the core: the test moves virtual time itself.
struct DirectDispatcher final : Dispatcher {
    void Dispatch(const std::function<void()>& handler) override { handler(); }
};

// The handheld's window as far as the controllers care: it is active, as after PLAY.
QWidget& ActiveWindow() {
    static QWidget* window = [] {
        auto* w = new QWidget;
        w->resize(100, 100);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w)) throw std::runtime_error("window not active");
        return w;
    }();
    return *window;
}

// A controller plugged into SDL for the test's lifetime.
class VirtualPad {
  public:
    explicit VirtualPad(SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                        const char* name = nullptr) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) throw std::runtime_error(SDL_GetError());
        joystick_ = SDL_JoystickOpen(index);
        if (!joystick_) throw std::runtime_error(SDL_GetError());
    }
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void Button(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down); }
    void StickX(int value) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, Sint16(value));
    }
    void Unplug() {
        if (!joystick_) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

  private:
    SDL_Joystick* joystick_ = nullptr;
};

// What a step does, written once for the controller and once for keys and mouse:
//   controller: "dl+" d-pad left down, "dr-" d-pad right up, "s" south, "e" east, "n" north,
//               "w" west, "start", "back", "x=-20000" the left stick's position;
//   keyboard:   "37+" key 37 down, "17-" key 17 up, "A+" left press on Game A, "B-", "T+".
int padButton(const std::string& name) {
    if (name == "dl") return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    if (name == "dr") return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    if (name == "s") return SDL_CONTROLLER_BUTTON_A;
    if (name == "e") return SDL_CONTROLLER_BUTTON_B;
    if (name == "n") return SDL_CONTROLLER_BUTTON_Y;
    if (name == "w") return SDL_CONTROLLER_BUTTON_X;
    if (name == "start") return SDL_CONTROLLER_BUTTON_START;
    if (name == "back") return SDL_CONTROLLER_BUTTON_BACK;
    throw std::logic_error("no such controller button: " + name);
}

void padStep(VirtualPad& pad, const std::string& step) {
    if (step.rfind("x=", 0) == 0)
        pad.StickX(std::stoi(step.substr(2)));
    else
        pad.Button(padButton(step.substr(0, step.size() - 1)), step.back() == '+');
}

void keyStep(PlayRig& rig, const std::string& step) {
    const std::string what = step.substr(0, step.size() - 1);
    const bool down = step.back() == '+';
    const auto button = [&](Button b) { down ? rig.Down(b) : rig.Up(b); };
    if (what == "A") return button(Button::Puls_GameA);
    if (what == "B") return button(Button::Puls_GameB);
    if (what == "T") return button(Button::Puls_Time);
    const auto key = static_cast<std::uint16_t>(std::stoi(what));
    down ? rig.KeyDown(key) : rig.KeyUp(key);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

enum class From { ClockOff, Time1, Play };

void setUp(PlayRig& rig, From from) {
    rig.Begin();
    if (from == From::Time1) {
        rig.Press(Button::Puls_Time);
        rig.sched.AdvanceBy(1);
    }
    if (from == From::Play) {
        rig.StartGame(1);
        rig.At(3000);  // the controls work from here
    }
    rig.log.clear();
}

struct Case {
    std::string name;
    From from;
    std::string pad;   // controller steps
    std::string keys;  // the same, done with keys and the mouse
    std::function<void(const PlayRig&)> check;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// What the handheld shows and holds at the end (latch, timers, the lot), and every panel
// change and sound on the way, in order.
struct Trace {
    std::string state;
    std::vector<std::string> log;
};

Trace byKeys(const Case& c) {
    PlayRig rig;
    setUp(rig, c.from);
    for (const std::string& step : words(c.keys)) keyStep(rig, step);
    c.check(rig);
    return {rig.Describe(), rig.log};
}

Trace byController(const Case& c) {
    PlayRig rig;
    setUp(rig, c.from);
    DirectDispatcher dispatcher;
    VirtualPad pad;
    GameControllers controllers(rig.h, dispatcher, ActiveWindow());
    controllers.Rescan();
    EXPECT_EQ(controllers.OpenCount(), 1);
    for (const std::string& step : words(c.pad)) {
        padStep(pad, step);
        controllers.Poll();
    }
    c.check(rig);
    return {rig.Describe(), rig.log};
}

class Mapping : public ::testing::TestWithParam<Case> {};

TEST_P(Mapping, ActsExactlyAsItsKeyOrButton) {
    const Case& c = GetParam();
    const Trace keys = byKeys(c);
    const Trace pad = byController(c);
    EXPECT_EQ(pad.log, keys.log);
    EXPECT_EQ(pad.state, keys.state);
}

const Case kCases[] = {
    {"DpadLeftMovesLeft", From::Play, "dl+ dl-", "37+ 37-",
     [](const PlayRig& r) {
         EXPECT_EQ(r.PlayerLane(), 1);
         EXPECT_TRUE(r.h.panel.Shown(Button::Puls_Left));
     }},
    {"DpadRightMovesRightAndShowsItsButtonPressedWhileHeld", From::Play, "dr+", "39+",
     [](const PlayRig& r) {
         EXPECT_EQ(r.PlayerLane(), 3);
         EXPECT_FALSE(r.h.panel.Shown(Button::Puls_Right));
     }},
    {"SouthThrowsAsCtrl", From::Play, "s+", "17+",
     [](const PlayRig& r) {
         EXPECT_EQ(r.Ball(), "2A");
         EXPECT_EQ(r.Plays("Shoot"), 1);
         EXPECT_FALSE(r.h.panel.Shown(Button::Puls_Fire));
         EXPECT_TRUE(r.h.panel.Shown(Button::Puls_Fire2));
     }},
    {"EastThrowsAsAlt", From::Play, "e+ e-", "18+ 18-",
     [](const PlayRig& r) {
         EXPECT_EQ(r.Ball(), "2A");
         EXPECT_TRUE(r.h.panel.Shown(Button::Puls_Fire2));
     }},
    {"HeldDpadTakesTheLatchSoAThrowNeedsARelease", From::Play, "dl+ s+ s- s+", "37+ 17+ 17- 17+",
     [](const PlayRig& r) {
         EXPECT_EQ(r.PlayerLane(), 1);
         EXPECT_EQ(r.Ball(), "1A") << "the second press, after a release, throws";
     }},
    {"HeldButtonLatchesTheOther", From::Play, "s+ dr+ dr-", "17+ 39+ 39-",
     [](const PlayRig& r) {
         EXPECT_EQ(r.PlayerLane(), 2) << "the move came while the throw held the latch";
         EXPECT_EQ(r.Ball(), "2A");
     }},
    {"MovesAtTheEdgeTakeTheLatch", From::Play, "dl+ dl- dl+ dl- dl+ s+", "37+ 37- 37+ 37- 37+ 17+",
     [](const PlayRig& r) {
         EXPECT_EQ(r.PlayerLane(), 1);
         EXPECT_EQ(r.Ball(), "");
     }},
    {"StickPastHalfWayLeftMovesOnceHoweverFar", From::Play, "x=-17000 x=-32768 x=-20000 x=0",
     "37+ 37-",
     [](const PlayRig& r) {
         EXPECT_EQ(r.PlayerLane(), 1);
         EXPECT_TRUE(r.h.panel.Shown(Button::Puls_Left));
     }},
    {"StickPastHalfWayRight", From::Play, "x=32767", "39+",
     [](const PlayRig& r) {
         EXPECT_EQ(r.PlayerLane(), 3);
         EXPECT_FALSE(r.h.panel.Shown(Button::Puls_Right));
     }},
    {"StickShortOfHalfWayDoesNothing", From::Play, "x=-16000 x=16000 x=0", "",
     [](const PlayRig& r) {
         EXPECT_EQ(r.PlayerLane(), 2);
         EXPECT_TRUE(r.h.panel.Shown(Button::Puls_Left));
     }},
    {"StickWaveringAtHalfWayDoesNotChatter", From::Play,
     "x=-17000 x=-15000 x=-17000 x=-15000 x=0 x=-17000", "37+ 37- 37+",
     [](const PlayRig& r) { EXPECT_EQ(r.PlayerLane(), 1); }},
    {"StickSwungAcrossReleasesOneSideThenPressesTheOther", From::Play, "x=-32768 x=32767 x=0",
     "37+ 37- 39+ 39-", [](const PlayRig& r) { EXPECT_EQ(r.PlayerLane(), 2); }},
    {"DpadAndStickOnOneSideAreOneKey", From::Play, "dl+ x=-32768 dl- dr+ x=0", "37+ 39+ 37-",
     [](const PlayRig& r) {
         EXPECT_EQ(r.PlayerLane(), 1) << "the latch held from the first press";
         EXPECT_TRUE(r.h.panel.Shown(Button::Puls_Left));
         EXPECT_FALSE(r.h.panel.Shown(Button::Puls_Right));
     }},
    {"StartTurnsTheClockOnAsGameADoes", From::ClockOff, "start+ start-", "A+ A-",
     [](const PlayRig& r) {
         EXPECT_EQ(r.h.st.Modo, 1);
         EXPECT_FALSE(r.h.st.GiocoAttivo);
     }},
    {"StartHeldStartsGameAWithItsButtonPressed", From::Time1, "start+", "A+",
     [](const PlayRig& r) {
         EXPECT_TRUE(r.h.st.GiocoAttivo);
         EXPECT_EQ(r.h.st.TipoGioco, 1);
         EXPECT_FALSE(r.h.panel.Shown(Button::Puls_GameA));
     }},
    {"BackStartsGameB", From::Time1, "back+ back-", "B+ B-",
     [](const PlayRig& r) {
         EXPECT_EQ(r.h.st.TipoGioco, 2);
         EXPECT_TRUE(r.h.panel.Shown(Button::Puls_GameB));
     }},
    {"BackDuringAGameOnlyPressesItsButton", From::Play, "back+", "B+",
     [](const PlayRig& r) {
         EXPECT_EQ(r.h.st.TipoGioco, 1);
         EXPECT_FALSE(r.h.panel.Shown(Button::Puls_GameB));
     }},
    {"NorthShiftsTheClockAsTime", From::Time1, "n+ n- n+ n-", "T+ T- T+ T-",
     [](const PlayRig& r) { EXPECT_EQ(r.h.st.Modo, 3); }},
    {"OtherButtonsDoNothing", From::Play, "w+ w-", "",
     [](const PlayRig& r) { EXPECT_EQ(r.Ball(), ""); }},
};

INSTANTIATE_TEST_SUITE_P(Controller, Mapping, ::testing::ValuesIn(kCases), test::CaseName{});

// The program's own path: the handheld's window, the real-time driver and the poll timer. A
// controller's press leaves the window drawn as the key's press does.
TEST(FrontEnd, APressRepaintsTheWindowAsTheKeyDoes) {
    test::WindowRig rig;
    Handheld& h = rig.h;
    Form1& form = rig.form;
    QtDriver& driver = rig.driver;
    form.move(0, 0);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    GameControllers controllers(h, driver, form);
    VirtualPad pad;
    controllers.Rescan();

    struct Step {
        int button;
        Qt::Key key;
        Button picture;
    };
    for (const Step& s :
         {Step{SDL_CONTROLLER_BUTTON_A, Qt::Key_Control, Button::Puls_Fire},
          Step{SDL_CONTROLLER_BUTTON_B, Qt::Key_Alt, Button::Puls_Fire2},
          Step{SDL_CONTROLLER_BUTTON_DPAD_LEFT, Qt::Key_Left, Button::Puls_Left},
          Step{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Qt::Key_Right, Button::Puls_Right}}) {
        SCOPED_TRACE(Info(s.picture).name);
        QTest::keyPress(&form, s.key);
        QTest::qWait(20);
        const QImage byKey = form.grab().toImage();
        QTest::keyRelease(&form, s.key);
        QTest::qWait(20);
        const QImage atRest = form.grab().toImage();

        pad.Button(s.button, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !h.panel.Shown(s.picture); }, 1000));
        QTest::qWait(20);
        EXPECT_EQ(form.grab().toImage(), byKey);
        EXPECT_NE(byKey, atRest);
        pad.Button(s.button, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.panel.Shown(s.picture); }, 1000));
        QTest::qWait(20);
        EXPECT_EQ(form.grab().toImage(), atRest);
    }
}

TEST(HotPlug, AControllerPluggedInAndOutWhileRunningIsTakenAndLetGo) {
    PlayRig rig;
    setUp(rig, From::Play);
    DirectDispatcher dispatcher;
    GameControllers controllers(rig.h, dispatcher, ActiveWindow());
    // Nothing is plugged in: SDL's controller subsystem is not even started, nothing polls.
    QTest::qWait(50);
    EXPECT_FALSE(controllers.Polling());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);

    for (int plug = 1; plug <= 2; ++plug) {
        SCOPED_TRACE(plug == 1 ? "first plug" : "plugged in again");
        VirtualPad pad;
        controllers.Rescan();  // what udev's report of a new device does
        EXPECT_EQ(controllers.OpenCount(), 1);
        EXPECT_TRUE(controllers.Polling());
        // From here the poll timer reads the controller.
        const int from = rig.PlayerLane();
        const int to = from == 1 ? 2 : 1;
        pad.Button(to > from ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                   true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return rig.PlayerLane() == to; }, 1000));
        pad.Button(to > from ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                   false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.h.st.TastoPremuto; }, 1000));

        pad.Unplug();
        EXPECT_TRUE(QTest::qWaitFor([&] { return controllers.OpenCount() == 0; }, 1000));
        // Polling goes on only while udev's report settles, then stops.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !controllers.Polling(); },
                                    GameControllers::kSettleMs + 1000));
    }
}

struct HeldCase {
    std::string name;
    From from;
    std::string hold;  // controller steps that leave something held
    std::function<void(const PlayRig&)> whileHeld;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class PulledOut : public ::testing::TestWithParam<HeldCase> {};

// Whatever was held comes up with the controller: its picture shows again and the latch is
// free for the keyboard's next key. SDL sends the releases of a removed controller's inputs
// before its removal, but the program does not count on it: with them lost, its own
// release leaves nothing held.
TEST_P(PulledOut, MidPressReleasesWhatWasHeld) {
    const HeldCase& c = GetParam();
    for (const bool sdlReleases : {true, false}) {
        SCOPED_TRACE(sdlReleases ? "with SDL's releases" : "without SDL's releases");
        PlayRig rig;
        setUp(rig, c.from);
        DirectDispatcher dispatcher;
        GameControllers controllers(rig.h, dispatcher, ActiveWindow());
        VirtualPad pad;
        controllers.Rescan();
        for (const std::string& step : words(c.hold)) padStep(pad, step);
        controllers.Poll();
        c.whileHeld(rig);

        pad.Unplug();
        if (!sdlReleases) {
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBUTTONUP);
            SDL_FlushEvents(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONUP);
        }
        controllers.Poll();
        EXPECT_EQ(controllers.OpenCount(), 0);
        for (std::size_t b = 0; b < kButtonCount; ++b)
            EXPECT_TRUE(rig.h.panel.Shown(Button(b))) << Info(Button(b)).name;
        EXPECT_FALSE(rig.h.st.TastoPremuto);
        if (c.from == From::Play) {
            const int lane = rig.PlayerLane();
            rig.Key(lane == 1 ? kKeyRight : kKeyLeft);
            EXPECT_NE(rig.PlayerLane(), lane) << "the next key acts";
        }
    }
}

const HeldCase kHeld[] = {
    {"DpadLeft", From::Play, "dl+",
     [](const PlayRig& r) { EXPECT_FALSE(r.h.panel.Shown(Button::Puls_Left)); }},
    {"South", From::Play, "s+",
     [](const PlayRig& r) { EXPECT_FALSE(r.h.panel.Shown(Button::Puls_Fire)); }},
    {"StickRight", From::Play, "x=32767",
     [](const PlayRig& r) { EXPECT_FALSE(r.h.panel.Shown(Button::Puls_Right)); }},
    {"EastAndDpadRightTogether", From::Play, "e+ dr+",
     [](const PlayRig& r) {
         EXPECT_FALSE(r.h.panel.Shown(Button::Puls_Fire2));
         EXPECT_FALSE(r.h.panel.Shown(Button::Puls_Right));
     }},
    {"Start", From::Time1, "start+",
     [](const PlayRig& r) { EXPECT_FALSE(r.h.panel.Shown(Button::Puls_GameA)); }},
    {"North", From::Time1, "n+",
     [](const PlayRig& r) { EXPECT_FALSE(r.h.panel.Shown(Button::Puls_Time)); }},
};

INSTANTIATE_TEST_SUITE_P(Controller, PulledOut, ::testing::ValuesIn(kHeld), test::CaseName{});

TEST(Unmapped, AControllerWithNoKnownMappingIsIgnoredWithOneLine) {
    PlayRig rig;
    setUp(rig, From::Play);
    DirectDispatcher dispatcher;
    GameControllers controllers(rig.h, dispatcher, ActiveWindow());
    VirtualPad unknown(SDL_JOYSTICK_TYPE_UNKNOWN, "Pad");
    ::testing::internal::CaptureStderr();
    controllers.Rescan();
    for (int button = 0; button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++button)
        unknown.Button(button, true);
    unknown.StickX(-32768);
    controllers.Poll();
    controllers.Rescan();  // seen again: still one line
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(controllers.OpenCount(), 0);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("Game controller \"Pad\" ignored: no known button mapping", 0), 0u) << err;
    EXPECT_EQ(rig.log, std::vector<std::string>{}) << "its buttons reach nothing";

    // A mapped controller beside it works.
    VirtualPad pad;
    controllers.Rescan();
    EXPECT_EQ(controllers.OpenCount(), 1);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    controllers.Poll();
    EXPECT_EQ(rig.PlayerLane(), 1);
}

// A device names itself, so its name reaches a terminal only with every control character
// and every byte that is not UTF-8 made a '?'; printable letters of any script pass.
TEST(Unmapped, ItsNameReachesStderrWithNoControlCharacter) {
    struct Case {
        const char* name;
        const char* shown;
    };
    for (const Case& c : {
             Case{"Pad \x1b[2J", "Pad ?[2J"},  // C0: escape
             Case{"Pad\r\n\t\a", "Pad????"},   // C0
             Case{"Pad \x7f!", "Pad ?!"},      // DEL
             Case{"Pad \xc2\x9b"
                  "2J",
                  "Pad ?2J"},                         // C1 CSI as UTF-8, U+009B
             Case{"Pad \xc2\x80\xc2\x9f", "Pad ??"},  // the ends of C1
             Case{"Pad \x9b"
                  "2J",
                  "Pad ?2J"},                                  // a raw CSI byte
             Case{"Pad \xc0\x9b \xe0\x80\x9b", "Pad ?? ???"},  // overlong forms
             Case{"Pad \xed\xa0\x80", "Pad ???"},              // a surrogate
             Case{"Pad \xc3", "Pad ?"},                        // cut off
             Case{"Pad \xc2\xa0\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xae",
                  "Pad \xc2\xa0\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xae"},  // nbsp, é, →, 🎮
         }) {
        SCOPED_TRACE(c.shown);
        PlayRig rig;
        DirectDispatcher dispatcher;
        GameControllers controllers(rig.h, dispatcher, ActiveWindow());
        VirtualPad unknown(SDL_JOYSTICK_TYPE_UNKNOWN, c.name);
        ::testing::internal::CaptureStderr();
        controllers.Rescan();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind(std::string("Game controller \"") + c.shown + "\" ignored", 0), 0u)
            << err;
    }
}

TEST(Focus, PressesCountOnlyWhileTheHandheldsWindowIsActiveAndReleasesAlways) {
    PlayRig rig;
    setUp(rig, From::Play);
    DirectDispatcher dispatcher;
    QWidget& handheld = ActiveWindow();
    GameControllers controllers(rig.h, dispatcher, handheld);
    VirtualPad pad;
    controllers.Rescan();

    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);  // held as another window comes up
    controllers.Poll();
    ASSERT_EQ(rig.PlayerLane(), 1);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    controllers.Poll();
    EXPECT_EQ(rig.PlayerLane(), 1) << "a press elsewhere is not the handheld's";
    EXPECT_TRUE(rig.h.panel.Shown(Button::Puls_Right));
    EXPECT_EQ(rig.Ball(), "");
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    controllers.Poll();
    EXPECT_TRUE(rig.h.panel.Shown(Button::Puls_Left)) << "the release matches its press";
    EXPECT_FALSE(rig.h.st.TastoPremuto);

    other.hide();
    handheld.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&handheld));
    rig.log.clear();
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    controllers.Poll();
    EXPECT_EQ(rig.log, std::vector<std::string>{})
        << "releases of presses that did not count reach nothing";
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    controllers.Poll();
    EXPECT_EQ(rig.PlayerLane(), 2) << "back on the handheld, presses count again";
}

// A handler that shows the store's error box runs the event loop, where the poll timer or
// udev's report reads SDL again: controllers may come and go inside a dispatch.
struct ReEnteringDispatcher final : Dispatcher {
    std::function<void()> duringNext;  // what the event loop does in the next dispatch
    void Dispatch(const std::function<void()>& handler) override {
        handler();
        if (const auto during = std::exchange(duringNext, nullptr)) during();
    }
};

TEST(ReEntry, ControllersComingAndGoingInsideADispatchLeaveNothingDangling) {
    for (const bool pulledOut : {false, true}) {
        SCOPED_TRACE(pulledOut ? "the pad is pulled out while it holds" : "the stick swings");
        PlayRig rig;
        setUp(rig, From::Play);
        ReEnteringDispatcher dispatcher;
        GameControllers controllers(rig.h, dispatcher, ActiveWindow());
        VirtualPad pad;
        controllers.Rescan();
        pad.StickX(-32768);
        pad.Button(SDL_CONTROLLER_BUTTON_B, true);
        controllers.Poll();
        ASSERT_EQ(rig.PlayerLane(), 1);
        // Two more come while the first handler runs: the list of pads grows and moves.
        std::optional<VirtualPad> second, third;
        dispatcher.duringNext = [&] {
            second.emplace();
            third.emplace();
            controllers.Rescan();
        };
        if (pulledOut) {
            pad.Unplug();
            SDL_PumpEvents();  // the program's own releases, not SDL's, run the handlers
            SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBUTTONUP);
            SDL_FlushEvents(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONUP);
        } else {
            pad.StickX(32767);
        }
        controllers.Poll();
        EXPECT_EQ(controllers.OpenCount(), pulledOut ? 2 : 3);
        EXPECT_EQ(rig.PlayerLane(), pulledOut ? 1 : 2);
        if (pulledOut) {
            EXPECT_FALSE(rig.h.st.TastoPremuto);
            for (std::size_t b = 0; b < kButtonCount; ++b)
                EXPECT_TRUE(rig.h.panel.Shown(Button(b))) << Info(Button(b)).name;
        }
    }
}

// Where no udev daemon runs, the input folder is watched instead: nothing is read while
// it stays as it is, and a device node coming or going makes SDL look for controllers.
TEST(NoUdevDaemon, TheInputFolderIsWatchedAndNothingPollsWhileItIsUnchanged) {
    test::TempDir input;
    PlayRig rig;
    setUp(rig, From::Play);
    DirectDispatcher dispatcher;
    GameControllers controllers(rig.h, dispatcher, ActiveWindow());
    controllers.Start(std::make_unique<JoystickWatch>(JoystickWatch::Source::Folder,
                                                      QString::fromStdString(input.path())));
    QTest::qWait(50);
    EXPECT_FALSE(controllers.Polling());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);

    std::optional<VirtualPad> pad(std::in_place);
    std::ofstream(input.path() / "event7") << "";  // the device's node
    ASSERT_TRUE(QTest::qWaitFor([&] { return controllers.OpenCount() == 1; }, 2000));
    EXPECT_TRUE(controllers.Polling());
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.PlayerLane() == 1; }, 1000));

    pad.reset();
    std::filesystem::remove(input.path() / "event7");
    EXPECT_TRUE(QTest::qWaitFor([&] { return controllers.OpenCount() == 0; }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controllers.Polling(); }, 5000));
}

TEST(NoUdevDaemon, AControllerPluggedInBeforeTheStartIsTaken) {
    test::TempDir input;
    std::ofstream(input.path() / "js0") << "";
    PlayRig rig;
    DirectDispatcher dispatcher;
    GameControllers controllers(rig.h, dispatcher, ActiveWindow());
    VirtualPad pad;
    controllers.Start(std::make_unique<JoystickWatch>(JoystickWatch::Source::Folder,
                                                      QString::fromStdString(input.path())));
    EXPECT_EQ(controllers.OpenCount(), 1);
}

TEST(NoUdevDaemon, WithNoFolderToWatchStderrSaysOnceThatControllersCannotBeUsed) {
    PlayRig rig;
    DirectDispatcher dispatcher;
    ::testing::internal::CaptureStderr();
    for (int start = 0; start < 2; ++start) {
        GameControllers controllers(rig.h, dispatcher, ActiveWindow());
        controllers.Start(std::make_unique<JoystickWatch>(JoystickWatch::Source::Folder,
                                                          QStringLiteral("/nonexistent/input")));
        EXPECT_FALSE(controllers.Polling());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Game controllers cannot be used: no udev daemon runs and /dev/input cannot be "
              "watched\n");
}

// A report of a change goes on being read for 2 s, the time a device's node takes to be
// ready after udev's report, even when SDL sees no controller at first.
TEST(HotPlug, AReportOfAChangeIsReadForTwoSecondsThenPollingStops) {
    PlayRig rig;
    DirectDispatcher dispatcher;
    GameControllers controllers(rig.h, dispatcher, ActiveWindow());
    QElapsedTimer since;
    since.start();
    controllers.Rescan();
    EXPECT_TRUE(controllers.Polling());
    QTest::qWait(300);
    EXPECT_TRUE(controllers.Polling()) << "still reading, with nothing plugged in";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controllers.Polling(); }, 6000));
    EXPECT_GE(since.elapsed(), 2000);
}

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
    bw::test::IsolateFromCallersSession();
    QApplication app(argc, argv);
    // Virtual controllers need SDL's joystick subsystem; the test holds it for its run.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
