#pragma once
// Tells once when a window has painted for the first time: what the program does after
// that (the window icon, looking for game controllers) must not hold up the first picture
// the user sees, which is the launcher's, as the handheld stays unmapped until PLAY.
#include <QObject>

namespace bw {

class FirstPaint final : public QObject {
    Q_OBJECT
  public:
    explicit FirstPaint(QObject* window);

  signals:
    void Painted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace bw
