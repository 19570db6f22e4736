/*
 * Puts a black child window where a dialog template has its marker and paints a text from the
 * string table on it. Once an output device has put its own window inside, painting draws nothing
 * and the pixels stay the device's.
 */
#include "monitor/PreviewPicture.h"

#include "app/ColorScheme.h"

BEGIN_MESSAGE_MAP(CPreviewPicture, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPreviewPicture::~CPreviewPicture()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CPreviewPicture::CreateOver(CWnd* parent, UINT markerId)
{
    RECT r{0, 0, 100, 100};
    if (CWnd* marker = parent->GetDlgItem(markerId)) {
        marker->GetWindowRect(&r);
        parent->ScreenToClient(&r);
    }
    // The offset keeps this window's id apart from the marker's, which stays in the parent.
    return Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, parent, markerId + 0x4000);
}

bool CPreviewPicture::HasDeviceWindow() const
{
    return m_hWnd && ::GetWindow(m_hWnd, GW_CHILD) != nullptr;
}

BOOL CPreviewPicture::OnEraseBkgnd(CDC*) { return TRUE; }

void CPreviewPicture::OnPaint()
{
    // Built before the early return because it validates the update region; otherwise WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    if (HasDeviceWindow())
        return;
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(0, 0, 0));
    CString text;
    text.LoadString(m_MessageId);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(COLOR_FG_TEXT);
    CFont font;
    font.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* old = dc.SelectObject(&font);
    RECT band = client;
    band.left += 8;
    band.right -= 8;
    dc.DrawText(text, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.SelectObject(old);
}
