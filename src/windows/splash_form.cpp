#include "windows/splash_form.h"

#include <shellapi.h>

#include <filesystem>

#include "launcher/application.h"
#include "launcher/texts.h"
#include "windows/text.h"

namespace bw {

namespace {

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kAqua = RGB(0x00, 0xFF, 0xFF);

// Opens a file or a link as the shell opens it: no parameters, an empty working folder,
// the normal show state. A failure is not reported.
void shellOpen(HWND owner, const std::wstring& target) {
    ShellExecuteW(owner, L"open", target.c_str(), nullptr, L"", SW_SHOWNORMAL);
}

// A control that shows the pointer over it (PLAY, clicked) asks to be told when the pointer
// leaves; Wine polls for that every 10 ms, and goes on for a hidden window as long as the
// pointer rests where the control was. Hiding a window ends its controls' asking.
void stopPointerTracking(HWND hidden) {
    TRACKMOUSEEVENT tracked{sizeof tracked, TME_QUERY, nullptr, 0};
    if (!TrackMouseEvent(&tracked) || !tracked.hwndTrack) return;
    if (tracked.hwndTrack != hidden && !IsChild(hidden, tracked.hwndTrack)) return;
    TRACKMOUSEEVENT cancel{sizeof cancel, TME_CANCEL | (tracked.dwFlags & (TME_HOVER | TME_LEAVE)),
                           tracked.hwndTrack, 0};
    TrackMouseEvent(&cancel);
}

}  // namespace

// A single fixed border without any border icons: PLAY is the only way on.
SplashForm::SplashForm(Handheld& handheld, WinDriver& driver, Form1& form1, AboutForm& about,
                       Scaling scaling)
    : DialogWindow(kLauncherCaption, WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, 0, {0, 0, 255, 348},
                   form1.Handle(), scaling),
      driver_(driver),
      form1_(form1),
      about_(about),
      logic_(handheld, driver, *this) {
    AddPicture(&Pictures::piccina, {27, 56, 200, 133});  // Im_Piccina
    AddLabel(kLauncherTitle, {-16, 16, 288, 15}, {L"Arial", 12, true}, kWhite, SS_CENTER);
    AddLabel(kVersionLabel, {26, 32, 204, 15}, {L"Arial", 12, true}, kWhite, SS_CENTER);
    AddLabel(kReleasedLine, {8, 200, 241, 13}, {L"Arial", 11}, kWhite, SS_CENTER);
    AddLink(kWebSiteCaption, {26, 224, 204, 15}, {L"Arial", 12}, kAqua,
            [this] { driver_.Dispatch([this] { logic_.La_HttpClick(); }); });
    AddLink(kMailLink, {16, 248, 225, 15}, {L"Arial", 12}, kAqua,
            [this] { driver_.Dispatch([this] { logic_.La_EmailClick(); }); });
    AddLabel(kSoundLabel, {26, 280, 100, 14}, {L"Arial", 11}, kWhite, SS_LEFT);
    // The height given to a drop-down list is that of its open list.
    CB_Sound = AddControl(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL, {133, 277, 97, 120},
                          {L"Arial", 11});
    for (const char* entry : kSoundEntries)
        SendMessageW(CB_Sound, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(entry).c_str()));
    ScaleChanged(Scale());
    Puls_Play = AddControl(L"BUTTON", Widen(kPlayCaption).c_str(), BS_PUSHBUTTON, {95, 313, 65, 25},
                           {L"MS Sans Serif", 11, true});
    SetCursorOf(Puls_Play, IDC_HAND);
    const Position centre = CentredPosition(ScreenSize(), {OuterSize().cx, OuterSize().cy});
    MoveTo(centre.left, centre.top);
    driver_.Dispatch([this] { logic_.FormCreate(); });
}

