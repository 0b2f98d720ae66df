/*
 * Draws a caption strip as a child widget of a dialog and turns mouse input on it into window
 * moves and closes. A dialog with placed controls has them shifted down and its height increased,
 * while a message box gets a larger top margin and its layout does the rest. Both paths first make
 * the window frameless, then attach the strip, which the dialog owns and which follows its width
 * through an event filter.
 */
#include "shell/title_bar.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace bw {

namespace {

constexpr int kBarHeight = 24;
constexpr int kBoxSize = 16;

class TitleBar final : public QWidget {
  public:
    TitleBar(QDialog* dialog, bool closeBox) : QWidget(dialog), closeBox_(closeBox) {
        setObjectName(QStringLiteral("TitleBar"));
        setGeometry(0, 0, dialog->width(), kBarHeight);
        dialog->installEventFilter(this);  // a laid-out dialog sets its width as it shows
    }

  protected:
    // Returning false lets the dialog still handle its own resize; raise() keeps the bar above its
    // sibling widgets.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(0, 0, parentWidget()->width(), kBarHeight);
            raise();
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xe6, 0xe6, 0xe6));
        p.setPen(QColor(0xb0, 0xb0, 0xb0));
        p.drawLine(0, height() - 1, width(), height() - 1);
        QFont caption = font();
        caption.setPixelSize(12);
        caption.setBold(true);
        p.setFont(caption);
        p.setPen(QColor(0x30, 0x30, 0x30));
        // With a close box the right side gives up 26 pixels: the box's 16, its 6 pixel margin and
        // a 4 pixel gap.
        const QRect text = rect().adjusted(6, 0, closeBox_ ? -(kBoxSize + 10) : -6, 0);
        p.drawText(text, Qt::AlignCenter,
                   fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, text.width()));
        if (closeBox_) {
            const QRect box = closeRect().adjusted(4, 4, -4, -4);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.6));
            // QRect's right and bottom edges lie one pixel inside its true extent, so the added
            // points make both strokes of the cross span the full 8 by 8 square.
            p.drawLine(box.topLeft(), box.bottomRight() + QPoint(1, 1));
            p.drawLine(box.topRight() + QPoint(1, 0), box.bottomLeft() + QPoint(0, 1));
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // A press on the close box must not start a move, or the compositor would take over the
        // pointer and the release that closes the window might not arrive here.
        if (closeBox_ && closeRect().contains(event->position().toPoint())) return;
        if (QWindow* w = window()->windowHandle()) w->startSystemMove();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && closeBox_ &&
            closeRect().contains(event->position().toPoint()))
            window()->close();
    }

  private:
    QRect closeRect() const {
        // In a bar 300 wide the box starts at x = 278 and y = 4.
        return {width() - kBoxSize - 6, (height() - kBoxSize) / 2, kBoxSize, kBoxSize};
    }

    bool closeBox_;
};

}  // namespace

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void AddOwnTitleBar(QDialog* dialog, bool closeBox) {
    // Any button hint would bring the toolkit's frame back: the window keeps only its type.
    dialog->setWindowFlags((dialog->windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    // Runs before the bar exists, since the bar is a direct child too and would be shifted with
    // the controls. Child windows keep their own position.
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) child->move(child->pos() + QPoint(0, kBarHeight));
    dialog->setFixedSize(dialog->width(), dialog->height() + kBarHeight);
    new TitleBar(dialog, closeBox);
}

int ExecMessageBox(QMessageBox& box) {
    if (OnWayland()) {
        box.setWindowFlags((box.windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
        // The box's layout places its icon, text and buttons: it makes room for the bar.
        QMargins margins = box.layout()->contentsMargins();
        margins.setTop(margins.top() + kBarHeight);
        box.layout()->setContentsMargins(margins);
        new TitleBar(&box, true);
    }
    return box.exec();
}

void ShowCritical(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    ExecMessageBox(box);
}

}  // namespace bw
