#include "shell/splash_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <chrono>
#include <functional>

#include "launcher/application.h"
#include "launcher/texts.h"
#include "shell/title_bar.h"

namespace bw {

namespace {

// A compositor places a window when it first maps it, clear of the windows already there
// (GNOME's puts a window below or beside the others). The handheld is shown just before
// the first-run notice: unless the desktop has placed the handheld before the notice
// exists, the notice pushes it to the side. So the notice waits until the handheld is on
// the screen, or a moment at most for a desktop that never says so. Input waits too.
constexpr std::chrono::milliseconds kPlacementWait{1000};

class ExposureWatch final : public QObject {
  public:
    ExposureWatch(QWindow& window, QEventLoop& loop) : window_(window), loop_(loop) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_.isExposed()) loop_.quit();
        return false;
    }

  private:
    QWindow& window_;
    QEventLoop& loop_;
};

void WaitUntilExposed(QWindow& window, std::chrono::milliseconds limit) {
    if (window.isExposed()) return;
    QEventLoop loop;
    ExposureWatch watch(window, loop);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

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

QKeySequence keyOf(MenuKey key) {
    switch (key) {
        case MenuKey::None: return {};
        case MenuKey::F1: return Qt::Key_F1;
        case MenuKey::F2: return Qt::Key_F2;
        case MenuKey::F3: return Qt::Key_F3;
        case MenuKey::F4: return Qt::Key_F4;
        case MenuKey::Escape: return Qt::Key_Escape;
    }
    return {};
}

}  // namespace

SplashForm::SplashForm(Handheld& handheld, Dispatcher& dispatcher, QWidget* form1, AboutForm* about,
                       const QPixmap& picture, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dispatcher_(dispatcher),
      logic_(handheld, dispatcher, *this),
      form1_(form1),
      about_(about) {
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QString::fromUtf8(kLauncherCaption));
    setFixedSize(255, 348);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    // No window manager may be there to place it, so it places itself.
    const Position centre = CentredPosition(ScreenSize(), {width(), height()});
    move(centre.left, centre.top);

    buildControls(picture);
    buildMenu();
    if (OnWayland()) AddOwnTitleBar(this, false);  // no box at all, as asked for
    dispatcher_.Dispatch([this] { logic_.FormCreate(); });
}

void SplashForm::buildControls(const QPixmap& picture) {
    Im_Piccina = new QLabel(this);
    Im_Piccina->setObjectName(QStringLiteral("Im_Piccina"));
    Im_Piccina->setGeometry(27, 56, 200, 133);
    Im_Piccina->setPixmap(picture);

    La_Title = place(new QLabel(QString::fromUtf8(kLauncherTitle), this), "La_Title",
                     {-16, 16, 288, 15}, arial(12, true), Qt::white, Qt::AlignHCenter);
    La_Version = place(new QLabel(QString::fromUtf8(kVersionLabel), this), "La_Version",
                       {26, 32, 204, 15}, arial(12, true), Qt::white, Qt::AlignHCenter);
    La_Released = place(new QLabel(QString::fromUtf8(kReleasedLine), this), "La_Released",
                        {8, 200, 241, 13}, arial(11), Qt::white, Qt::AlignHCenter);

    QFont link = arial(12);
    link.setUnderline(true);
    const QColor aqua(0x00, 0xFF, 0xFF);
    La_Http = place(
        new LinkLabel(QString::fromUtf8(kWebSiteCaption), this, [this] { logic_.La_HttpClick(); }),
        "La_Http", {26, 224, 204, 15}, link, aqua, Qt::AlignHCenter);
    La_Email =
        place(new LinkLabel(QString::fromUtf8(kMailLink), this, [this] { logic_.La_EmailClick(); }),
              "La_Email", {16, 248, 225, 15}, link, aqua, Qt::AlignHCenter);

    La_Sound = place(new QLabel(QString::fromUtf8(kSoundLabel), this), "La_Sound",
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
    for (const char* entry : kSoundEntries) {
        CB_Sound->addItem(QString::fromUtf8(entry));
        CB_Sound->setItemData(CB_Sound->count() - 1, QSize(0, 13), Qt::SizeHintRole);
    }
    CB_Sound->setCurrentIndex(-1);
    // `activated` comes from the user only: preselecting the stored mode is not a change.
    connect(CB_Sound, &QComboBox::activated, this,
            [this](int index) { logic_.CB_SoundChange(index); });

    Puls_Play = new QPushButton(QString::fromUtf8(kPlayCaption), this);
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
            [this] { dispatcher_.Dispatch([this] { logic_.Puls_PlayClick(); }); });
}

