/*
 * Shows a modeless warning whose text is passed on in two steps. The text is first stored under a
 * lock, then copied to m_Message and the control; a caller on another thread than the window's
 * posts that second step. Showing the box creates the window if needed and takes the stored text
 * again, so a text set before the window existed still appears.
 */
#include "app/WarningDialog.h"

#include "platform/ui/DataExchange.h"

#include <cstring>

BEGIN_MESSAGE_MAP(WarningDialog, CCustomDialog)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The kernel names its warning by the English text.
constexpr const char* kFrameLostText = "Play Stopped on Frame Lost.";

CString LocalizedText(const char* text)
{
    // Only the known prefix is translated and the rest is kept: "Play Stopped on Frame Lost. 12"
    // becomes the local text followed by " 12". If the string cannot be loaded, the English text
    // stays.
    CString result = text ? text : "";
    const size_t length = std::strlen(kFrameLostText);
    if (text && std::strncmp(text, kFrameLostText, length) == 0) {
        CString local;
        if (local.LoadString(IDS_FRAME_LOST))
            result = local + (text + length);
    }
    return result;
}

bool OnUiThread(HWND h) { return !h || ::IsWindowThread(h); }

}  // namespace

WarningDialog::WarningDialog(CWnd* owner) : CCustomDialog(IDD_WARNING_DIALOG, owner), m_pOwner(owner) {}

void WarningDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WARNING_TEXT, m_Message);
}

BOOL WarningDialog::CreateHidden(CWnd* owner)
{
    m_pOwner = owner;
    if (!m_Created && Create(IDD_WARNING_DIALOG, owner))
        m_Created = 1;
    if (m_Created)
        ShowWindow(SW_HIDE);
    m_Shown = 0;
    return m_Created;
}

CString WarningDialog::GetMessageText() const
{
    std::lock_guard<std::mutex> guard(m_TextLock);
    return m_PendingText;
}

void WarningDialog::TakePendingText()
{
    {
        // The lock covers only the copy, so the control is updated without holding it.
        std::lock_guard<std::mutex> guard(m_TextLock);
        m_Message = m_PendingText;
    }
    if (m_Created)
        UpdateData(FALSE);
}

void WarningDialog::SetMessageText(const char* text)
{
    {
        std::lock_guard<std::mutex> guard(m_TextLock);
        m_PendingText = LocalizedText(text);
    }
    // The handle is captured so that the queued step can test it and do nothing if the window has
    // gone meanwhile.
    const HWND h = m_hWnd;
    if (OnUiThread(h))
        TakePendingText();
    else
        ::PostToWindowThread(h, [this, h] {
            if (::IsWindow(h))
                TakePendingText();
            return LRESULT(0);
        });
}

BOOL WarningDialog::ShowIn(CWnd* parent)
{
    const HWND h = m_hWnd;
    const HWND parentWnd = parent ? parent->m_hWnd : nullptr;
    if (OnUiThread(h))
        return ShowNow(parentWnd);
    // Queued, never waited for: the UI thread may be waiting on the kernel.
    ::PostToWindowThread(h, [this, h, parentWnd] {
        if (::IsWindow(h))
            ShowNow(parentWnd);
        return LRESULT(0);
    });
    return TRUE;
}

BOOL WarningDialog::ShowNow(HWND parent)
{
    if (!m_Created && Create(IDD_WARNING_DIALOG, m_pOwner))
        m_Created = 1;
    if (!m_Created)
        return FALSE;
    TakePendingText();
    ::SetParent(m_hWnd, parent && ::IsWindow(parent) ? parent : nullptr);
    ShowWindow(SW_SHOWNOACTIVATE);
    m_Shown = 1;
    return TRUE;
}

void WarningDialog::Hide()
{
    m_Shown = 0;
    if (m_Created)
        ShowWindow(SW_HIDE);
}

// OK, Cancel, Escape and the close box only hide the box; it stays for the next warning.
void WarningDialog::OnOK() { Hide(); }
void WarningDialog::OnCancel() { Hide(); }
void WarningDialog::OnClose() { Hide(); }

void WarningDialog::OnDestroy()
{
    // Clearing the flag lets the next show create the window again.
    m_Created = 0;
    m_Shown = 0;
    CDialog::OnDestroy();
}
