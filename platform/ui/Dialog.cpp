/*
 * Turns dialog templates into windows and runs them modeless or modal. Both ways go through
 * CreateFromTemplate, which scales dialog units to pixels by the template's font, makes the window
 * and its controls, and only then sends WM_INITDIALOG. DoModal adds the disabled owner and the
 * loop around that. EndDialog records a result and hides the window, leaving its destruction to
 * DoModal or, when modeless, to the dialog's user. The font and unit caches are shared by the
 * process, each behind its own lock.
 */
#include "platform/ui/Dialog.h"
#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/WndBridge.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowSystem.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

HFONT UiTemplateFont(const UiDialogRes* res)
{
    // Allocated and never freed, so the cached fonts stay usable while other static objects are
    // destroyed at exit.
    static auto& fonts = *new std::map<std::pair<std::string, int>, HFONT>;
    static std::mutex lock;
    const std::string face = res && res->fontFace ? res->fontFace : "MS Shell Dlg";
    const int size = res && res->fontSize ? res->fontSize : 8;
    std::lock_guard<std::mutex> guard(lock);
    // The lookup inserts a null entry for a new face and size, so null below means the font is
    // still to be made.
    HFONT& f = fonts[{face, size}];
    if (!f) {
        LOGFONT lf{};
        // A negative height asks for character height instead of cell height. 8 points at 96 dpi
        // give 10.67, rounded to -11.
        lf.lfHeight = -MulDiv(size, 96, 72);
        lf.lfWeight = FW_NORMAL;
        strncpy(lf.lfFaceName, face.c_str(), sizeof(lf.lfFaceName) - 1);
        f = CreateFontIndirect(&lf);
        f->stock = true;   // shared by every dialog of that font
    }
    return f;
}

