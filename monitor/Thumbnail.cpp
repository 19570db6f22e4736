/*
 * Draws an entry's picture into a device context, in colour or grey, and owns both the picture and
 * its grey copy. SetPicture drops the copy along with the old picture, and the next grey Draw has
 * GreyPicture make it again. Only Draw takes the entry lock; the other two rely on their caller
 * for it.
 */
#include "monitor/Thumbnail.h"

#include "platform/gdiplus/GdiPlus.h"

CThumbnail::CThumbnail()
{
    m_Attributes = new Gdiplus::ImageAttributes();
    // Output through the black channel is what turns the picture grey, in the kept copy and in
    // Draw's fallback alike.
    m_Attributes->SetOutputChannel(Gdiplus::ColorChannelFlagsK, Gdiplus::ColorAdjustTypeBitmap);
}

CThumbnail::~CThumbnail()
{
    delete m_Picture;
    delete m_GreyPicture;
    delete m_Attributes;
}

// The grey copy is made once per picture: the timeline draws unselected clips
// grey on every repaint while it plays, and greying the whole picture each
// time cost more than the rest of the paint.
Gdiplus::Image* CThumbnail::GreyPicture()
{
    if (m_GreyPicture || !m_Picture)
        return m_GreyPicture;
    const INT width = INT(m_Picture->GetWidth()), height = INT(m_Picture->GetHeight());
    auto* grey = new Gdiplus::Bitmap(width, height, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(grey);
    const Gdiplus::Status status = graphics.DrawImage(m_Picture, Gdiplus::Rect(0, 0, width, height), 0, 0, width,
                                                      height, Gdiplus::UnitPixel, m_Attributes);
    // Nothing is kept on failure, so Draw greys the picture directly this time and the next grey
    // draw tries again.
    if (status != Gdiplus::Ok || grey->GetLastStatus() != Gdiplus::Ok) {
        delete grey;
        return nullptr;
    }
    m_GreyPicture = grey;
    return m_GreyPicture;
}

void CThumbnail::SetPicture(Gdiplus::Image* picture)
{
    // Setting the picture already held keeps it but still drops the grey copy, which may no longer
    // match.
    if (picture != m_Picture)
        delete m_Picture;
    m_Picture = picture;
    delete m_GreyPicture;
    m_GreyPicture = nullptr;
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
        status = GreyPicture() ? graphics.DrawImage(m_GreyPicture, dest)
                               : graphics.DrawImage(m_Picture, dest, 0, 0, INT(m_Picture->GetWidth()),
                                                    INT(m_Picture->GetHeight()), Gdiplus::UnitPixel, m_Attributes);
    else
        status = graphics.DrawImage(m_Picture, dest);
    m_LastStatus = int(status);
    return status == Gdiplus::Ok ? 0 : -1;
}
