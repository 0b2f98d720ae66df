// The right-click menu as built from the shared table: what the user sees and which keys act.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "windows/popup_menu.h"
#include "windows/text.h"

namespace bw {
namespace {

// The text is cut at 127 characters and its NUL. The zeroed buffer makes a failed call read as an
// empty caption.
std::wstring captionOf(HMENU menu, UINT position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return text;
}

TEST(PopupMenu, ShowsEveryRowOfTheTableInItsOrder) {
    const PopupMenu menu;
    // Fatal, since the loop below takes a row's index as its position in the menu.
    ASSERT_EQ(GetMenuItemCount(menu.Handle()), static_cast<int>(kMenu.size()));
    const struct {
        const wchar_t* caption;  // null: a separator
        bool greyed;
    } expected[] = {
        {L"About...\tF1", false},
        {nullptr, false},
        {L"View 'Readme.txt'\tF2", false},
        {L"View 'Whatsnew.txt'\tF3", true},
        {nullptr, false},
        {L"Open 'Manual.exe'\tF4", true},
        {nullptr, false},
        {L"Reset Hiscores", false},
        {nullptr, false},
        {L"E&xit\tEsc", false},
    };
    for (UINT i = 0; i < kMenu.size(); ++i) {
        const UINT state = GetMenuState(menu.Handle(), i, MF_BYPOSITION);
        // A separator has no caption or grey state to compare, so only its type is checked.
        if (!expected[i].caption) {
            EXPECT_TRUE(state & MF_SEPARATOR) << i;
            continue;
        }
        EXPECT_EQ(captionOf(menu.Handle(), i), expected[i].caption) << i;
        EXPECT_EQ((state & MF_GRAYED) != 0, expected[i].greyed) << i;
    }
    // TRUE asks for the item's position instead of its command id. A menu with no default item
    // would give -1, which cannot pass for 0u.
    EXPECT_EQ(GetMenuDefaultItem(menu.Handle(), TRUE, 0), 0u) << "About... is the bold item";
}

// Only the enabled rows' keys act; F3 and F4 stay ordinary keys.
TEST(PopupMenu, KeysOfTheEnabledRowsOnly) {
    const PopupMenu menu;
    std::vector<ACCEL> keys(16);
    // CopyAcceleratorTableW returns how many entries it copied, and the vector shrinks to that.
    // The room for 16 lets a fourth key show up in the count.
    keys.resize(CopyAcceleratorTableW(menu.Accelerators(), keys.data(), 16));
    ASSERT_EQ(keys.size(), 3u);
    const struct {
        WORD key;
        const char* row;
    } expected[] = {{VK_F1, "PM_1About"}, {VK_F2, "PM_3Readme"}, {VK_ESCAPE, "PM_10Exit"}};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, expected[i].key) << i;
        // Only the modifier bits are looked at; FVIRTKEY may be set, as the keys are compared with
        // VK_ codes.
        EXPECT_EQ(keys[i].fVirt & (FCONTROL | FALT | FSHIFT), 0) << "a plain key";
        // The key's command id is looked up as a menu choice would be, which ties each key to its
        // row.
        const MenuItem* item = PopupMenu::EnabledItem(keys[i].cmd);
        ASSERT_NE(item, nullptr) << i;
        EXPECT_STREQ(item->name, expected[i].row);
    }
}

TEST(PopupMenu, CommandIdsOfDisabledRowsSeparatorsAndNothingRunNothing) {
    // Ids count the rows from 1: 2 is a separator, 4 and 6 are the greyed Whatsnew and Manual
    // rows, and 11 is one past the tenth and last. 0 is below the first id.
    for (WORD id : {0, 2, 4, 6, 11, 999}) EXPECT_EQ(PopupMenu::EnabledItem(id), nullptr) << id;
    ASSERT_NE(PopupMenu::EnabledItem(8), nullptr);
    EXPECT_STREQ(PopupMenu::EnabledItem(8)->name, "PM_8Hiscore");
}

}  // namespace
}  // namespace bw
