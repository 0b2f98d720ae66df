#include "shell/splash_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <functional>

#include "shell/application.h"
#include "shell/title_bar.h"

namespace bw {

namespace {

// A label that acts on a left click, as the two links do.
class LinkLabel final : public QLabel {
  public:
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick_();
    }

  private:
    std::function<void()> onClick_;
};

QFont arial(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

QLabel* place(QLabel* l, const char* name, QRect geometry, const QFont& font, QColor colour,
              Qt::Alignment align) {
    l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(geometry);
    l->setFont(font);
    setTextColour(l, colour);
    l->setAlignment(align | Qt::AlignTop);
    return l;
}

// The desktop's own handler opens it; a failure is not reported.
void openTarget(const QUrl& target) {
    QDesktopServices::openUrl(target);
}

void openDocument(const char* fileName) {
    openTarget(
        QUrl::fromLocalFile(QDir::currentPath() + QLatin1Char('/') + QString::fromUtf8(fileName)));
}

QAction* item(QMenu* menu, const char* name, const char* caption, QKeySequence shortcut,
              bool enabled) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromUtf8(name));
    a->setShortcut(shortcut);
    a->setEnabled(enabled);
    return a;
}

void separator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromUtf8(name));
}

QSize primaryScreenSize() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

}  // namespace

QPoint CentredPosition(QSize screen, QSize window) {
    // Integer division on int truncates toward zero, also for a negative difference.
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}

SplashForm::SplashForm(Handheld& handheld, Dispatcher& dispatcher, QWidget* form1, AboutForm* about,
                       const QPixmap& picture, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      handheld_(handheld),
      dispatcher_(dispatcher),
      form1_(form1),
      about_(about) {
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("About Brindlewick..."));
    setFixedSize(255, 348);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    // No window manager may be there to place it, so it places itself.
    move(CentredPosition(primaryScreenSize(), size()));

    buildControls(picture);
    buildMenu();
    if (OnWayland()) AddOwnTitleBar(this, false);  // no box at all, as asked for
    dispatcher_.Dispatch([this] { FormCreate(); });
}

