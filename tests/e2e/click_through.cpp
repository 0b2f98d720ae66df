/*
 * Puts a recording window at the bottom of the stack, starts the program above it and compares
 * where each click lands. Only the lower window belongs to this process, so its presses arrive
 * only while settle() runs the event loop.
 */
#include "e2e/click_through.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace bw::e2e {

namespace {

using namespace std::chrono_literals;

class Beneath : public QWidget {
  public:
    explicit Beneath(QSize screen)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint) {
        setGeometry(QRect(QPoint(0, 0), screen));
        show();
    }
    std::vector<QPoint> clicks;

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        clicks.push_back(e->globalPosition().toPoint());
    }
};

// Lets this process's own window take its events while the time passes.
void settle(std::chrono::milliseconds ms) {
    const auto end = std::chrono::steady_clock::now() + ms;
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        Sleep(10ms);
    }
}

}  // namespace

void ExpectClicksThrough(const Options& options, QSize screen,
                         const std::vector<ClickThroughCase>& cases) {
    Beneath beneath(screen);
    settle(300ms);
    Program program(options);
    const QPoint o = program.PlayThroughLauncher().geometry.topLeft();
    settle(300ms);
    for (const ClickThroughCase& c : cases) {
        // Cleared for each case, so that a press from an earlier one cannot count here; the 200 ms
        // after Click give the press time to arrive.
        beneath.clicks.clear();
        Click(o + c.at);
        settle(200ms);
        EXPECT_EQ(!beneath.clicks.empty(), c.reachesBeneath) << c.what;
        if (!beneath.clicks.empty()) {
            EXPECT_EQ(beneath.clicks.front(), o + c.at) << c.what;
        }
    }
}

}  // namespace bw::e2e
