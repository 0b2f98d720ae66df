#pragma once
// The launcher: asks for the sound mode before the handheld comes into view, and owns the
// main window's right-click menu.
#include <QDialog>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include "game/handheld.h"
#include "shell/about_form.h"
#include "shell/dispatcher.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

namespace bw {

inline constexpr const char* kWebSite = "http://www.brindlewick.example/";
inline constexpr const char* kMailLink = "mailto:author@brindlewick.example";

// Where a window of `window` size stands centred on a screen of `screen` size: each
// coordinate halved with truncation toward zero, so a window larger than the screen gets
// a negative position.
QPoint CentredPosition(QSize screen, QSize window);

class SplashForm final : public QDialog {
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

    void FormCreate();
    void CB_SoundChange();
    void Puls_PlayClick();
    void La_EmailClick();
    void La_HttpClick();
    void PM_1AboutClick();
    void PM_3ReadmeClick();
    void PM_4WhatsnewClick();
    void PM_8HiscoreClick();
    void PM_10ExitClick();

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
    void endProgram(int status = 0);

    Handheld& handheld_;
    Dispatcher& dispatcher_;
    QPointer<QWidget> form1_;
    QPointer<AboutForm> about_;
    bool ending_ = false;
    int exitStatus_ = 0;
};

}  // namespace bw
