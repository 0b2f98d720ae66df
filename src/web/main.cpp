// Brindlewick in a browser: the same core, launcher logic and settings codec as the desktop,
// driven by the page (web/brindlewick.js) through the functions bound here.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/region_data.h"
#include "core/random.h"
#include "core/wall_clock.h"
#include "game/self_check.h"
#include "launcher/application.h"
#include "launcher/launcher.h"
#include "launcher/pad_actions.h"
#include "launcher/texts.h"
#include "web/web_driver.h"
#include "web/web_page.h"
#include "web/web_sound_library.h"
#include "web/web_store.h"

namespace bw {

namespace {

// The program's parts, in the order the desktop's start-up creates them.
struct Program {
    explicit Program(std::string settings, bool selfCheck)
        : random(wallClock.Now().MillisOfDay()),
          store(std::move(settings)),
          handheld({driver.scheduler(), random, wallClock, sound, store}),
          page(handheld, driver),
          launcher(handheld, driver, page),
          pads(handheld, driver) {
        if (selfCheck) driver.SetSelfCheck([this] { CheckInvariants(handheld); });
        driver.SetErrorShower(
            [this](const char* message) { page.ShowError(kApplicationTitle, message, {}); });
        driver.SetAfterRun([this] { page.Flush(); });
        page.SetOnEnd([this] { driver.Stop(); });
    }

