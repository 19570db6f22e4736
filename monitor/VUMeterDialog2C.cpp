/*
 * Shows two channels side by side with a fader each, and can keep the two faders together.
 * SetFaders keeps its values in atomics, so they can be given before the window exists;
 * OnInitDialog then puts them into the sliders. SetLevels stores the levels and invalidates the
 * meter, and OnPaint draws both bars with the helpers shared with the one-channel strip. A drag
 * arrives in OnFaderMoved, which copies it to the linked fader, refreshes the texts and posts the
 * volume command to the parent.
 */
#include "monitor/VUMeterDialog2C.h"

#include "app/ColorScheme.h"
#include "app/MemDC.h"
#include "monitor/VUMeterDialog1C.h"
#include "res/CommandIds.h"
#include "res/MonitorIds.h"

#include <cstdio>


BEGIN_MESSAGE_MAP(VUMeterDialog2C, CChildDialog)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_STRIP_LINK, OnLink)
    ON_MESSAGE(WM_BITMAPSLIDER_MOVING, OnFaderMoved)
    ON_MESSAGE(WM_BITMAPSLIDER_MOVED, OnFaderReleased)
END_MESSAGE_MAP()

VUMeterDialog2C::VUMeterDialog2C(CWnd* parent) : CChildDialog(IDD_VUMETER_2C, parent) {}

// Controls that were never attached have no handle and are skipped. The others are detached before
// DestroyChild, so the members' destructors do not act on windows already gone.
VUMeterDialog2C::~VUMeterDialog2C()
{
    for (CWnd* w : {static_cast<CWnd*>(&m_FaderLeft), static_cast<CWnd*>(&m_FaderRight),
                    static_cast<CWnd*>(&m_LinkButton), static_cast<CWnd*>(&m_LeftText),
                    static_cast<CWnd*>(&m_RightText), static_cast<CWnd*>(&m_Title)})
        if (w->m_hWnd)
            w->UnsubclassWindow();
    DestroyChild();
}

BOOL VUMeterDialog2C::OnInitDialog()
{
    CChildDialog::OnInitDialog();
    m_Title.SubclassDlgItem(IDC_STRIP_TITLE, this);
    if (!m_TitleText.IsEmpty())
        m_Title.SetWindowText(m_TitleText);
    m_LeftText.SubclassDlgItem(IDC_STRIP_VALUE_LEFT, this);
    m_RightText.SubclassDlgItem(IDC_STRIP_VALUE_RIGHT, this);
    m_FaderLeft.SubclassDlgItem(IDC_FADER_LEFT, this);
    m_FaderRight.SubclassDlgItem(IDC_FADER_RIGHT, this);
    for (CBitmapSlider* f : {&m_FaderLeft, &m_FaderRight}) {
        f->SetBitmapChannel(IDB_VU_FADER_CHANNEL, IDB_VU_FADER_CHANNEL);
        f->SetVertical(TRUE);
        f->SetMargin(1);
        f->SetRange(0, 100);
    }
    m_FaderRight.SetPos(int(m_RightFader.load()));
    m_FaderLeft.SetPos(int(m_LeftFader.load()));
    m_LinkButton.SubclassDlgItem(IDC_STRIP_LINK, this);
    m_LinkButton.LoadBitmapStrip(IDB_VU_LINK);
    LayoutControls();
    // The texts are made from the slider positions, so this has to follow both SetPos calls.
    UpdateFaderTexts();
    // The button takes its first state from m_Link, which BuildStrips therefore sets before it
    // shows the strip.
    m_LinkButton.SetPressed(m_Link);
    m_LevelBitmap.LoadMappedBitmap(IDB_VU_LEVEL);
    return TRUE;
}

void VUMeterDialog2C::SetFaders(float left, float right)
{
    m_LeftFader = left;
    m_RightFader = right;
    if (m_FaderLeft.m_hWnd)
        m_FaderLeft.SetPos(int(left));
    if (m_FaderRight.m_hWnd)
        m_FaderRight.SetPos(int(right));
    UpdateFaderTexts();
}

// Before the sliders exist the stored values are handed back. Afterwards the slider positions
// count, since a drag does not change the stored values.
void VUMeterDialog2C::GetFaders(float* left, float* right)
{
    *left = m_FaderLeft.m_hWnd ? float(m_FaderLeft.GetPos()) : m_LeftFader.load();
    *right = m_FaderRight.m_hWnd ? float(m_FaderRight.GetPos()) : m_RightFader.load();
}

void VUMeterDialog2C::SetLevels(float left, float right, BOOL saturated)
{
    m_LeftLevel = left;
    m_RightLevel = right;
    // A change of either channel repaints both bars. The last values start at -1, so the first
    // levels from 0 up count as a change.
    if (left != m_LastLeft.load() || right != m_LastRight.load()) {
        m_Saturated = saturated ? 1 : 0;
        m_LastLeft = left;
        m_LastRight = right;
        InvalidateMeter(this);
    }
}

void VUMeterDialog2C::UpdateFaderTexts()
{
    if (!m_hWnd)
        return;
    // The offset decides which position reads 000: position 0 on the main strip, position 20 on
    // the other. Position 30 reads -30 on the main strip and -10 on the other.
    const int offset = m_Main ? 100 : 80;
    struct Pair {
        CStatic* text;
        CBitmapSlider* fader;
    };
    for (const Pair& p : {Pair{&m_RightText, &m_FaderRight}, Pair{&m_LeftText, &m_FaderLeft}}) {
        if (!p.text->m_hWnd)
            continue;
        char text[16];
        snprintf(text, sizeof text, "%03d", int((100 - p.fader->GetPos()) - offset));
        p.text->SetWindowText(text);
    }
}

