#pragma once
// The launcher's window: draws the launcher and the main window's right-click menu, and
// carries out what their logic (launcher/launcher.h) asks of it.
#include <QDialog>
#include <QMenu>
#include <QPointer>

#include "core/dispatcher.h"
#include "game/handheld.h"
#include "launcher/front_end.h"
#include "launcher/launcher.h"
#include "shell/about_form.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

namespace bw {

class SplashForm final : public QDialog, private ShellFrontEnd {
  public:
    SplashForm(Handheld& handheld, Dispatcher& dispatcher, QWidget* form1, AboutForm* about,
               const QPixmap& picture, QWidget* parent = nullptr);

    QMenu* PM_Menu;

    QLabel* Im_Piccina;
    QLabel* La_Title;
    QLabel* La_Version;
    QLabel* La_Released;
    QLabel* La_Http;
    QLabel* La_Email;
    QLabel* La_Sound;
    QComboBox* CB_Sound;
    QPushButton* Puls_Play;

    QAction* PM_1About;
    QAction* PM_3Readme;
    QAction* PM_4Whatsnew;
    QAction* PM_6Instruct;
    QAction* PM_8Hiscore;
    QAction* PM_10Exit;

    Launcher& logic() { return logic_; }

    // The status the program ends with: kExitSoundFolderMissing after the sound-folder
    // box, else 0.
    int ExitStatus() const { return exitStatus_; }

  protected:
    // The window manager's close (there is no close box, but Alt+F4 still reaches us) and
    // Esc would only hide the launcher and leave an invisible program running: both end
    // the program instead.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void buildControls(const QPixmap& picture);
    void buildMenu();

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

    Dispatcher& dispatcher_;
    Launcher logic_;
    QPointer<QWidget> form1_;
    QPointer<AboutForm> about_;
    bool ending_ = false;
    int exitStatus_ = 0;
};

}  // namespace bw
