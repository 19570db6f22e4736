#pragma once
// What the class procedures of the list, tree, combo, spin, progress and bar
// controls share: their per-window state, notifications to the parent, and
// the background the parent asks for. Internal to platform/ui.

#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"

#include <QImage>
#include <memory>
#include <string>

namespace uictl {

// The state of a control window, made on first use.
template <class T>
T* DataOf(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(h);
    if (!w)
        return nullptr;
    if (!w->control || !dynamic_cast<T*>(w->control.get()))
        w->control = std::make_unique<T>();
    return static_cast<T*>(w->control.get());
}

// WM_NOTIFY to the parent with the header filled in; answers the parent's result.
LRESULT Notify(HWND h, UINT code, NMHDR* header);
LRESULT Notify(HWND h, UINT code);
// WM_COMMAND (id, code) to the parent.
void Command(HWND h, UINT code);
// Fills the client area as the parent's WM_CTLCOLOR* answer says.
void FillBackground(HWND h, HDC hdc, UINT ctlColorMessage, COLORREF fallback);
HFONT FontOf(HWND h);
// Copies text into a caller's buffer of size bytes (NUL included); answers the length copied.
int CopyText(const std::string& text, char* buffer, int size);
// Draws a picture with its alpha onto a DC at a logical point.
void DrawImage(HDC hdc, int x, int y, const QImage& image, qreal opacity = 1.0);
// The layer delivers WM_LBUTTONDBLCLK only to some classes; these controls
// tell a second press at the same spot within the double-click time themselves.
bool IsSecondClick(HWND h, LPARAM l);
// WM_LBUTTONDOWN that is the second press of a double click becomes
// WM_LBUTTONDBLCLK; a double click the layer delivered itself ends the pair.
UINT ClickMessage(HWND h, UINT message, LPARAM l);
// Registers the window classes of these controls over the placeholders.
void RegisterClasses();

}  // namespace uictl
