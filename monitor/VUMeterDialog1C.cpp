/*
 * Shows the strip of one audio track and holds the drawing helpers for level meters. SetLevel and
 * SetFader can be called from another thread: both store atomics, then a changed level invalidates
 * the meter, while a fader value waits for ApplyPendingFader on the UI thread. OnPaint draws the
 * stored level and text into the rectangles that LayoutControls worked out. When the user drags
 * the fader, OnFaderMoved records the track id and posts a volume command to the parent window.
 */
#include "monitor/VUMeterDialog1C.h"

#include "app/ColorScheme.h"
#include "app/MemDC.h"
#include "res/CommandIds.h"
#include "res/MonitorIds.h"

#include <cmath>
#include <cstdio>

// The id, not the index, of the track whose fader the user moved last; 0 until a fader has been
// moved.
std::atomic<int64_t> g_LastFaderTrackId{0};


// The lit picture is the left half of the bitmap, and the share cut from its bottom equals the
// share filled on screen, so the picture is not squeezed as the level falls. At level 50, a meter
// 166 high and a bitmap 200 high give a bar of 83 rows taken from source rows 100 to 199.
void DrawMeterBar(CDC* dc, CDC* bitmapDc, int bitmapWidth, int bitmapHeight, const RECT& meter, int x, int width,
                  float level)
{
    const int half = bitmapWidth / 2;
    const float h = float(meter.bottom - meter.top) * level / 100.0f;
    const int barHeight = int(h);
    const int sourceHeight = int(float(bitmapHeight) * level / 100.0f);
    if (barHeight <= 0 || sourceHeight <= 0)
        return;
    dc->StretchBlt(x, meter.bottom - barHeight, width, barHeight, bitmapDc, 0, bitmapHeight - sourceHeight, half,
                   sourceHeight, SRCCOPY);
}

