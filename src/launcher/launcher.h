#pragma once
// The launcher's and the right-click menu's logic, for every front end: which sound mode is
// chosen and stored, PLAY's whole flow, the menu's commands. The front end draws the
// launcher, the menu and the boxes, and calls these handlers through its Dispatcher (the
// handler boundary that brings the timers up to date and shows a store error).
#include <array>
#include <string_view>

#include "game/handheld.h"
#include "launcher/front_end.h"
#include "core/dispatcher.h"

namespace bw {

// Where a window of `window` size stands centred on a screen of `screen` size: each
// coordinate halved with truncation toward zero, so a window larger than the screen gets
// a negative position.
Position CentredPosition(Extent screen, Extent window);

class Launcher {
  public:
    Launcher(Handheld& handheld, Dispatcher& dispatcher, ShellFrontEnd& frontEnd);
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // The launcher created: the stored mode preselected, PLAY disabled without a choice.
    void FormCreate();
    // The user chose entry `index` of the sound list.
    void CB_SoundChange(int index);
    void Puls_PlayClick();
    void La_EmailClick();
    void La_HttpClick();
    void PM_1AboutClick();
    void PM_3ReadmeClick();
    void PM_4WhatsnewClick();
    void PM_6InstructClick() {}  // the item is disabled and has no command
    void PM_8HiscoreClick();
    void PM_10ExitClick();
    // The launcher closed by the window system (it has no close box, but a desktop may
    // still close it): nothing would be left on the screen, so the program ends.
    void LauncherClosed();

    // The list's text: the chosen entry, or "" without a choice.
    std::string_view SoundText() const;
    bool PlayEnabled() const { return playEnabled_; }

  private:
    void selectEntry(int index);
    void setPlayEnabled(bool enabled);
    void endAfterSoundFolderError();
    void enableStartUpTimer();

    Handheld& handheld_;
    Dispatcher& dispatcher_;
    ShellFrontEnd& front_;
    int choice_ = -1;
    bool playEnabled_ = true;  // a push button is created enabled
    bool played_ = false;      // PLAY got past its choice: sound set up, the handheld shown
};

// The menu's keys: plain keys without modifiers.
enum class MenuKey { None, F1, F2, F3, F4, Escape };

// One row of the right-click menu, in its order; a row without a caption is a separator.
struct MenuItem {
    const char* name;
    const char* caption;  // '&' marks the access key
    MenuKey shortcut;
    bool enabled;
    void (Launcher::*command)();
};

inline constexpr std::array<MenuItem, 10> kMenu = {{
    {"PM_1About", "About...", MenuKey::F1, true, &Launcher::PM_1AboutClick},
    {"PM_2N1", nullptr, MenuKey::None, true, nullptr},
    {"PM_3Readme", "View 'Readme.txt'", MenuKey::F2, true, &Launcher::PM_3ReadmeClick},
    {"PM_4Whatsnew", "View 'Whatsnew.txt'", MenuKey::F3, false, &Launcher::PM_4WhatsnewClick},
    {"PM_5N2", nullptr, MenuKey::None, true, nullptr},
    {"PM_6Instruct", "Open 'Manual.exe'", MenuKey::F4, false, &Launcher::PM_6InstructClick},
    {"PM_7N3", nullptr, MenuKey::None, true, nullptr},
    {"PM_8Hiscore", "Reset Hiscores", MenuKey::None, true, &Launcher::PM_8HiscoreClick},
    {"PM_9N5", nullptr, MenuKey::None, true, nullptr},
    {"PM_10Exit", "E&xit", MenuKey::Escape, true, &Launcher::PM_10ExitClick},
}};
// The menu's default (bold) item.
inline constexpr std::size_t kDefaultMenuItem = 0;

}  // namespace bw
