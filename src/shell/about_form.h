#pragma once
// The about window: a banner and five facts about the author. Modeless; its close box only
// hides it, so the menu can show it again any number of times.
#include <QDialog>
#include <vector>

class QFrame;
class QKeyEvent;
class QShowEvent;
class QLabel;

namespace bw {

class AboutForm final : public QDialog {
  public:
    explicit AboutForm(const QPixmap& banner, QWidget* parent = nullptr);

    QLabel* Im_Foto;
    QFrame* Bevel_Foto;
    QLabel* La_Name1;
    QLabel* La_Name2;
    QLabel* La_Place1;
    QLabel* La_Place2;
    QLabel* La_Date1;
    QLabel* La_Date2;
    QLabel* La_Occupation1;
    QLabel* La_Occupation2;
    QLabel* La_Hobby1;
    QLabel* La_Hobby2;

  protected:
    // Only the close box hides it: Esc, which closes a dialog by default, does nothing here.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::vector<QLabel*> captions_;  // left-hand captions not yet fitted to their text
};

}  // namespace bw