void DrawMeterScale(CDC* dc, const RECT& meter, COLORREF color)
{
    const int h = meter.bottom - meter.top;
    float step = 6;
    if (h > 200)
        step = 5;
    if (h > 300)
        step = 4;
    if (h > 400)
        step = 3;
    // The scale spans 60 units over the height. A meter 250 high uses step 5 and int(5 * 4.17) =
    // 20 pixels, which puts the label -4 at 20 and -9 at 40 below the top.
    const float q = float(h) / 60.0f;
    const int pixelStep = int(step * q);
    dc->MoveTo(meter.left - 1, meter.top);
    dc->LineTo(meter.left - 1, meter.bottom + meter.top);
    dc->MoveTo(meter.left - 2, meter.top);
    dc->LineTo(meter.left - 2, meter.bottom + meter.top);
    dc->SetTextColor(color);
    float u = 0;
    int y = meter.top;
    // On a very low meter, 9 pixels for example, the step is cut to 0 and all labels would land on
    // one row.
    if (pixelStep <= 0)
        return;
    while (u < 60) {
        if (int(u) != 0) {
            char label[16];
            snprintf(label, sizeof label, "%d", 1 - int(u));
            RECT r{meter.right - 20, y, meter.right - 1, y + 10};
            dc->DrawText(label, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        }
        u += step;
        y += pixelStep;
    }
}

void InvalidateMeter(CWnd* strip)
{
    if (!strip->m_hWnd)
        return;
    RECT r;
    strip->GetClientRect(&r);
    r.top = kMeterTop;
    strip->InvalidateRect(&r, TRUE);
}

BEGIN_MESSAGE_MAP(VUMeterDialog1C, CChildDialog)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_MESSAGE(WM_BITMAPSLIDER_MOVING, OnFaderMoved)
END_MESSAGE_MAP()

VUMeterDialog1C::VUMeterDialog1C(CWnd* parent) : CChildDialog(IDD_VUMETER_1C, parent) {}

// The controls are detached from their members before the dialog's windows go, so the members' own
// destructors find no handle left.
VUMeterDialog1C::~VUMeterDialog1C()
{
    if (m_Fader.m_hWnd)
        m_Fader.UnsubclassWindow();
    if (m_Title.m_hWnd)
        m_Title.UnsubclassWindow();
    DestroyChild();
}

BOOL VUMeterDialog1C::OnInitDialog()
{
    CChildDialog::OnInitDialog();
    m_UiThread = std::this_thread::get_id();
    m_Title.SubclassDlgItem(IDC_STRIP_TITLE, this);
    if (!m_TitleText.IsEmpty())
        m_Title.SetWindowText(m_TitleText);
    m_Fader.SubclassDlgItem(IDC_FADER_RIGHT, this);
    // The control is attached even when it stays hidden, because UpdateFaderText reads its
    // position.
    if (m_NoFader) {
        m_Fader.ShowWindow(SW_HIDE);
    } else {
        m_Fader.SetBitmapChannel(IDB_VU_FADER_CHANNEL, IDB_VU_FADER_CHANNEL);
        m_Fader.SetBitmapThumb(IDB_VU_FADER_THUMB, IDB_VU_FADER_THUMB_ACTIVE);
        m_Fader.DrawFocusRect(FALSE);
        m_Fader.SetVertical(TRUE);
        m_Fader.SetMargin(1);
        m_Fader.SetRange(0, 100);
        m_Fader.SetPos(int(m_FaderValue.load()));
    }
    LayoutControls();
    UpdateFaderText();
    m_LevelBitmap.LoadMappedBitmap(IDB_VU_LEVEL);
    return TRUE;
}

// The display thread only stores the value: the fader, a window of the UI
// thread, takes it when the view's timer calls ApplyPendingFader.
void VUMeterDialog1C::SetFader(float value)
{
    // The value is stored before the flag is raised, so the call that clears the flag reads this
    // value or a newer one.
    m_FaderValue = value;
    if (std::this_thread::get_id() != m_UiThread) {
        m_FaderPending = 1;
        return;
    }
    if (m_Fader.m_hWnd) {
        m_Fader.SetPos(int(value));
        UpdateFaderText();
    }
}

bool VUMeterDialog1C::ApplyPendingFader()
{
    // The exchange reads and clears the flag in one step. A value stored later raises it again and
    // is taken by the next call.
    if (!m_FaderPending.exchange(0))
        return false;
    if (m_Fader.m_hWnd) {
        m_Fader.SetPos(int(m_FaderValue.load()));
        UpdateFaderText();
    }
    return true;
}

// Without a fader window *out stays as the caller set it, which lets ReadFaderValues put the
// stored value there beforehand.
void VUMeterDialog1C::GetFader(float* out)
{
    if (m_Fader.m_hWnd)
        *out = float(m_Fader.GetPos());
}

void VUMeterDialog1C::SetLevel(float value)
{
    m_Level = value;
    // m_LastLevel starts at -1, so the first level from 0 up repaints; after that an unchanged
    // level costs no paint.
    if (value != m_LastLevel.load()) {
        m_LastLevel = value;
        InvalidateMeter(this);
    }
}

void VUMeterDialog1C::UpdateFaderText()
{
    if (!m_hWnd || !m_Title.m_hWnd)
        return;
    // Position 20 shows as 000, position 0 as 020 and position 25 as -05. The bottom of the range,
    // position 100, shows as dashes.
    const int v = int((100 - m_Fader.GetPos()) - 80);
    CString text;
    if (v == -80)
        text = "---";
    else
        text.Format("%03d", v);
    if (text != m_FaderText) {
        m_FaderText = text;
        InvalidateRect(&m_TextRect, FALSE);
    }
}

void VUMeterDialog1C::OnSize(UINT type, int cx, int cy)
{
    CChildDialog::OnSize(type, cx, cy);
    LayoutControls();
}

void VUMeterDialog1C::LayoutControls()
{
    if (!m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    int meterRight = w;
    if (!m_NoFader && m_Fader.m_hWnd) {
        RECT f;
        m_Fader.GetClientRect(&f);
        const int fw = 16;
        // In a strip 72 wide the fader covers 54 to 70, and the meter ends at 54.
        m_Fader.MoveWindow(w - fw - 2, kMeterTop, 16, h - kMeterTop, TRUE);
        meterRight = w - fw - 2;
    }
    if (m_Title.m_hWnd)
        m_Title.MoveWindow(0, 0, w, 19, TRUE);
    m_MeterRect = RECT{0, kMeterTop, meterRight, h};
    m_TextRect = RECT{0, 19, w, 35};
}

void VUMeterDialog1C::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    RECT band = client;
    band.bottom = kMeterTop;
    dc.FillSolidRect(&band, SFONDO_WINDOW);
    if (!m_NoFader && m_Fader.m_hWnd)
        m_Fader.UpdateWindow();
    if (m_MeterRect.right > m_MeterRect.left && m_MeterRect.bottom > m_MeterRect.top && m_LevelBitmap.m_hObject) {
        CMemDC memory(&dc, &m_MeterRect);
        CPen pen(PS_SOLID, 1, SFONDO_WINDOW);
        CPen* oldPen = memory.SelectObject(&pen);
        CFont font;
        font.CreateFont(10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
        CFont* oldFont = memory.SelectObject(&font);
        memory.SetBkMode(TRANSPARENT);
        CDC bitmapDc;
        bitmapDc.CreateCompatibleDC(&dc);
        CBitmap* oldBitmap = bitmapDc.SelectObject(&m_LevelBitmap);
        BITMAP bm{};
        m_LevelBitmap.GetBitmap(&bm);
        const RECT& m = m_MeterRect;
        memory.StretchBlt(m.left, m.top, m.right - m.left, m.bottom - m.top, &bitmapDc, bm.bmWidth / 2, 0,
                          bm.bmWidth / 2, bm.bmHeight, SRCCOPY);
        DrawMeterBar(&memory, &bitmapDc, bm.bmWidth, bm.bmHeight, m, m.left, m.right - m.left, m_Level.load());
        DrawMeterScale(&memory, m, COLOR_VUMETER_TEXT);
        // A bitmap can be selected into only one device context at a time, and the pen and font
        // die with this scope, so the old objects go back first.
        bitmapDc.SelectObject(oldBitmap);
        memory.SelectObject(oldFont);
        memory.SelectObject(oldPen);
    }
    CFont textFont;
    textFont.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    CFont* old = dc.SelectObject(&textFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(COLOR_FG_TEXT);
    dc.DrawText(m_FaderText, &m_TextRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    CPen line(PS_SOLID, 1, COLOR_FG_TEXT);
    CPen* oldPen = dc.SelectObject(&line);
    dc.MoveTo(m_TextRect.left, m_TextRect.bottom - 1);
    dc.LineTo(m_TextRect.right, m_TextRect.bottom - 1);
    dc.SelectObject(oldPen);
    dc.SelectObject(old);
}

LRESULT VUMeterDialog1C::OnFaderMoved(WPARAM id, LPARAM)
{
    if (id != IDC_FADER_RIGHT)
        return 0;
    UpdateFaderText();
    // The id is set before the command is posted, because the view looks up the moved track while
    // handling it.
    g_LastFaderTrackId = m_TrackId;
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, ID_TIMELINE2_CHANGE_VOLUME, 0);
    return 0;
}
