/*
 * Cuts coloured test strips into the images of a CImageList and checks their number, order,
 * transparency and drawing. Strip paints the source pictures, and their colours tell which image
 * ended up at which index. One test reads the images back directly, one tries bad sizes and a
 * handle whose list is gone, and one draws into a memory DC and reads the pixels.
 */
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

const QColor kColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// Images of 16 x 16: a filled square of 8 x 8 in the middle of a magenta mask.
QImage Strip(int images)
{
    QImage strip(16 * images, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    QPainter p(&strip);
    // Image i starts at x = 16 * i and its square covers 4 to 11 within it, so pixel (0,0) shows
    // the mask and (8,8) the colour. The colours repeat after four images.
    for (int i = 0; i < images; ++i)
        p.fillRect(QRect(i * 16 + 4, 4, 8, 8), kColours[i % 4]);
    return strip;
}

TEST(ImageList, MaskedStripsCutIntoImages)
{
    UiTestApp app;
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 0));
    // Add returns the index of the first image it appended, 0 here and 3 for the next strip.
    EXPECT_EQ(list.Add(Strip(3), RGB(255, 0, 255)), 0);
    EXPECT_EQ(list.Add(Strip(2), RGB(255, 0, 255)), 3) << "a second strip follows the first";
    EXPECT_EQ(list.GetImageCount(), 5);
    const QImage second = list.Image(1);
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0) << "the mask colour is transparent";
    EXPECT_EQ(second.pixel(8, 8), QColor(Qt::green).rgba());
    EXPECT_TRUE(list.Image(5).isNull());
    EXPECT_TRUE(list.Image(-1).isNull());

    EXPECT_TRUE(list.Remove(1));
    EXPECT_EQ(list.GetImageCount(), 4);
    // Image 2 of the first strip was blue and takes the place of the green one that was removed.
    EXPECT_EQ(list.Image(1).pixel(8, 8), QColor(Qt::blue).rgba()) << "later images move down";
    EXPECT_FALSE(list.Remove(9));
    int cx = 0, cy = 0;
    EXPECT_TRUE(list.GetIconSize(&cx, &cy));
    EXPECT_EQ(cx, 16);

    // Without ILC_MASK every pixel is kept.
    CImageList plain;
    ASSERT_TRUE(plain.Create(16, 16, ILC_COLOR32, 0, 0));
    plain.Add(Strip(1), RGB(255, 0, 255));
    EXPECT_EQ(qAlpha(plain.Image(0).pixel(0, 0)), 255);
}

TEST(ImageList, BadSizesAndStaleHandlesAreRefused)
{
    UiTestApp app;
    CImageList list;
    EXPECT_FALSE(list.Create(0, 16, ILC_COLOR32, 0, 0));
    EXPECT_FALSE(list.Create(16, 100000, ILC_COLOR32, 0, 0));
    EXPECT_FALSE(list.Create(999999u, 16, 0, RGB(255, 0, 255))) << "no such bitmap";
    EXPECT_EQ(list.GetImageCount(), 0);
    // None of the three Create calls succeeded, so the object has no list and Add answers -1.
    EXPECT_EQ(list.Add(Strip(1), CLR_NONE), -1) << "nothing to add to";

    // Allocated on the heap so that the object can be deleted while its handle value is kept. A
    // stale handle has to be recognised and answered with nothing.
    auto* dead = new CImageList;
    ASSERT_TRUE(dead->Create(16, 16, ILC_COLOR32, 0, 0));
    HIMAGELIST handle = dead->m_hImageList;
    delete dead;
    EXPECT_FALSE(UiIsImageList(handle));
    EXPECT_EQ(CImageList::FromHandle(handle), nullptr);
    EXPECT_TRUE(UiImageListImage(handle, 0).isNull());
}

TEST(ImageList, DrawLeavesMaskedPixelsAlone)
{
    UiTestApp app;
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 0));
    list.Add(Strip(4), RGB(255, 0, 255));
    CDC screen;
    // The wrapper only borrows the screen DC. Detach at the end takes it out again so that it is
    // given back with ReleaseDC.
    screen.Attach(::GetDC(nullptr));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 80, 20));
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 80, 20, RGB(255, 255, 255));
    // The images start at x = 2, 20, 38 and 56. The centre of image 2 is therefore at 38 + 8 = 46,
    // where blue is expected.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list.Draw(&dc, i, POINT{2 + i * 18, 2}, ILD_TRANSPARENT));
    EXPECT_FALSE(list.Draw(&dc, 7, POINT{0, 0}, ILD_NORMAL));
    // (3,3) is pixel (1,1) of image 0, which lies in its mask, so the white ground must show
    // through.
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(2 + 8, 2 + 8), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2 + 18 * 2 + 8, 2 + 8), RGB(0, 0, 255));
    // The viewport origin moves what is drawn, as for every other drawing call.
    dc.SetViewportOrg(40, 0);
    list.Draw(&dc, 1, POINT{2, 2}, ILD_TRANSPARENT);
    EXPECT_EQ(dc.GetPixel(10, 10), RGB(0, 255, 0)) << "logical 10 is device 50, where blue was";
    // The bitmap was declared after the DC and is destroyed first, so it must be out of the DC by
    // then.
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
}

}  // namespace
