#pragma once
// The launcher's window: draws the launcher and the main window's right-click menu, and
// carries out what their logic (launcher/launcher.h) asks of it.
#include "launcher/front_end.h"
#include "launcher/launcher.h"
#include "windows/about_form.h"
#include "windows/dialog_window.h"
#include "windows/form1.h"
#include "windows/popup_menu.h"
#include "windows/win_driver.h"

namespace bw {

class SplashForm final : public DialogWindow, private ShellFrontEnd {
  public:
    SplashForm(Handheld& handheld, WinDriver& driver, Form1& form1, AboutForm& about,
               Scaling scaling);

    Launcher& logic() { return logic_; }
    const PopupMenu& PM_Menu() const { return menu_; }

    // Shows the menu at a screen point over the main window, and runs what was chosen.
    void OpenMenu(POINT at);
    // Runs the command of a menu row's id (its key), when the row is enabled.
    void RunMenuCommand(WORD id);
    // The window a box stands over: the launcher while it is up, then the handheld once it
    // is in view; before either, none (the box is centred on the screen).
    HWND BoxOwner() const;

  private:
    void Command(HWND control, WORD notification) override;
    void CloseAsked() override;
    void ScaleChanged(int scale) override;

    void SelectSoundEntry(int index) override;
    void SetPlayEnabled(bool enabled) override;
    void ShowWindow(ShellWindow window) override;
    void HideWindow(ShellWindow window) override;
    Extent ScreenSize() const override;
    Extent HandheldSize() const override;
    void PlaceHandheld(Position topLeft) override;
    void ShowNotice(const std::string& caption, const std::string& text,
                    std::function<void()> closed) override;
    void ShowError(const std::string& caption, const std::string& text,
                   std::function<void()> closed) override;
    void Beep() override;
    void OpenDocument(const std::string& fileName) override;
    void OpenLink(const std::string& url) override;
    void EndProgram(int status) override;

    HWND windowOf(ShellWindow window) const;
    void box(HWND owner, const std::string& caption, const std::string& text, UINT type,
             const std::function<void()>& closed);

    WinDriver& driver_;
    Form1& form1_;
    AboutForm& about_;
    Launcher logic_;
    PopupMenu menu_;
    HWND CB_Sound = nullptr;
    HWND Puls_Play = nullptr;
    bool ending_ = false;
    bool placed_ = false;  // the handheld has come into view
};

}  // namespace bw
