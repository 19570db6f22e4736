#include "monitor/Thumbnail.h"

#include "platform/gdiplus/GdiPlus.h"

CThumbnail::CThumbnail()
{
    m_Attributes = new Gdiplus::ImageAttributes();
    m_Attributes->SetOutputChannel(Gdiplus::ColorChannelFlagsK, Gdiplus::ColorAdjustTypeBitmap);
}

CThumbnail::~CThumbnail()
{
    delete m_Picture;
    delete m_Attributes;
}

void CThumbnail::SetPicture(Gdiplus::Image* picture)
{
    if (picture != m_Picture)
        delete m_Picture;
    m_Picture = picture;
}

int CThumbnail::Draw(HDC dc, RECT* rect, BOOL grey)
{
    if (!dc || !rect)
        return -1;
    CLightLockHolder hold(m_Lock);
    if (!m_Picture)
        return -1;
    Gdiplus::Graphics graphics(dc);
    const Gdiplus::Rect dest(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    Gdiplus::Status status;
    if (grey)
        status = graphics.DrawImage(m_Picture, dest, 0, 0, INT(m_Picture->GetWidth()), INT(m_Picture->GetHeight()),
                                    Gdiplus::UnitPixel, m_Attributes);
    else
        status = graphics.DrawImage(m_Picture, dest);
    m_LastStatus = int(status);
    return status == Gdiplus::Ok ? 0 : -1;
}