void SplashForm::Command(HWND control, WORD notification) {
    // CBN_SELCHANGE comes from the user only: preselecting the stored mode is no change.
    if (control == CB_Sound && notification == CBN_SELCHANGE) {
        const int index = static_cast<int>(SendMessageW(CB_Sound, CB_GETCURSEL, 0, 0));
        driver_.Dispatch([this, index] { logic_.CB_SoundChange(index); });
    } else if (control == Puls_Play && notification == BN_CLICKED) {
        driver_.Dispatch([this] { logic_.Puls_PlayClick(); });
    }
}

// The list's rows, which its font does not size.
void SplashForm::ScaleChanged(int scale) {
    SendMessageW(CB_Sound, CB_SETITEMHEIGHT, 0, 13 * scale);
}

void SplashForm::CloseAsked() {
    if (!ending_) driver_.Dispatch([this] { logic_.LauncherClosed(); });
}

void SplashForm::OpenMenu(POINT at) {
    RunMenuCommand(menu_.Track(form1_.Handle(), at));
}

void SplashForm::RunMenuCommand(WORD id) {
    if (const MenuItem* item = PopupMenu::EnabledItem(id))
        driver_.Dispatch([this, command = item->command] { (logic_.*command)(); });
}

void SplashForm::SelectSoundEntry(int index) {
    SendMessageW(CB_Sound, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void SplashForm::SetPlayEnabled(bool enabled) {
    EnableWindow(Puls_Play, enabled);
}

HWND SplashForm::windowOf(ShellWindow window) const {
    switch (window) {
        case ShellWindow::Launcher: return Handle();
        case ShellWindow::Handheld: return form1_.Handle();
        case ShellWindow::About: return about_.Handle();
    }
    return nullptr;
}

void SplashForm::ShowWindow(ShellWindow window) {
    HWND w = windowOf(window);
    ::ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
    SetFocus(w);
}

void SplashForm::HideWindow(ShellWindow window) {
    HWND w = windowOf(window);
    ::ShowWindow(w, SW_HIDE);
    stopPointerTracking(w);
}

Extent SplashForm::ScreenSize() const {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

Extent SplashForm::HandheldSize() const {
    RECT r;
    GetWindowRect(form1_.Handle(), &r);
    return {r.right - r.left, r.bottom - r.top};
}

HWND SplashForm::BoxOwner() const {
    if (IsWindowVisible(Handle())) return Handle();
    return placed_ ? form1_.Handle() : nullptr;
}

void SplashForm::PlaceHandheld(Position topLeft) {
    placed_ = true;
    RECT r;
    GetWindowRect(form1_.Handle(), &r);
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(form1_.Handle(), nullptr, r.left, topLeft.top, 0, 0, flags);        // top first,
    SetWindowPos(form1_.Handle(), nullptr, topLeft.left, topLeft.top, 0, 0, flags);  // then left
}

void SplashForm::box(HWND owner, const std::string& caption, const std::string& text, UINT type,
                     const std::function<void()>& closed) {
    {
        WinDriver::ModalLoop modal(driver_);
        MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | type);
    }
    if (closed) closed();
}

void SplashForm::ShowNotice(const std::string& caption, const std::string& text,
                            std::function<void()> closed) {
    box(BoxOwner(), caption, text, 0, closed);
}

void SplashForm::ShowError(const std::string& caption, const std::string& text,
                           std::function<void()> closed) {
    box(BoxOwner(), caption, text, MB_ICONERROR, closed);
}

void SplashForm::Beep() {
    MessageBeep(0);
}

void SplashForm::OpenDocument(const std::string& fileName) {
    // A full path in the data folder: the shell resolves nothing against its own folders.
    std::error_code noFolder;
    const std::filesystem::path folder = std::filesystem::current_path(noFolder);
    shellOpen(Handle(), (folder / Widen(fileName)).wstring());
}

void SplashForm::OpenLink(const std::string& url) {
    shellOpen(Handle(), Widen(url));
}

void SplashForm::EndProgram(int status) {
    ending_ = true;
    form1_.Close(status);
}

}  // namespace bw
