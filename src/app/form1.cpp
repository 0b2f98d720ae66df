#include "app/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>
#include <QWindow>

#include "app/help_cursor.h"
#include "app/x11_compositor.h"
#include "launcher/application.h"
#include "launcher/pointer.h"
#include "shell/logging.h"
#include "shell/title_bar.h"

namespace bw {

namespace {

QRect toQRect(const Rect& r) { return {r.left, r.top, r.width, r.height}; }

std::optional<MouseButton> buttonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return MouseButton::Left;
        case Qt::RightButton: return MouseButton::Right;
        case Qt::MiddleButton: return MouseButton::Middle;
        default: return std::nullopt;
    }
}

// The handheld's key codes for the keys that act; any other key only releases the latch.
std::uint16_t keyCodeOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Control: return kKeyCtrl;
        case Qt::Key_Alt: return kKeyAlt;
        case Qt::Key_Left: return kKeyLeft;
        case Qt::Key_Right: return kKeyRight;
        default: return 0;
    }
}

}  // namespace

Form1::Form1(Handheld& handheld, Dispatcher& dispatcher, Pictures pictures, const QRegion& shape)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      handheld_(handheld),
      dispatcher_(dispatcher),
      pictures_(std::move(pictures)),
      shape_(shape) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    setFixedSize(kWindowRect.width, kWindowRect.height);
    // A Wayland compositor, and an X11 compositing manager that ignores the X shape, draw
    // a window's whole rectangle unless the pixels outside the outline are transparent;
    // there the mask only shapes the input (and the drawing where the shape is honoured).
    if (OnWayland() || X11CompositorRuns())
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The outline goes to the window itself, not to the widget: a widget's mask would clip
    // every paint to the outline's hundreds of rectangles, which costs the toolkit a buffer
    // of rows x rectangles spans per paint (close to a megabyte for a full repaint).
    // Outside the outline nothing shows on X11 and no input arrives on either platform.
    winId();
    windowHandle()->setMask(shape);
    move(-600, -400);
    handheld_.panel.SetObserver(this);
    dispatcher_.Dispatch([this] { handheld_.FormCreate(); });
}

Form1::~Form1() { handheld_.panel.SetObserver(nullptr); }

void Form1::SetPopupMenu(QMenu* menu) {
    menu_ = menu;
    addActions(menu->actions());
}

QRect Form1::RectOf(Control c) { return toQRect(bw::RectOf(c)); }

Control Form1::ControlAt(QPoint p) const { return bw::ControlAt(handheld_.panel, p.x(), p.y()); }

qint64 Form1::TakePaintedArea() { return std::exchange(paintedArea_, 0); }

void Form1::paintEvent(QPaintEvent* event) {
    qint64 area = 0;
    for (const QRect& r : event->region()) area += qint64(r.width()) * r.height();
    paintedArea_ += area;
    const qint64 changed = std::exchange(changedArea_, 0);
    qCInfo(lcPaint, "paint %lld %lld", area, changed);
    if (lcPaint().isDebugEnabled()) {
        QByteArray rects;
        for (const QRect& r : event->region())
            rects += QByteArray(" ") + QByteArray::number(r.x()) + ' ' + QByteArray::number(r.y()) +
                     ' ' + QByteArray::number(r.width()) + ' ' + QByteArray::number(r.height());
        qCDebug(lcPaint, "rects%s", rects.constData());
    }
    const QRect clip = event->rect();
    QPainter p(this);
    // A window that is only shaped for input draws nothing outside the outline: what lies
    // there stays transparent, so the desktop shows through.
    if (testAttribute(Qt::WA_TranslucentBackground)) p.setClipRegion(shape_);
    // The body may be drawn for a larger scale: its source rectangle is in its own pixels.
    const qreal ratio = pictures_.base.devicePixelRatio();
    for (const Drawn& d : PicturesIn(handheld_.panel, {clip.x(), clip.y(), clip.width(), clip.height()})) {
        switch (d.kind) {
            case Drawn::Kind::Body:
                p.drawImage(QRectF(clip), pictures_.base,
                            QRectF(QPointF(clip.topLeft()) * ratio, QSizeF(clip.size()) * ratio));
                break;
            case Drawn::Kind::Button: p.drawImage(d.at.left, d.at.top, pictures_.buttons[d.index]); break;
            case Drawn::Kind::Segment: p.drawImage(d.at.left, d.at.top, pictures_.segments[d.picture]); break;
        }
    }
    // With alpha, the body's edge keeps as much of itself as the smooth outline covers; the
    // shape still takes the input.
    if (testAttribute(Qt::WA_TranslucentBackground) && !pictures_.outline.isNull()) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QRectF(clip), pictures_.outline,
                    QRectF(QPointF(clip.topLeft()) * ratio, QSizeF(clip.size()) * ratio));
    }
}

