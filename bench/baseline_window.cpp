// The smallest Qt Widgets program that shows one 540 x 358 window: the yardstick for the
// simulator's start-up. It reports its first paint the way the simulator does.
//   baseline_window                 shows the window
//   baseline_window --replay FILE   also repaints, at the same moments, the rectangles the
//                                   simulator painted in play (lines "SECONDS x y w h ...",
//                                   from its brindlewick.paint debug log), over and over:
//                                   the floor of play's cost, with the same keys sent to it
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Paint {
    qint64 atMs;  // from the first paint of the recording
    QRegion region;
};

std::vector<Paint> readRecording(const QString& file) {
    QFile in(file);
    std::vector<Paint> paints;
    if (!in.open(QIODevice::ReadOnly)) return paints;
    double first = -1;
    while (!in.atEnd()) {
        const QList<QByteArray> f = in.readLine().simplified().split(' ');
        if (f.size() < 5) continue;
        const double at = f[0].toDouble();
        if (first < 0) first = at;
        QRegion region;
        for (qsizetype i = 1; i + 3 < f.size(); i += 4)
            region += QRect(f[i].toInt(), f[i + 1].toInt(), f[i + 2].toInt(), f[i + 3].toInt());
        paints.push_back({qint64((at - first) * 1000), region});
    }
    return paints;
}

class Window : public QWidget {
  public:
    Window() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_StaticContents);
        setFocusPolicy(Qt::StrongFocus);
    }

    // Repaints each recorded region at its moment, from the start again after the last.
    void Replay(std::vector<Paint> paints) {
        paints_ = std::move(paints);
        if (paints_.empty()) return;
        // Drawn from a picture, as the simulator draws its body.
        picture_ = QImage(540, 358, QImage::Format_RGB32);
        picture_.fill(Qt::white);
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { next(); });
        clock_.start();
        timer_.start(0);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QRect r = event->rect();
        if (picture_.isNull())
            p.fillRect(r, Qt::white);
        else
            p.drawImage(r, picture_, r);
        if (!painted_) std::fprintf(stderr, "first paint\n");
        painted_ = true;
    }

  private:
    void next() {
        const qint64 length = paints_.back().atMs + 1;
        const qint64 now = clock_.elapsed();
        const qint64 round = now / length;
        for (; index_ < paints_.size() && round * length + paints_[index_].atMs <= now; ++index_)
            update(paints_[index_].region);
        qint64 due = 0;
        if (index_ == paints_.size()) {
            index_ = 0;
            due = (round + 1) * length + paints_[0].atMs;
        } else {
            due = round * length + paints_[index_].atMs;
        }
        timer_.start(int(std::max<qint64>(0, due - clock_.elapsed())));
    }

    QImage picture_;
    bool painted_ = false;
    std::vector<Paint> paints_;
    std::size_t index_ = 0;
    QElapsedTimer clock_;
    QTimer timer_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window w;
    w.setWindowTitle(QStringLiteral("bare window"));
    w.setFixedSize(540, 358);
    w.show();
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--replay")) w.Replay(readRecording(args[2]));
    return QApplication::exec();
}
