/*
 * Paints a push button in one of two ways. Outside picture mode OnPaint draws everything itself
 * from m_Pressed, m_Lit and m_Enabled, and the button handlers change m_Pressed and repaint at
 * once. After LoadBitmapStrip succeeds, OnPaint leaves the work to the default painting, which
 * comes back to DrawItem, and CurrentImage picks the part of the strip to copy. The hot image
 * depends on m_Hover, set by the hover message and cleared by the leave message that OnMouseMove
 * asks for.
 */
#include "app/GradientButton.h"

#include "app/SkinPaint.h"

BEGIN_MESSAGE_MAP(GradientButton, CToolTipButton)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

namespace {

// Starts from the stock GUI font, so face and character set follow it; a height of 0 keeps the
// stock height as well.
void MakeGuiFont(CFont& font, int weight, BOOL underline, int height)
{
    LOGFONT lf{};
    CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT))->GetLogFont(&lf);
    lf.lfWeight = weight;
    lf.lfUnderline = (BYTE)underline;
    if (height)
        lf.lfHeight = height;
    font.CreateFontIndirect(&lf);
}

}  // namespace

GradientButton::GradientButton()
{
    MakeGuiFont(m_Font1, FW_MEDIUM, FALSE, 0);
    MakeGuiFont(m_Font2, FW_NORMAL, FALSE, 0);
    MakeGuiFont(m_Font3, FW_NORMAL, TRUE, 0);
    MakeGuiFont(m_TextFont, FW_MEDIUM, FALSE, 16);
}

void GradientButton::AttachPicture(CWnd* parent, UINT control, UINT bitmapId, UINT tipId)
{
    // The control must be attached first, since loading the strip resizes and restyles its window.
    SubclassDlgItem(control, parent);
    LoadBitmapStrip(bitmapId);
    CString tip;
    tip.LoadString(tipId);
    SetToolTipText(tip, TRUE);
}

BOOL GradientButton::LoadBitmapStrip(UINT bitmapId)
{
    // The CBitmap can own only one bitmap, so an earlier strip is deleted before the next is
    // loaded.
    if (m_Strip.m_hObject)
        m_Strip.DeleteObject();
    if (!m_Strip.LoadMappedBitmap(bitmapId))
        return FALSE;
    BITMAP bm{};
    m_Strip.GetBitmap(&bm);
    // A strip 103 pixels wide gives images of 25; the last 3 columns are left over.
    m_ImageWidth = bm.bmWidth / 4;   // columns past four whole images are never shown
    m_ImageHeight = bm.bmHeight;
    SetWindowPos(nullptr, 0, 0, m_ImageWidth, m_ImageHeight, SWP_NOMOVE | SWP_NOZORDER);
    ModifyStyle(0, BS_OWNERDRAW);
    m_BitmapMode = 1;
    return TRUE;
}

void GradientButton::SetPressed(BOOL pressed)
{
    m_Pressed = pressed ? 1 : 0;
    Invalidate();
    UpdateWindow();
}

void GradientButton::SetEnabled(BOOL enabled)
{
    EnableWindow(enabled);
    if (!m_BitmapMode) {
        m_Enabled = enabled ? 1 : 0;
        Invalidate();
        UpdateWindow();
    }
}

BOOL GradientButton::PreTranslateMessage(MSG* pMsg)
{
    if (!m_ToolTip.m_hWnd) {
        m_ToolTip.Create(this);
        m_ToolTip.Activate(TRUE);
    }
    m_ToolTip.RelayEvent(pMsg);
    return CToolTipButton::PreTranslateMessage(pMsg);
}

// The order is the precedence: the disabled image wins over pressed, and pressed over hot. In
// picture mode the mouse handlers leave m_Pressed alone, so SetPressed can hold the button down
// after the mouse is released.
int GradientButton::CurrentImage(UINT itemState) const
{
    if (!IsWindowVisible() || m_DisabledImage)
        return 3;
    if ((itemState & (ODS_SELECTED | ODS_CHECKED)) || m_Pressed)
        return 1;
    if (m_Hover)
        return 2;
    return 0;
}

void GradientButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!m_BitmapMode || !m_Strip.m_hObject)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(&m_Strip);
    // With images 25 wide, the hot image (2) is copied from column 50 of the strip.
    dc->BitBlt(0, 0, m_ImageWidth, m_ImageHeight, &memory, CurrentImage(dis->itemState) * m_ImageWidth, 0, SRCCOPY);
    memory.SelectObject(old);
}

void GradientButton::OnPaint()
{
    if (m_BitmapMode) {
        Default();   // the owner-draw path
        return;
    }
    // Constructed even when m_NoPaint is set: it validates the window, and without that WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    if (m_NoPaint)
        return;
    RECT r;
    GetClientRect(&r);
    if (m_SolidMode) {
        FillGradient(&dc, r, m_SolidColor, m_SolidColor, true);
        return;
    }
    if (m_Pressed)
        FillGradient(&dc, r, RGB(210, 230, 240), RGB(120, 130, 150), true);
    else
        FillGradient(&dc, r, RGB(210, 210, 210), RGB(100, 110, 110), true);
    char text[101] = {};
    GetWindowText(text, sizeof text);
    dc.SetBkMode(TRANSPARENT);
    CFont* old = dc.SelectObject(&m_TextFont);
    r.left += 1;
    r.right += 1;
    r.top += 1;
    r.bottom += 1;
    if (!m_Enabled)
        dc.SetTextColor(RGB(100, 110, 110));
    else if (m_Pressed || m_Lit)
        dc.SetTextColor(RGB(255, 255, 255));
    else
        dc.SetTextColor(RGB(10, 10, 118));
    dc.DrawText(text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.SelectObject(old);
}

void GradientButton::OnLButtonDown(UINT flags, CPoint point)
{
    Default();
    if (!m_BitmapMode) {
        m_Pressed = 1;
        Invalidate();
        UpdateWindow();
    }
}

// The second press of a quick pair arrives as a double click, so without this it would not be
// drawn as pressed.
void GradientButton::OnLButtonDblClk(UINT flags, CPoint point)
{
    OnLButtonDown(flags, point);
}

void GradientButton::OnLButtonUp(UINT flags, CPoint point)
{
    // The default handling reports the click to the parent, so the parent's handler runs while
    // m_Pressed is still 1.
    Default();
    if (!m_BitmapMode) {
        m_Pressed = 0;
        Invalidate();
        UpdateWindow();
    }
}

void GradientButton::OnMouseMove(UINT flags, CPoint point)
{
    // A tracking request serves one stay of the mouse; m_Tracking stops each further move from
    // renewing it until OnMouseLeave. The hover time of 1 ms makes the hot image appear almost at
    // once.
    if (m_BitmapMode && !m_Tracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hWnd, 1};
        m_Tracking = ::TrackMouseEvent(&track) ? 1 : 0;
    }
    Default();
}

void GradientButton::OnMouseHover(UINT flags, CPoint point)
{
    if (m_BitmapMode) {
        m_Hover = 1;
        Invalidate();
    }
}

void GradientButton::OnMouseLeave()
{
    if (m_BitmapMode) {
        m_Tracking = 0;
        m_Hover = 0;
        Invalidate();
    }
}
