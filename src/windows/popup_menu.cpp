/*
 * Builds the menu and its accelerator table in one pass over kMenu, so that a click and a key
 * press give the same command id for a row. Track returns the chosen id without running anything.
 * EnabledItem turns an id back into its row, or into null when there is nothing to run.
 */
#include "windows/popup_menu.h"

#include <string>
#include <vector>

#include "windows/text.h"

namespace bw {

namespace {

// A row's command id: its place in the table, from 1 (0 is "nothing chosen").
WORD idOf(std::size_t row) {
    return static_cast<WORD>(row + 1);
}

// A new MenuKey needs a case both here and in keyNameOf, or its accelerator would have key code 0
// or its caption would show no key.
WORD virtualKeyOf(MenuKey key) {
    switch (key) {
        case MenuKey::F1: return VK_F1;
        case MenuKey::F2: return VK_F2;
        case MenuKey::F3: return VK_F3;
        case MenuKey::F4: return VK_F4;
        case MenuKey::Escape: return VK_ESCAPE;
        case MenuKey::None: break;
    }
    return 0;
}

const char* keyNameOf(MenuKey key) {
    switch (key) {
        case MenuKey::F1: return "F1";
        case MenuKey::F2: return "F2";
        case MenuKey::F3: return "F3";
        case MenuKey::F4: return "F4";
        case MenuKey::Escape: return "Esc";
        case MenuKey::None: break;
    }
    return nullptr;
}

}  // namespace

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {
    std::vector<ACCEL> keys;
    for (std::size_t row = 0; row < kMenu.size(); ++row) {
        const MenuItem& item = kMenu[row];
        // A row without a caption is a separator. It still uses up its place, so the ids of later
        // rows keep matching their index in kMenu.
        if (!item.caption) {
            AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::string caption = item.caption;
        // The tab moves the key's name into the menu's right-hand column. It is only text; the
        // accelerator table makes the key work.
        if (const char* key = keyNameOf(item.shortcut)) caption = caption + "\t" + key;
        AppendMenuW(menu_, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), idOf(row),
                    Widen(caption).c_str());
        // A disabled row's key is an ordinary key for the window.
        if (item.enabled && item.shortcut != MenuKey::None)
            keys.push_back({FVIRTKEY, virtualKeyOf(item.shortcut), idOf(row)});
    }
    // FALSE means that the row is given by command id, not by position.
    SetMenuDefaultItem(menu_, idOf(kDefaultMenuItem), FALSE);
    accelerators_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

PopupMenu::~PopupMenu() {
    DestroyAcceleratorTable(accelerators_);
    DestroyMenu(menu_);
}

const MenuItem* PopupMenu::EnabledItem(WORD id) {
    if (id == 0 || id > kMenu.size()) return nullptr;
    const MenuItem& item = kMenu[id - 1];
    return item.enabled && item.command ? &item : nullptr;
}

WORD PopupMenu::Track(HWND owner, POINT at) const {
    // Without the owner in front, the menu would not close on a click elsewhere.
    SetForegroundWindow(owner);
    // TPM_RETURNCMD makes the call return the id instead of sending the owner a WM_COMMAND, so the
    // caller has to act on it.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x,
                       at.y, 0, owner, nullptr));
    // An empty message makes the owner return to its message queue, without which the next menu
    // might close as soon as it opens.
    PostMessageW(owner, WM_NULL, 0, 0);
    return static_cast<WORD>(chosen);
}

}  // namespace bw