void SplashForm::buildMenu() {
    PM_Menu = new QMenu(this);
    PM_Menu->setObjectName(QStringLiteral("PM_Menu"));
    for (const MenuItem& row : kMenu) {
        if (!row.caption) {
            PM_Menu->addSeparator()->setObjectName(QString::fromUtf8(row.name));
            continue;
        }
        QAction* a = PM_Menu->addAction(QString::fromUtf8(row.caption));
        a->setObjectName(QString::fromUtf8(row.name));
        a->setShortcut(keyOf(row.shortcut));
        a->setEnabled(row.enabled);
        connect(a, &QAction::triggered, this, [this, command = row.command] {
            dispatcher_.Dispatch([this, command] { (logic_.*command)(); });
        });
    }
    const auto action = [this](const char* name) {
        return PM_Menu->findChild<QAction*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
    };
    PM_Menu->setDefaultAction(action(kMenu[kDefaultMenuItem].name));
    PM_1About = action("PM_1About");
    PM_3Readme = action("PM_3Readme");
    PM_4Whatsnew = action("PM_4Whatsnew");
    PM_6Instruct = action("PM_6Instruct");
    PM_8Hiscore = action("PM_8Hiscore");
    PM_10Exit = action("PM_10Exit");
}

void SplashForm::SelectSoundEntry(int index) {
    CB_Sound->setCurrentIndex(index);
}

void SplashForm::SetPlayEnabled(bool enabled) {
    Puls_Play->setEnabled(enabled);
}

void SplashForm::ShowWindow(ShellWindow window) {
    QWidget* w = window == ShellWindow::Launcher ? this
                 : window == ShellWindow::About  ? static_cast<QWidget*>(about_.data())
                                                 : form1_.data();
    if (!w) return;
    w->show();  // the handheld is unmapped until now (where a compositor places windows, it does)
    w->raise();
    w->activateWindow();
}

void SplashForm::HideWindow(ShellWindow window) {
    if (window != ShellWindow::Launcher) return;  // nothing else is ever hidden by the logic
    hide();
    // The launcher never comes back after PLAY: its window, its buffer and its picture go.
    destroy(true, false);
    Im_Piccina->clear();
}

Extent SplashForm::ScreenSize() const {
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return {size.width(), size.height()};
}

Extent SplashForm::HandheldSize() const {
    if (!form1_) return {};
    const QSize size = form1_->frameGeometry().size();
    return {size.width(), size.height()};
}

void SplashForm::PlaceHandheld(Position topLeft) {
    if (!form1_) return;
    form1_->move(form1_->x(), topLeft.top);   // top first,
    form1_->move(topLeft.left, form1_->y());  // then left
}

void SplashForm::ShowNotice(const std::string& caption, const std::string& text,
                            std::function<void()> closed) {
    if (form1_) WaitUntilExposed(*form1_->windowHandle(), kPlacementWait);
    QMessageBox notice(QMessageBox::NoIcon, QString::fromStdString(caption),
                       QString::fromStdString(text), QMessageBox::Ok, form1_);
    ExecMessageBox(notice);
    closed();
}

void SplashForm::ShowError(const std::string& caption, const std::string& text,
                           std::function<void()> closed) {
    ShowCritical(this, QString::fromStdString(caption), QString::fromStdString(text));
    closed();
}

void SplashForm::Beep() {
    QApplication::beep();
}

// The desktop's own handler opens them; a failure is not reported.
void SplashForm::OpenDocument(const std::string& fileName) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::currentPath() + QLatin1Char('/') +
                                                  QString::fromStdString(fileName)));
}

void SplashForm::OpenLink(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void SplashForm::EndProgram(int status) {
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
    if (isVisible() && !ending_) logic_.LauncherClosed();
}

void SplashForm::reject() {
    if (!ending_) logic_.LauncherClosed();
}

}  // namespace bw
