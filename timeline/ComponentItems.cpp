#include "timeline/ComponentItems.h"

#include "app/ColorScheme.h"
#include "app/CursorSet.h"
#include "res/TrackMenuIds.h"
#include "timeline/EditState.h"
#include "timeline/TrackInputCommands.h"
#include "timeline/ItemFonts.h"

IMPLEMENT_DYNAMIC(CComponentVideo, CComponentBase)
IMPLEMENT_DYNAMIC(CComponentAudio, CComponentBase)
IMPLEMENT_DYNAMIC(CComponentEffect, CComponentBase)
IMPLEMENT_DYNAMIC(CComponentImage, CComponentBase)
IMPLEMENT_DYNAMIC(CComponentTitle, CComponentBase)
IMPLEMENT_DYNAMIC(CComponentDmx, CComponentBase)
IMPLEMENT_DYNAMIC(CComponentMovie, CComponentBase)
IMPLEMENT_DYNAMIC(CComponentSegment, CComponentBase)
IMPLEMENT_DYNAMIC(CComponentLive, CComponentBase)
IMPLEMENT_DYNAMIC(CComponentEffectEdit, CComponentEffect)

CComponentVideo::CComponentVideo(CWnd* host) : CComponentBase(host)
{
    m_BodyColor = COLOR_BK_COMP_VIDEO;
    m_Thumbnails = 1;
}

CComponentAudio::CComponentAudio(CWnd* host) : CComponentBase(host)
{
    m_BodyColor = COLOR_BK_COMP_AUDIO;
    m_WaveForm = 1;
    m_LevelCurve = 1;
}

CComponentEffect::CComponentEffect(CWnd* host) : CComponentBase(host)
{
    m_BodyColor = COLOR_BK_COMP_EFFECT;
    m_Thumbnails = 1;
    m_CentredThumbnail = 1;
    m_Trimmable = 0;
}

void CComponentEffect::ShowInfo()
{
    ShowInfoWith("Efx. Start            Efx. Stop             Duration             Timeline In        Timeline Out",
                 false);
}

CComponentImage::CComponentImage(CWnd* host) : CComponentBase(host)
{
    m_BodyColor = COLOR_BK_COMP_IMAGE;
    m_Thumbnails = 1;
}

// The title and live items take each other's scheme keys, as stored schemes expect.
CComponentTitle::CComponentTitle(CWnd* host) : CComponentBase(host)
{
    m_BodyColor = COLOR_BK_COMP_LIVE;
    m_Thumbnails = 1;
}

CComponentLive::CComponentLive(CWnd* host) : CComponentBase(host)
{
    m_BodyColor = COLOR_BK_COMP_TITLE;
    m_Thumbnails = 1;
}

CComponentDmx::CComponentDmx(CWnd* host) : CComponentBase(host)
{
    m_BodyColor = COLOR_BK_COMP_DMX;
    m_CurveShown = 1;
    m_LevelCurve = 1;
}

void CComponentDmx::ShowInfo()
{
    ShowInfoWith("Dmx Start           Dmx Stop         Duration             Timeline In         Timeline Out", false);
}

void CComponentDmx::OnRButtonUp(UINT flags, int x, int y)
{
    ShowContextMenu(m_Mode == 1 ? IDR_MENU_DMX_CLIP_COMPACT : IDR_MENU_DMX_CLIP);
}

CComponentMovie::CComponentMovie(CWnd* host) : CComponentBase(host) { m_BodyColor = COLOR_BK_COMP_MOVIE; }

void CComponentMovie::ShowInfo()
{
    ShowInfoWith("Movie Start       Movie Stop       Duration             Timeline In         Timeline Out", false);
}

CComponentSegment::CComponentSegment(CWnd* host) : CComponentBase(host)
{
    m_BodyColor = COLOR_BK_COMP_SEGMENT;
    m_Selectable = 0;
    m_Trimmable = 0;
}

CComponentEffectEdit::CComponentEffectEdit(CWnd* host) : CComponentEffect(host)
{
    m_LevelCurve = 1;
    m_LevelEndShift = -2;
    m_LevelDrawShift = 3;
}

int CComponentEffectEdit::Paint(CDC* dc)
{
    if (!dc)
        return -1;
    if (!m_Visible)
        return 0;
    const int w = Width(), h = Height();
    dc->FillSolidRect(0, 0, w, h, m_BodyColor);
    CPen* oldPen = dc->SelectObject(GetItemPen(PS_DOT, 1, GRAY_HILINE));
    const int q = h / 4;
    for (int line = 1; line <= 3; ++line) {
        dc->MoveTo(0, line * q - 1);
        dc->LineTo(w, line * q - 1);
    }
    dc->SelectObject(oldPen);
    DrawMarkers(dc);
    DrawLevelCurve(dc);
    return 0;
}

void CComponentEffectEdit::OnRButtonUp(UINT flags, int x, int y) { ShowContextMenu(IDR_MENU_EFFECT_CURVE); }

void CComponentEffectEdit::OnMButtonDown(UINT flags, int x, int y)
{
    if (g_EditState == EDIT_STATE_MIDDLE_ZOOM)
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    g_DragContext.anchorFrame = cursor.x;
    g_EditState = EDIT_STATE_MIDDLE_ZOOM;
    ::SetCursor(g_hZoomCursor);
}

void CComponentEffectEdit::OnMButtonUp(UINT flags, int x, int y)
{
    if (g_EditState != EDIT_STATE_MIDDLE_ZOOM)
        return;
    ::SetCursor(g_hArrowCursor);
    g_EditState = EDIT_STATE_IDLE;
    g_DragContext.anchorFrame = 0;
}

void CComponentEffectEdit::OnMouseMove(UINT flags, int x, int y)
{
    const int state = g_EditState;
    if (state == EDIT_STATE_MIDDLE_ZOOM) {
        if (StepMiddleZoom())
            Invalidate();
        return;
    }
    if (state == EDIT_STATE_ZOOM_TOOL) {
        ::SetCursor(g_hZoomCursor);
        return;
    }
    CComponentEffect::OnMouseMove(flags, x, y);
}

CComponentBase* CreateComponentItem(int32_t clipType, CWnd* host)
{
    switch (clipType) {
    case COMPONENT_VIDEO: return new CComponentVideo(host);
    case COMPONENT_AUDIO: return new CComponentAudio(host);
    case COMPONENT_EFFECT: return new CComponentEffect(host);
    case COMPONENT_IMAGE: return new CComponentImage(host);
    case COMPONENT_TITLE: return new CComponentTitle(host);
    case COMPONENT_DMX: return new CComponentDmx(host);
    case COMPONENT_MOVIE: return new CComponentMovie(host);
    case COMPONENT_SEGMENT: return new CComponentSegment(host);
    case COMPONENT_LIVE: return new CComponentLive(host);
    case COMPONENT_EFFECTEDIT: return new CComponentEffectEdit(host);
    default: return nullptr;
    }
}
