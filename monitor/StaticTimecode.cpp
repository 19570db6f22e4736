/*
 * Paints a text control wholly in WM_PAINT from fields the owner sets; the font is made anew on
 * each paint, so a changed size or face shows at the next one.
 */
#include "monitor/StaticTimecode.h"

#include "app/ColorScheme.h"

BEGIN_MESSAGE_MAP(CStaticTimecode, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CStaticTimecode::CStaticTimecode()
    : m_BackgroundBrush(SFONDO_WINDOW), m_EditBrush(COLOR_BK_TEXT_EDIT), m_ColorHi(TOOLBAR_BK_HI),
      m_ColorLow(TOOLBAR_BK_LOW), m_TextColor(COLOR_FG_TEXT)
{
}

CStaticTimecode::~CStaticTimecode()
{
    if (m_hWnd)
        UnsubclassWindow();
}

void CStaticTimecode::OnPaint()
{
    // Made even in mode 3: its constructor validates the update region, without which Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_PaintMode == 3)
        return;
    RECT client;
    GetClientRect(&client);
    dc.SetMapMode(MM_TEXT);
    LOGFONT lf{};
    lf.lfHeight = m_FontHeight;
    lf.lfWidth = m_FontWidth;
    lf.lfWeight = m_FontWeight;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    lf.lfOutPrecision = 4;   // OUT_TT_PRECIS
    strncpy(lf.lfFaceName, m_FontFace, sizeof lf.lfFaceName - 1);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(COLOR_BK_TEXT);
    dc.SetTextColor(m_TextColor);
    dc.FillSolidRect(&client, COLOR_BK_TEXT);
    dc.DrawText(m_Text, &client, m_TextFormat);
    dc.SelectObject(old);
}

// OnPaint fills the client area itself, so erasing first would only flicker.
BOOL CStaticTimecode::OnEraseBkgnd(CDC*) { return TRUE; }

