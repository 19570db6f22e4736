#include "timeline/ComponentItems.h"

#include "app/ColorScheme.h"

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

CComponentEffectEdit::CComponentEffectEdit(CWnd* host) : CComponentEffect(host) {}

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
