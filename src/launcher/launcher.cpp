#include "launcher/launcher.h"

#include "launcher/application.h"
#include "launcher/texts.h"

namespace bw {

Position CentredPosition(Extent screen, Extent window) {
    // Integer division on int truncates toward zero, also for a negative difference.
    return {(screen.width - window.width) / 2, (screen.height - window.height) / 2};
}

Launcher::Launcher(Handheld& handheld, Dispatcher& dispatcher, ShellFrontEnd& frontEnd)
    : handheld_(handheld), dispatcher_(dispatcher), front_(frontEnd) {}

namespace {

// An entry of the sound list, or -1 (no choice) for any other index.
int EntryOrNone(int index) {
    return index >= 0 && index < int(kSoundEntries.size()) ? index : -1;
}

}  // namespace

std::string_view Launcher::SoundText() const {
    return choice_ >= 0 ? kSoundEntries[choice_] : "";
}

void Launcher::selectEntry(int index) {
    choice_ = EntryOrNone(index);
    front_.SelectSoundEntry(choice_);
}

void Launcher::setPlayEnabled(bool enabled) {
    playEnabled_ = enabled;
    front_.SetPlayEnabled(enabled);
}

void Launcher::FormCreate() {
    // Any value but 0, 1 and 2 leaves the list without a choice. A store error ends this
    // handler here, with nothing chosen and PLAY still enabled.
    selectEntry(handheld_.st.RegIni->ReadInteger("", "SoundMode", -1));
    if (SoundText().empty()) setPlayEnabled(false);
}

void Launcher::CB_SoundChange(int index) {
    choice_ = EntryOrNone(index);
    if (!SoundText().empty()) setPlayEnabled(true);
}

void Launcher::Puls_PlayClick() {
    // PLAY happens once: a click that comes while its box is up, or that a front end had
    // queued behind the first, changes nothing.
    if (played_) return;
    StatoMacchina& st = handheld_.st;
    const std::string_view choice = SoundText();
    int output = 0;
    if (choice == "(no sound)") {
        st.SuonoAttivo = false;
        st.RegIni->WriteInteger("", "SoundMode", 2);
    } else if (choice == "Windows MM") {
        st.SuonoAttivo = true;
        output = 1;
        st.RegIni->WriteInteger("", "SoundMode", 0);
    } else if (choice == "DirectSound") {
        st.SuonoAttivo = true;
        output = 2;
        st.RegIni->WriteInteger("", "SoundMode", 1);
    } else {
        // Only a store error at the launcher's creation leaves PLAY on without a choice:
        // the program goes on without sound.
        setPlayEnabled(false);
    }
    // From here on it has happened (a store error above ends the click before, and PLAY
    // may be tried again, as on the desktop).
    played_ = true;

    if (st.SuonoAttivo && !handheld_.SoundSetUp(output)) {
        front_.ShowError(kErrorCaption, kSoundFolderError, [this] { endAfterSoundFolderError(); });
        return;
    }

    front_.HideWindow(ShellWindow::Launcher);
    front_.PlaceHandheld(CentredPosition(front_.ScreenSize(), front_.HandheldSize()));
    front_.ShowWindow(ShellWindow::Handheld);

    if (st.RegIni->ReadInteger("", "FirstRun", 0) != 1) {
        st.RegIni->WriteInteger("", "FirstRun", 1);
        front_.Beep();
        front_.ShowNotice(kApplicationTitle, kFirstRunNotice, [this] { enableStartUpTimer(); });
        return;
    }
    enableStartUpTimer();
}

// After the sound-folder box: the next start has no preselected mode, and this one ends.
// A fresh dispatch, since the box may close long after PLAY (and a store error here leaves
// the program running, as it would in the click's own handler).
void Launcher::endAfterSoundFolderError() {
    dispatcher_.Dispatch([this] {
        handheld_.st.RegIni->WriteInteger("", "SoundMode", -1);
        front_.EndProgram(kExitSoundFolderMissing);
    });
}

// A fresh dispatch brings the timers' clock up to now, past the set-up and the notice, so
// the start-up timer counts its full interval from this moment.
void Launcher::enableStartUpTimer() {
    dispatcher_.Dispatch([this] { handheld_.TimerStartUp.SetEnabled(true); });
}

void Launcher::La_EmailClick() {
    front_.OpenLink(kMailLink);
}

void Launcher::La_HttpClick() {
    front_.OpenLink(kWebSite);
}

void Launcher::PM_1AboutClick() {
    front_.ShowWindow(ShellWindow::About);
}

void Launcher::PM_3ReadmeClick() {
    front_.OpenDocument("readme.txt");
}

void Launcher::PM_4WhatsnewClick() {
    front_.OpenDocument("whatsnew.txt");
}

void Launcher::PM_8HiscoreClick() {
    StatoMacchina& st = handheld_.st;
    st.HiScoreA = 0;
    st.HiScoreB = 0;
    st.RegIni->WriteInteger("", "HiScoreA", 0);
    st.RegIni->WriteInteger("", "HiScoreB", 0);
    front_.Beep();
}

void Launcher::PM_10ExitClick() {
    front_.EndProgram(0);
}

void Launcher::LauncherClosed() {
    front_.EndProgram(0);
}

}  // namespace bw
