#pragma once
// The about window: the banner and five facts about the author, a close box that hides it.
#include "windows/dialog_window.h"
#include "windows/pictures.h"

namespace bw {

class AboutForm final : public DialogWindow {
  public:
    AboutForm(Scaling scaling, HWND owner);

  private:
    void Command(HWND, WORD) override {}
    void CloseAsked() override;
};

}  // namespace bw