    WebDriver driver;
    SystemWallClock wallClock;
    SplitMixRandom random;
    WebSoundLibrary sound;
    WebSettingsStore store;
    Handheld handheld;
    WebPage page;
    Launcher launcher;
    PadActions pads;
};

std::unique_ptr<Program> program;

// The main window's creation, the launcher's, and the main window's first activation,
// which shows the launcher.
void start(const std::string& settings, bool selfCheck) {
    program = std::make_unique<Program>(settings, selfCheck);
    Program& p = *program;
    p.page.SetPlayEnabled(true);  // as the launcher's form is designed, before its creation
    p.driver.Dispatch([&p] { p.handheld.FormCreate(); });
    p.driver.Dispatch([&p] { p.launcher.FormCreate(); });
    if (p.handheld.st.PrimaAttivazione) {
        p.handheld.st.PrimaAttivazione = false;
        p.page.ShowWindow(ShellWindow::Launcher);
    }
    // Told once, before PLAY: no store error box will say it later.
    if (p.store.KeptForTheVisitOnly()) p.page.ShowNotice(kApplicationTitle, kNothingKeptNotice, {});
}

// A browser compiles each piece of the module the first time it runs, and PLAY's click ran
// more code for the first time than anything before it: most of its time went to compiling.
// While the launcher waits, the page swaps in a page object that shows and keeps nothing,
// and a program of the rehearsal's own starts from the same settings and goes through PLAY
// on it (the sound entry `soundEntry`), so that the real click runs code already compiled.
// It leaves nothing behind: its timer is cleared with its driver.
void rehearse(const std::string& settings, int soundEntry) {
    Program p(settings, false);
    p.driver.Dispatch([&p] { p.handheld.FormCreate(); });
    p.driver.Dispatch([&p] { p.launcher.FormCreate(); });
    p.driver.Dispatch([&p, soundEntry] { p.launcher.CB_SoundChange(soundEntry); });
    p.driver.Dispatch([&p] { p.launcher.Puls_PlayClick(); });
}

template <class F>
void dispatch(F handler) {
    if (program && !program->page.Ended()) program->driver.Dispatch(handler);
}

void soundChange(int index) {
    dispatch([index] { program->launcher.CB_SoundChange(index); });
}
void playClick() {
    dispatch([] { program->launcher.Puls_PlayClick(); });
}
void linkClick(int which) {
    dispatch([which] {
        which == 0 ? program->launcher.La_HttpClick() : program->launcher.La_EmailClick();
    });
}
void menuCommand(int row) {
    if (row < 0 || row >= int(kMenu.size()) || !kMenu[row].enabled || !kMenu[row].command) return;
    dispatch([row] { (program->launcher.*kMenu[row].command)(); });
}

MenuKey menuKeyOf(const std::string& key) {
    if (key == "F1") return MenuKey::F1;
    if (key == "F2") return MenuKey::F2;
    if (key == "F3") return MenuKey::F3;
    if (key == "F4") return MenuKey::F4;
    if (key == "Escape") return MenuKey::Escape;
    return MenuKey::None;
}

// A key the menu takes as its shortcut (an enabled item's); true when it took it.
bool menuKey(const std::string& key) {
    const MenuKey k = menuKeyOf(key);
    if (k == MenuKey::None) return false;
    for (std::size_t row = 0; row < kMenu.size(); ++row)
        if (kMenu[row].shortcut == k && kMenu[row].enabled) {
            menuCommand(int(row));
            return true;
        }
    return false;
}

void keyDown(const std::string& key) {
    if (program) program->page.KeyDown(key);
}
void keyUp(const std::string& key) {
    if (program) program->page.KeyUp(key);
}
void pointerDown(int x, int y, int button) {
    if (program) program->page.PointerDown(x, y, button);
}
void pointerUp(int button, bool anyHeld) {
    if (program) program->page.PointerUp(button, anyHeld);
}
void menuOpened() {
    if (program) program->page.MenuOpened();
}
bool touchDown(int id, int x, int y) {
    return program && program->page.TouchDown(id, x, y);
}
void touchUp(int id) {
    if (program) program->page.TouchUp(id);
}
void boxClosed(int id) {
    if (program) program->page.BoxClosed(id);
}
void viewportChanged(bool redraw) {
    if (program) program->page.ViewportChanged(redraw);
}

// The handheld's outline (the window shape's rectangles, each left, top, width, height),
// from the stored shape's bytes; empty when they are damaged.
emscripten::val outline(const std::string& bytes) {
    emscripten::val rects = emscripten::val::array();
    try {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        for (const RegionRect& r : ParseMask2({data, bytes.size()})) {
            // The stored bound reaches one column past the window's right edge.
            const int right = std::min(r.right, kWindowRect.width);
            emscripten::val rect = emscripten::val::array();
            for (int v : {r.left, r.top, right - r.left, r.bottom - r.top})
                rect.call<void>("push", v);
            rects.call<void>("push", rect);
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "Brindlewick: the window shape is damaged: %s\n", e.what());
    }
    return rects;
}
void setActive(bool active) {
    if (program) program->page.SetActive(active);
}
void storageChanged(const std::string& text) {
    if (program) program->store.StorageChanged(text);
}

void padInput(int pad, int input, bool down) {
    if (!program || program->page.Ended() || input < 0 || input >= int(kPadInputCount)) return;
    down ? program->pads.Press(pad, PadInput(input), program->page.Active())
         : program->pads.Release(pad, PadInput(input));
}
void padStick(int pad, int value) {
    if (program && !program->page.Ended()) program->pads.Stick(pad, value, program->page.Active());
}
void padRemoved(int pad) {
    if (program && !program->page.Ended()) program->pads.Remove(pad);
}

// What the pointer finds at a point of the handheld: its tooltip and its cursor.
emscripten::val hover(int x, int y) {
    emscripten::val out = emscripten::val::object();
    const Control c = program ? ControlAt(program->handheld.panel, x, y) : Control::Im_Base;
    const char* hint = HintOf(c);
    out.set("hint", std::string(hint ? hint : ""));
    out.set("cursor", std::string(IsGameOrTime(c)                                     ? "pointer"
                                  : c == Control::Im_Base || c == Control::Im_BaseTop ? "default"
                                                                                      : "help"));
    return out;
}

const char* shortcutName(MenuKey k) {
    switch (k) {
        case MenuKey::None: return "";
        case MenuKey::F1: return "F1";
        case MenuKey::F2: return "F2";
        case MenuKey::F3: return "F3";
        case MenuKey::F4: return "F4";
        case MenuKey::Escape: return "Esc";
    }
    return "";
}

emscripten::val menu() {
    emscripten::val rows = emscripten::val::array();
    for (std::size_t i = 0; i < kMenu.size(); ++i) {
        const MenuItem& m = kMenu[i];
        emscripten::val row = emscripten::val::object();
        row.set("name", std::string(m.name));
        row.set("caption", std::string(m.caption ? m.caption : ""));
        row.set("separator", m.caption == nullptr);
        row.set("shortcut", std::string(shortcutName(m.shortcut)));
        row.set("enabled", m.enabled);
        row.set("isDefault", i == kDefaultMenuItem);
        rows.call<void>("push", row);
    }
    return rows;
}

emscripten::val texts() {
    using emscripten::val;
    val t = val::object();
    t.set("aboutCaption", std::string(kAboutCaption));
    val facts = val::array();
    for (const AboutFact& f : kAboutFacts) {
        val fact = val::array();
        fact.call<void>("push", std::string(f.caption));
        fact.call<void>("push", std::string(f.fact));
        facts.call<void>("push", fact);
    }
    t.set("aboutFacts", facts);
    t.set("storageKey", std::string(kStorageKey));
    return t;
}

// The segments' and buttons' picture names, by index, for the page to load.
emscripten::val pictureNames() {
    using emscripten::val;
    val out = val::object();
    val segments = val::array();
    for (const SegmentInfo& s : kSegments)
        segments.call<void>("push", s.ownPicture ? std::string(s.name) : std::string());
    val buttons = val::array();
    for (const ButtonInfo& b : kButtons) buttons.call<void>("push", std::string(b.name));
    out.set("segments", segments);
    out.set("buttons", buttons);
    out.set("width", kWindowRect.width);
    out.set("height", kWindowRect.height);
    return out;
}

}  // namespace

}  // namespace bw

EMSCRIPTEN_BINDINGS(brindlewick) {
    using namespace emscripten;
    function("start", &bw::start);
    function("soundChange", &bw::soundChange);
    function("playClick", &bw::playClick);
    function("rehearse", &bw::rehearse);
    function("linkClick", &bw::linkClick);
    function("menuCommand", &bw::menuCommand);
    function("menuKey", &bw::menuKey);
    function("keyDown", &bw::keyDown);
    function("keyUp", &bw::keyUp);
    function("pointerDown", &bw::pointerDown);
    function("pointerUp", &bw::pointerUp);
    function("menuOpened", &bw::menuOpened);
    function("touchDown", &bw::touchDown);
    function("touchUp", &bw::touchUp);
    function("boxClosed", &bw::boxClosed);
    function("viewportChanged", &bw::viewportChanged);
    function("outline", &bw::outline);
    function("setActive", &bw::setActive);
    function("storageChanged", &bw::storageChanged);
    function("padInput", &bw::padInput);
    function("padStick", &bw::padStick);
    function("padRemoved", &bw::padRemoved);
    function("hover", &bw::hover);
    function("menu", &bw::menu);
    function("texts", &bw::texts);
    function("pictureNames", &bw::pictureNames);
}