void SplashForm::buildControls(const QPixmap& picture) {
    Im_Piccina = new QLabel(this);
    Im_Piccina->setObjectName(QStringLiteral("Im_Piccina"));
    Im_Piccina->setGeometry(27, 56, 200, 133);
    Im_Piccina->setPixmap(picture);

    La_Title = place(new QLabel(QStringLiteral("Brindlewick (Orvane, Glimmerdial)"), this),
                     "La_Title", {-16, 16, 288, 15}, arial(12, true), Qt::white, Qt::AlignHCenter);
    La_Version = place(new QLabel(QString::fromUtf8(kVersionLabel), this), "La_Version",
                       {26, 32, 204, 15}, arial(12, true), Qt::white, Qt::AlignHCenter);
    La_Released = place(new QLabel(QStringLiteral("Released by Orvane, 22 December 2026"), this),
                        "La_Released", {8, 200, 241, 13}, arial(11), Qt::white, Qt::AlignHCenter);

    QFont link = arial(12);
    link.setUnderline(true);
    const QColor aqua(0x00, 0xFF, 0xFF);
    La_Http = place(
        new LinkLabel(QUrl(QString::fromUtf8(kWebSite)).host(), this, [this] { La_HttpClick(); }),
        "La_Http", {26, 224, 204, 15}, link, aqua, Qt::AlignHCenter);
    La_Email = place(new LinkLabel(QString::fromUtf8(kMailLink), this, [this] { La_EmailClick(); }),
                     "La_Email", {16, 248, 225, 15}, link, aqua, Qt::AlignHCenter);

    La_Sound = place(new QLabel(QStringLiteral("Select sound mode:"), this), "La_Sound",
                     {26, 280, 100, 14}, arial(11), Qt::white, Qt::AlignLeft);

    CB_Sound = new QComboBox(this);
    CB_Sound->setObjectName(QStringLiteral("CB_Sound"));
    CB_Sound->setGeometry(133, 277, 97, 21);
    CB_Sound->setFont(arial(11));
    CB_Sound->setFocusPolicy(Qt::ClickFocus);
    QPalette list = CB_Sound->palette();
    for (auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
        list.setColor(role, Qt::white);
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        list.setColor(role, Qt::black);
    CB_Sound->setPalette(list);
    for (const char* entry : {"Windows MM", "DirectSound", "(no sound)"}) {
        CB_Sound->addItem(QString::fromUtf8(entry));
        CB_Sound->setItemData(CB_Sound->count() - 1, QSize(0, 13), Qt::SizeHintRole);
    }
    CB_Sound->setCurrentIndex(-1);
    // `activated` comes from the user only: preselecting the stored mode is not a change.
    connect(CB_Sound, &QComboBox::activated, this, [this] { CB_SoundChange(); });

    Puls_Play = new QPushButton(QStringLiteral("- PLAY -"), this);
    Puls_Play->setObjectName(QStringLiteral("Puls_Play"));
    Puls_Play->setGeometry(95, 313, 65, 25);
    // MS Sans Serif, the Windows dialog face, has no Linux font: left to fontconfig it
    // becomes the desktop's default sans, wider than the rest of the launcher and one more
    // font file to load. Arial, or its metric twin, is the nearest face, as on Windows.
    // (Named outright: the toolkit looks up a substitute's own name, not its aliases.)
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    QFont play(QStringLiteral("MS Sans Serif"));
    play.setPixelSize(11);
    play.setBold(true);
    Puls_Play->setFont(play);
    // A light face in every state; the caption keeps the toolkit's own colours, so a
    // disabled PLAY shows greyed.
    QPalette face = Puls_Play->palette();
    face.setColor(QPalette::Button, QApplication::palette().color(QPalette::Light));
    Puls_Play->setPalette(face);
    Puls_Play->setCursor(Qt::PointingHandCursor);
    Puls_Play->setFocusPolicy(Qt::ClickFocus);
    Puls_Play->setAutoDefault(false);
    connect(Puls_Play, &QPushButton::clicked, this,
            [this] { dispatcher_.Dispatch([this] { Puls_PlayClick(); }); });
}

void SplashForm::buildMenu() {
    PM_Menu = new QMenu(this);
    PM_Menu->setObjectName(QStringLiteral("PM_Menu"));
    PM_1About = item(PM_Menu, "PM_1About", "About...", Qt::Key_F1, true);
    PM_Menu->setDefaultAction(PM_1About);
    separator(PM_Menu, "PM_2N1");
    PM_3Readme = item(PM_Menu, "PM_3Readme", "View 'Readme.txt'", Qt::Key_F2, true);
    PM_4Whatsnew = item(PM_Menu, "PM_4Whatsnew", "View 'Whatsnew.txt'", Qt::Key_F3, false);
    separator(PM_Menu, "PM_5N2");
    PM_6Instruct = item(PM_Menu, "PM_6Instruct", "Open 'Manual.exe'", Qt::Key_F4, false);
    separator(PM_Menu, "PM_7N3");
    PM_8Hiscore = item(PM_Menu, "PM_8Hiscore", "Reset Hiscores", {}, true);
    separator(PM_Menu, "PM_9N5");
    PM_10Exit = item(PM_Menu, "PM_10Exit", "E&xit", Qt::Key_Escape, true);

    connect(PM_1About, &QAction::triggered, this, [this] { PM_1AboutClick(); });
    connect(PM_3Readme, &QAction::triggered, this, [this] { PM_3ReadmeClick(); });
    connect(PM_4Whatsnew, &QAction::triggered, this, [this] { PM_4WhatsnewClick(); });
    connect(PM_8Hiscore, &QAction::triggered, this,
            [this] { dispatcher_.Dispatch([this] { PM_8HiscoreClick(); }); });
    connect(PM_10Exit, &QAction::triggered, this, [this] { PM_10ExitClick(); });
}

void SplashForm::FormCreate() {
    const int mode = handheld_.st.RegIni->ReadInteger("", "SoundMode", -1);
    CB_Sound->setCurrentIndex(mode >= 0 && mode < CB_Sound->count() ? mode : -1);
    if (CB_Sound->currentText().isEmpty()) Puls_Play->setEnabled(false);
}

void SplashForm::CB_SoundChange() {
    if (!CB_Sound->currentText().isEmpty()) Puls_Play->setEnabled(true);
}

void SplashForm::Puls_PlayClick() {
    StatoMacchina& st = handheld_.st;
    const QString choice = CB_Sound->currentText();
    int output = 0;
    if (choice == QLatin1String("(no sound)")) {
        st.SuonoAttivo = false;
        st.RegIni->WriteInteger("", "SoundMode", 2);
    } else if (choice == QLatin1String("Windows MM")) {
        st.SuonoAttivo = true;
        output = 1;
        st.RegIni->WriteInteger("", "SoundMode", 0);
    } else if (choice == QLatin1String("DirectSound")) {
        st.SuonoAttivo = true;
        output = 2;
        st.RegIni->WriteInteger("", "SoundMode", 1);
    } else {
        Puls_Play->setEnabled(false);
    }

    if (st.SuonoAttivo && !handheld_.SoundSetUp(output)) {
        ShowCritical(this, QStringLiteral("Error"),
                     QStringLiteral("Sound folder unproperly installed. Read instructions then reinstall."));
        st.RegIni->WriteInteger("", "SoundMode", -1);
        endProgram(kExitSoundFolderMissing);
        return;
    }

    hide();
    // The launcher never comes back after PLAY: its window, its buffer and its picture go.
    destroy(true, false);
    Im_Piccina->clear();
    if (form1_) {
        const QPoint centre = CentredPosition(primaryScreenSize(), form1_->frameGeometry().size());
        form1_->move(form1_->x(), centre.y());  // top first,
        form1_->move(centre.x(), form1_->y());  // then left
        form1_->show();  // unmapped until now (where a compositor places windows, it does)
        // The handheld takes the keyboard, as the main window does when its launcher goes.
        form1_->raise();
        form1_->activateWindow();
    }

    if (st.RegIni->ReadInteger("", "FirstRun", 0) != 1) {
        st.RegIni->WriteInteger("", "FirstRun", 1);
        QApplication::beep();
        QMessageBox notice(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle),
                           QStringLiteral("This game lacks the instructions browser and box "
                                          "picture. If you own manual and box, please contact me!"),
                           QMessageBox::Ok, form1_);
        ExecMessageBox(notice);
    }
    // A fresh dispatch brings the timers' clock up to now, past the set-up and the notice,
    // so the start-up timer counts its full interval from this moment.
    dispatcher_.Dispatch([this] { handheld_.TimerStartUp.SetEnabled(true); });
}