void VUMeterDialog2C::OnSize(UINT type, int cx, int cy)
{
    CChildDialog::OnSize(type, cx, cy);
    LayoutControls();
}

void VUMeterDialog2C::LayoutControls()
{
    if (!m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    const int fw = 16;
    int meterRight = w;
    if (m_FaderRight.m_hWnd)
        m_FaderRight.MoveWindow(w - fw - 2, kMeterTop, 16, h - kMeterTop, TRUE);
    if (m_FaderLeft.m_hWnd) {
        // In a strip 140 wide the right fader starts at 122 and the left one at 105, which leaves
        // one pixel between them, and the meter ends at 105.
        m_FaderLeft.MoveWindow(w - 2 * fw - 3, kMeterTop, 16, h - kMeterTop, TRUE);
        meterRight = w - 2 * fw - 3;
    }
    if (m_LinkButton.m_hWnd) {
        RECT b;
        m_LinkButton.GetClientRect(&b);
        // The button keeps its own size and only follows the right edge.
        m_LinkButton.MoveWindow(w - 17, 1, b.right, b.bottom, TRUE);
    }
    if (m_Title.m_hWnd)
        m_Title.MoveWindow(0, 0, w, 19, TRUE);
    if (m_LeftText.m_hWnd)
        m_LeftText.MoveWindow(0, 19, w / 2, 16, TRUE);
    if (m_RightText.m_hWnd)
        m_RightText.MoveWindow(w / 2, 19, w / 2, 16, TRUE);
    m_MeterRect = RECT{0, kMeterTop, meterRight, h};
}

void VUMeterDialog2C::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    RECT band = client;
    band.bottom = kMeterTop;
    dc.FillSolidRect(&band, SFONDO_WINDOW);
    const RECT& m = m_MeterRect;
    // Until OnInitDialog has loaded the bitmap, or while the strip is too small for a meter, only
    // the band above it is painted.
    if (m.right <= m.left || m.bottom <= m.top || !m_LevelBitmap.m_hObject)
        return;
    CMemDC memory(&dc, &m_MeterRect);
    CPen pen(PS_SOLID, 1, SFONDO_WINDOW);
    CPen* oldPen = memory.SelectObject(&pen);
    CFont font;
    font.CreateFont(10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
    CFont* oldFont = memory.SelectObject(&font);
    CDC bitmapDc;
    bitmapDc.CreateCompatibleDC(&dc);
    CBitmap* oldBitmap = bitmapDc.SelectObject(&m_LevelBitmap);
    BITMAP bm{};
    m_LevelBitmap.GetBitmap(&bm);
    memory.StretchBlt(m.left, m.top, m.right - m.left, m.bottom - m.top, &bitmapDc, bm.bmWidth / 2, 0, bm.bmWidth / 2,
                      bm.bmHeight, SRCCOPY);
    const bool saturated = m_Saturated.load() != 0;
    if (saturated) {
        memory.SetBkMode(OPAQUE);
        memory.SetBkColor(RGB(250, 50, 0));
        memory.SetTextColor(RGB(0, 0, 0));
        RECT sat{m.left + 2, m.top + 2, m.right - 1, m.top + 12};
        memory.DrawText("---SAT---", &sat, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    // The warning uses an opaque background. The scale's labels need a transparent one, or they
    // would paint boxes over the bars.
    memory.SetBkMode(TRANSPARENT);
    // An odd width leaves one column over: 105 gives two bars of 52, and the last column keeps the
    // unlit picture.
    const int half = (m.right - m.left) / 2;
    DrawMeterBar(&memory, &bitmapDc, bm.bmWidth, bm.bmHeight, m, m.left, half, m_LeftLevel.load());
    DrawMeterBar(&memory, &bitmapDc, bm.bmWidth, bm.bmHeight, m, m.left + half, half, m_RightLevel.load());
    DrawMeterScale(&memory, m, saturated ? RGB(255, 0, 0) : COLOR_VUMETER_TEXT);
    // The level bitmap outlives this paint and must be free for the next one, and the pen and font
    // cannot be deleted while still selected.
    bitmapDc.SelectObject(oldBitmap);
    memory.SelectObject(oldFont);
    memory.SelectObject(oldPen);
}

void VUMeterDialog2C::OnLink()
{
    // Switching the link on moves nothing by itself; the faders meet at the next drag.
    m_Link = m_Link ? 0 : 1;
    m_LinkButton.SetPressed(m_Link);
}

LRESULT VUMeterDialog2C::OnFaderMoved(WPARAM id, LPARAM)
{
    // The dragged fader leads. The other one takes its position before the command is posted, so
    // the view reads two matching values.
    if (id == IDC_FADER_RIGHT) {
        if (m_Link)
            m_FaderLeft.SetPos(m_FaderRight.GetPos());
    } else if (id == IDC_FADER_LEFT) {
        if (m_Link)
            m_FaderRight.SetPos(m_FaderLeft.GetPos());
    } else {
        // Notifications with another id must not count as a change of volume.
        return 0;
    }
    UpdateFaderTexts();
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, ID_TIMELINE2_CHANGE_VOLUME, 0);
    m_FaderChanged = 1;
    return 0;
}

// Each move has already posted its command, so the release has nothing to add.
LRESULT VUMeterDialog2C::OnFaderReleased(WPARAM, LPARAM) { return 0; }
