#pragma once
// The main window: the handheld's body, its button pictures and the LCD segments, in a
// borderless window clipped to the body's outline. It owns no game state: it forwards
// presses, releases and keys to the core and repaints only what the core reports changed.
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "app/pictures.h"
#include "game/handheld.h"
#include "panel/controls.h"
#include "core/dispatcher.h"

namespace bw {

class Form1 final : public QWidget, private PanelObserver {
    Q_OBJECT
public:
    Form1(Handheld& handheld, Dispatcher& dispatcher, Pictures pictures, const QRegion& shape);
    ~Form1() override;

    // The right-click menu; its actions also become this window's shortcuts.
    void SetPopupMenu(QMenu* menu);
    // Shown at the first activation.
    void SetLauncher(QWidget* launcher) { launcher_ = launcher; }
    void FormActivate();

    // The control under a window point, as the pointer finds it (hidden pictures let it through).
    Control ControlAt(QPoint p) const;
    static QRect RectOf(Control c);
    // Area painted since the last call, in pixels (repaint cost).
    qint64 TakePaintedArea();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SegmentChanged(Seg s) override;
    void ButtonChanged(Button b) override;
    void invalidate(const QRect& r);

    void FormClose();
    void Im_BaseMouseMove(Control sender, QPoint windowPos, Qt::MouseButtons held);
    void updateCursor(QPoint p);
    // Where the platform moves windows itself (Wayland): starts its move; false elsewhere.
    bool startCompositorMove();
    void shapeInputOnWayland();

    Handheld& handheld_;
    Dispatcher& dispatcher_;
    Pictures pictures_;
    QRegion shape_;
    QPointer<QMenu> menu_;
    QPointer<QWidget> launcher_;
    std::optional<Control> pressed_;  // keeps the pointer's moves until release
    qint64 paintedArea_ = 0;
    qint64 changedArea_ = 0;  // of the pictures changed since the last paint
    bool closed_ = false;
};

}  // namespace bw