void SplashForm::La_EmailClick() {
    openTarget(QUrl(QString::fromUtf8(kMailLink)));
}

void SplashForm::La_HttpClick() {
    openTarget(QUrl(QString::fromUtf8(kWebSite)));
}

void SplashForm::PM_1AboutClick() {
    if (!about_) return;
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void SplashForm::PM_3ReadmeClick() {
    openDocument("readme.txt");
}

void SplashForm::PM_4WhatsnewClick() {
    openDocument("whatsnew.txt");
}

void SplashForm::PM_8HiscoreClick() {
    StatoMacchina& st = handheld_.st;
    st.HiScoreA = 0;
    st.HiScoreB = 0;
    st.RegIni->WriteInteger("", "HiScoreA", 0);
    st.RegIni->WriteInteger("", "HiScoreB", 0);
    QApplication::beep();
}

void SplashForm::PM_10ExitClick() {
    endProgram();
}

void SplashForm::endProgram(int status) {
    ending_ = true;
    exitStatus_ = status;
    // The main window's close releases sound; the program ends when the loop gets control.
    if (form1_) form1_->close();
    QCoreApplication::quit();
}

void SplashForm::closeEvent(QCloseEvent* event) {
    // Also reached when the application closes its windows on the way out; only a close
    // of the launcher while it stands on the screen ends the program from here.
    event->accept();
    if (isVisible() && !ending_) endProgram();
}

void SplashForm::reject() {
    if (!ending_) endProgram();
}

}  // namespace bw