void Form1::SegmentChanged(Seg s) { invalidate(toQRect(Info(s).rect)); }

void Form1::ButtonChanged(Button b) { invalidate(toQRect(Info(b).rect)); }

void Form1::invalidate(const QRect& r) {
    changedArea_ += qint64(r.width()) * r.height();
    update(r);
}

void Form1::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (!pressed_) pressed_ = ControlAt(pos);
    const auto button = buttonOf(event->button());
    if (!button) return;
    const Control c = *pressed_;
    dispatcher_.Dispatch([&] { PressControl(handheld_, c, *button, pos.x(), pos.y()); });
    // The compositor drags the window itself and keeps the pointer until the drop, so no
    // move or release of this press reaches the window.
    if (*button == MouseButton::Left && !IsGameOrTime(c) && startCompositorMove()) pressed_.reset();
}

// Mapping the window gives the compositor the outline in the toolkit's own units, unscaled
// by a scale factor of its own (--scale): at 2 only the top-left quarter took the pointer.
// Set again once mapped, it goes out scaled.
void Form1::shapeInputOnWayland() {
    QWindow* window = windowHandle();
    if (!window) return;
    window->setMask(QRegion());
    window->setMask(shape_);
}

bool Form1::startCompositorMove() {
    return OnWayland() && windowHandle() && windowHandle()->startSystemMove();
}

void Form1::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = buttonOf(event->button());
    const std::optional<Control> c = pressed_;
    if (event->buttons() == Qt::NoButton) pressed_.reset();
    if (!button || !c) return;
    dispatcher_.Dispatch([&] { ReleaseControl(handheld_, *c, *button); });
    updateCursor(event->position().toPoint());
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (pressed_ && !IsGameOrTime(*pressed_)) Im_BaseMouseMove(*pressed_, pos, event->buttons());
    if (!pressed_) updateCursor(pos);
}

void Form1::Im_BaseMouseMove(Control sender, QPoint windowPos, Qt::MouseButtons held) {
    if (!(held & Qt::LeftButton)) return;
    // Qt knows where it has put the window even before the X server has moved it, so
    // the pointer's place relative to the control follows from the global position.
    const QPoint global = mapToGlobal(windowPos);
    const QPoint xy = global - pos() - RectOf(sender).topLeft();
    move(x(), y() + xy.y() - handheld_.st.MouseY);  // Top first,
    move(x() + xy.x() - handheld_.st.MouseX, y());  // then Left
}

void Form1::updateCursor(QPoint p) {
    const Control c = ControlAt(p);
    if (IsGameOrTime(c))
        setCursor(Qt::PointingHandCursor);
    else if (c == Control::Im_Base || c == Control::Im_BaseTop)
        unsetCursor();
    else
        setCursor(HelpCursor());
}

bool Form1::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const char* hint = HintOf(ControlAt(help->pos()));
        if (hint)
            QToolTip::showText(help->globalPos(), QString::fromUtf8(hint), this,
                               RectOf(ControlAt(help->pos())));
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::WindowActivate) FormActivate();
    if (event->type() == QEvent::Show && OnWayland())
        QMetaObject::invokeMethod(this, &Form1::shapeInputOnWayland, Qt::QueuedConnection);
    return QWidget::event(event);
}

void Form1::FormActivate() {
    if (!handheld_.st.PrimaAttivazione) return;
    handheld_.st.PrimaAttivazione = false;
    if (launcher_) {
        launcher_->show();
        launcher_->raise();
        launcher_->activateWindow();
    }
}

void Form1::keyPressEvent(QKeyEvent* event) {
    // Auto-repeated presses pass: the core's latch makes them do nothing.
    const std::uint16_t key = keyCodeOf(event->key());
    dispatcher_.Dispatch([&] { handheld_.FormKeyDown(key); });
}

void Form1::keyReleaseEvent(QKeyEvent* event) {
    // X11 reports auto-repeat as release + press; the release is not the key coming up.
    if (event->isAutoRepeat()) return;
    const std::uint16_t key = keyCodeOf(event->key());
    dispatcher_.Dispatch([&] { handheld_.FormKeyUp(key); });
}

void Form1::contextMenuEvent(QContextMenuEvent* event) {
    // The menu takes the pointer, so the press that opened it gets no release here.
    pressed_.reset();
    if (menu_) menu_->popup(event->globalPos());
}

void Form1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    QCoreApplication::quit();
}

void Form1::FormClose() {
    if (closed_) return;
    closed_ = true;
    dispatcher_.Dispatch([this] { handheld_.SoundShutDown(); });
}

}  // namespace bw
