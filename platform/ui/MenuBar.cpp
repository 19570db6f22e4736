// The menu bar of a top-level window: its popups open from a click on their
// title or from the keyboard (Alt, F10, Alt+letter), and Left and Right move
// between neighbouring popups.

#include "platform/ui/Compositor.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopupMenuWindow.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/WinUser.h"

// Loops because a popup can end by asking for its neighbour: a nonzero step moves index and opens
// the next one, while step 0 ends the call. Commands are posted, not sent, so their handlers run
// after this function has returned.
void UiOpenMenuBarItem(HWND hwnd, int index, bool fromKeyboard)
{
    HMENU bar = GetMenu(hwnd);
    UiMenuHandle* m = UiLookupMenu(bar);
    // An empty bar must stop here, since count is the divisor below.
    if (!m || m->items.empty())
        return;
    const int count = (int)m->items.size();
    for (int tries = 0; tries < 64; ++tries) {
        // Wraps in both directions: with count 3, index -1 gives (-1 + 3) % 3 = 2 and index 3
        // gives 0.
        index = ((index % count) + count) % count;
        UiMenuItem* item = UiFindMenuItem(bar, (UINT)index, MF_BYPOSITION);
        if (!item)
            return;
        if (!item->popup) {
            if (item->id && !(item->flags & (MF_GRAYED | MF_DISABLED)))
                PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(item->id, 0), 0);
            return;
        }
        RECT wr, r{};
        GetWindowRect(hwnd, &wr);
        if (!UiMenuBarItemRect(hwnd, index, &r))
            return;
        // When the test hook answers, step stays 0 and the loop ends after that popup.
        int chosen = 0, step = 0;
        if (!UiTestHooks::AnswerPopupMenu(item->popup, &chosen))
            chosen = UiRunPopupMenu(item->popup, TPM_LEFTALIGN, wr.left + r.left, wr.top + r.bottom, hwnd,
                                    fromKeyboard, &step);
        if (step) {
            index += step;
            fromKeyboard = true;
            continue;
        }
        if (chosen)
            PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
        return;
    }
}

int UiMenuBarMnemonicItem(HWND hwnd, UINT ch)
{
    UiMenuHandle* m = UiLookupMenu(GetMenu(hwnd));
    if (!m)
        return -1;
    ch = (UINT)tolower((int)ch);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const std::string& t = m->items[i].text;
        for (size_t k = 0; k + 1 < t.size(); ++k) {
            if (t[k] != '&')
                continue;
            // A doubled ampersand is literal text, so both characters are skipped: in "A && &B"
            // the mnemonic is b.
            if (t[k + 1] == '&') {
                ++k;
                continue;
            }
            if ((UINT)tolower((unsigned char)t[k + 1]) == ch)
                return (int)i;
            // Only the first mnemonic of a title counts.
            break;
        }
    }
    return -1;
}
