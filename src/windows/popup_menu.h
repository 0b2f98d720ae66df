#pragma once
// The right-click menu `PM_Menu` built from the shared table: captions with their keys,
// the disabled rows greyed, the default row bold; and the keys of its enabled rows as an
// accelerator table.
#include <windows.h>

#include "launcher/launcher.h"

namespace bw {

class PopupMenu {
  public:
    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    HMENU Handle() const { return menu_; }
    HACCEL Accelerators() const { return accelerators_; }

    // The enabled row a command id stands for; null for any other id.
    static const MenuItem* EnabledItem(WORD id);
    // Shows the menu at a screen point for `owner` until a choice or a dismissal; the id
    // chosen, 0 for none.
    WORD Track(HWND owner, POINT at) const;

  private:
    HMENU menu_;
    HACCEL accelerators_;
};

}  // namespace bw