SIZE UiDialogBaseUnits(const UiDialogRes* res)
{
    // The width is the mean advance of the 52 Latin letters, rounded; the
    // height is the font's line height.
    if (!QGuiApplication::instance())
        return SIZE{6, 13};
    static auto& units = *new std::map<HFONT, SIZE>;
    static std::mutex lock;
    HFONT font = UiTemplateFont(res);
    {
        // The lock is not held while measuring. Two threads may both measure a new font, and the
        // later one stores its result over the other's.
        std::lock_guard<std::mutex> guard(lock);
        auto it = units.find(font);
        if (it != units.end())
            return it->second;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(font);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int width = dc.GetTextExtent(letters, 52).cx;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // width / 26 is twice the mean of the 52 letters, so adding 1 and halving rounds it. A width
    // of 312 gives 12, then 13 / 2 = 6. The floor of 1 keeps units from scaling to nothing.
    const SIZE base{std::max(1, (width / 26 + 1) / 2), std::max(1, (int)tm.tmHeight)};
    std::lock_guard<std::mutex> guard(lock);
    units[font] = base;
    return base;
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// With a base of 6 by 13, 50 by 14 units become 75 by 23 pixels.
int UiDialogUnitsToPixelsX(int du, const UiDialogRes* res) { return MulDiv(du, UiDialogBaseUnits(res).cx, 4); }
int UiDialogUnitsToPixelsY(int du, const UiDialogRes* res) { return MulDiv(du, UiDialogBaseUnits(res).cy, 8); }

void UiCreateTemplateControls(HWND parent, const UiDialogRes* res)
{
    if (!res)
        return;
    HFONT font = UiTemplateFont(res);
    for (int i = 0; i < res->itemCount; ++i) {
        const UiDialogItemRes& it = res->items[i];
        const int x = UiDialogUnitsToPixelsX(it.x, res), y = UiDialogUnitsToPixelsY(it.y, res);
        const int cx = UiDialogUnitsToPixelsX(it.cx, res), cy = UiDialogUnitsToPixelsY(it.cy, res);
        // For a child window the menu argument carries the control's id. A control that cannot be
        // made is passed over and the rest are still built.
        HWND h = ::CreateWindowExA(it.exStyle, it.className, it.text, (it.style | WS_CHILD), x, y, cx, cy, parent,
                                   reinterpret_cast<HMENU>((intptr_t)it.id), nullptr, nullptr);
        if (h)
            ::SendMessageA(h, WM_SETFONT, (WPARAM)font, FALSE);
    }
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_lpszTemplateName(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(UINT templateId, CWnd* parent, bool visible)
{
    const UiDialogRes* res = UiFindDialogResource((int)templateId);
    if (!res)
        return FALSE;
    m_lpszTemplateName = templateId;
    // Kept hidden until OnInitDialog has filled the controls; the template's own WS_VISIBLE is
    // looked at again further down.
    DWORD style = res->style & ~WS_VISIBLE;
    const bool child = (style & WS_CHILD) != 0;
    if (!child)
        style |= WS_POPUP;
    HWND owner = parent ? parent->m_hWnd : nullptr;
    if (child && !owner)
        style = (style & ~WS_CHILD) | WS_POPUP;   // a child template without a parent stands alone
    const int cx = UiDialogUnitsToPixelsX(res->cx, res), cy = UiDialogUnitsToPixelsY(res->cy, res);
    int x = UiDialogUnitsToPixelsX(res->x, res), y = UiDialogUnitsToPixelsY(res->y, res);
    // A popup's template position counts from its owner's corner, but windows without a parent are
    // placed in screen coordinates. A child's position is already relative to its parent.
    if (!(style & WS_CHILD) && owner) {
        RECT r;
        ::GetWindowRect(owner, &r);
        x += r.left;
        y += r.top;
    }
    // Names this object as the one the new window belongs to, so that m_hWnd is set during
    // creation. The check after the call fails if that did not happen.
    UiSetCreatingWnd(this);
    HWND h = ::CreateWindowExA(res->exStyle, "#32770", res->caption, style, x, y, cx, cy, owner,
                               (style & WS_CHILD) ? nullptr : nullptr, nullptr, nullptr);
    UiTakeCreatingWnd();
    if (!h || m_hWnd != h)
        return FALSE;
    ::SendMessageA(h, WM_SETFONT, (WPARAM)UiTemplateFont(res), FALSE);
    UiCreateTemplateControls(h, res);
    if ((res->style & DS_CENTER) && !(style & WS_CHILD))
        CenterWindow();
    // The controls must exist by now, since OnInitDialog moves data into them. Its TRUE asks for
    // the focus to be set here; FALSE means it has placed the focus itself.
    const BOOL focusDefault = (BOOL)::SendMessageA(h, WM_INITDIALOG, 0, 0);
    // OnInitDialog may have destroyed the window.
    if (!::IsWindow(h))
        return FALSE;
    if (visible || (res->style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    if (focusDefault && IsWindowVisible()) {
        if (HWND first = ::GetNextDlgTabItem(h, nullptr, FALSE))
            ::SetFocus(first);
    }
    return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_modal = false;
    if (parent)
        m_pParentWnd = parent;
    return CreateFromTemplate(templateId, m_pParentWnd, false);
}

BOOL CDialog::Create(const char* name, CWnd* parent)
{
    // Only a number packed into the pointer is accepted; a real string name gives FALSE.
    return IS_INTRESOURCE(name) ? Create((UINT)(uintptr_t)name, parent) : FALSE;
}

INT_PTR CDialog::DoModal()
{
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND owner = parent ? GetAncestorTopLevel(parent->m_hWnd) : nullptr;
    // An owner that was already disabled, say by an outer modal dialog, must stay so afterwards.
    const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);
    m_modal = true;
    m_nModalResult = -1;
    INT_PTR result = -1;
    if (CreateFromTemplate(m_lpszTemplateName, owner ? CWnd::FromHandle(owner) : nullptr, true)) {
        if (m_nModalResult == -1 || m_inModalLoop)
            result = RunModalLoop();
        else
            result = m_nModalResult;   // ended inside OnInitDialog
    }
    // The owner is enabled before the dialog is destroyed, because a disabled window cannot take
    // over the activation. This also runs when creation failed.
    if (ownerWasEnabled && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
    if (m_hWnd)
        DestroyWindow();
    m_modal = false;
    return result;
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    if (m_modal) {
        EndModalLoop(result);
        if (m_hWnd)
            ShowWindow(SW_HIDE);
    } else if (m_hWnd) {
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When the data exchange fails the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    // Sent as a command so that a derived class's IDCANCEL handling runs. A class with its own
    // WM_CLOSE entry gets the message through CWnd instead.
    if (message == WM_CLOSE && !FindEntry(GetMessageMap(), WM_CLOSE, 0, 0)) {
        // Closing a dialog is its Cancel.
        ::SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_SYSCHAR && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Handler queries stop here, as do ids outside 0x8000 to 0xEFFF. IDOK and IDCANCEL are thus
    // kept from closing a parent dialog.
    if (pHandlerInfo || nID < 0x8000 || nID >= 0xF000)
        return FALSE;
    if ((UINT)nCode == CN_UPDATE_COMMAND_UI || HIWORD(nCode) != 0)
        return FALSE;
    // Commands of window-less items and panels go up the window tree.
    if (CWnd* parent = GetParent()) {
        // Counts as handled whatever the parent does with it, so the application is asked only
        // when there is no parent.
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(nID, LOWORD(nCode)), 0);
        return TRUE;
    }
    if (CWinApp* app = AfxGetApp())
        return app->OnCmdMsg(nID, nCode, pExtra, nullptr);
    return FALSE;
}

void CDialog::NextDlgCtrl() const
{
    if (HWND n = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE))
        ::SetFocus(n);
}

void CDialog::PrevDlgCtrl() const
{
    if (HWND n = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE))
        ::SetFocus(n);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control)
        control->SetFocus();
}

void CDialog::SetDefID(UINT id) { m_defId = id; }
DWORD CDialog::GetDefID() const { return m_defId; }

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()
