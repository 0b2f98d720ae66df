// The smallest Qt Widgets program that shows one 540 x 358 window: the yardstick for the
// simulator's start-up. It reports its first paint the way the simulator does.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        if (!painted_) std::fprintf(stderr, "first paint\n");
        painted_ = true;
    }

private:
    bool painted_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window w;
    w.setFixedSize(540, 358);
    w.show();
    return QApplication::exec();
}
