// What the clip items get on screen: a waveform mapped onto pixel columns
// (forwards and reversed) and a thumbnail scaled into its rectangle.

#include "monitor/ThumbnailServer.h"
#include "monitor/WaveFormServer.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "tests/monitor/ServerTestSupport.h"

#include <gtest/gtest.h>

// The pixel checks compare against this value, so it has to differ from kBack.
COLORREF COLOR_WAVEFORM = RGB(0, 200, 0);
COLORREF COLOR_GRAY_TEXT = RGB(128, 128, 128);

namespace {

constexpr COLORREF kBack = RGB(255, 255, 255);

// An off-screen surface filled with kBack, so any pixel of another colour was put there by the
// code under test.
class Canvas {
public:
    Canvas(int width, int height)
    {
        screen_.Attach(::GetDC(nullptr));
        dc_.CreateCompatibleDC(&screen_);
        // The bitmap is made compatible with the screen and not with dc_, because a new memory DC
        // holds a monochrome bitmap and the colours would be lost.
        bitmap_.CreateCompatibleBitmap(&screen_, width, height);
        old_ = dc_.SelectObject(&bitmap_);
        dc_.FillSolidRect(0, 0, width, height, kBack);
    }
    ~Canvas()
    {
        // GDI does not delete a bitmap that is still selected, and bitmap_ is destroyed before
        // dc_, so the old one goes back first. Detaching screen_ keeps its destructor from
        // deleting a DC that came from GetDC and must be released instead.
        dc_.SelectObject(old_);
        ::ReleaseDC(nullptr, screen_.Detach());
    }
    CDC& dc() { return dc_; }

private:
    CDC screen_, dc_;
    CBitmap bitmap_;
    CBitmap* old_ = nullptr;
};

} // namespace

TEST(Drawing, AWaveformFillsEachColumnWithTheExtremesOfItsSteps)
{
    UiTestApp app;
    WaveFormServer server;
    ASSERT_EQ(server.Start(), 0);
    CWaveForm* entry = server.GetWaveForm("C:\\no\\such\\clip.wav", -1, THUMB_KIND_AUDIO, 0);
    // The entry must have reached its final state before the test puts its own envelope into it.
    ASSERT_TRUE(servertest::WaitFor([&] { return ThumbnailServer::GetThumbnailState(entry) == THUMBNAIL_READY; }));
    {
        // One channel at 100 steps per second: half scale for half a second, then silence.
        CLightLockHolder hold(entry->m_Lock);
        entry->m_Envelope.header.m_Channels = 1;
        entry->m_Envelope.header.m_BitsPerSample = 16;
        entry->m_Envelope.header.m_StepsPerSecond = 100.0f;
        // Each step is a minimum followed by a maximum; 100 steps at 100 per second make one
        // second of sound.
        for (int s = 0; s < 100; ++s) {
            entry->m_Envelope.body.push_back(int16_t(s < 50 ? -16384 : 0));
            entry->m_Envelope.body.push_back(int16_t(s < 50 ? 16384 : 0));
        }
        entry->m_HasEnvelope = true;
    }
    RECT clip{0, 0, 100, 40}, columns{0, 0, 100, 40};
    for (int reverse : {0, 1}) {
        SCOPED_TRACE(reverse);
        Canvas canvas(100, 40);
        WaveFormDrawParams params;
        params.reverse = reverse;
        params.dc = &canvas.dc();
        params.clipRect = &clip;
        params.columns = &columns;
        // At 100 pixels per second each of the 100 columns shows exactly one step.
        params.pixelsPerSecond = 100.0f;
        ASSERT_EQ(server.DrawWaveForm(entry, &params), 0);
        // Reversed, column 70 shows step 29, which is loud, and column 10 shows step 89, which is
        // silent.
        const int loud = reverse ? 70 : 10, quiet = reverse ? 10 : 70;
        // Half scale reaches 0.9 of the half height each way from the middle: rows 2 to 37.
        EXPECT_EQ(canvas.dc().GetPixel(loud, 2), COLOR_WAVEFORM);
        EXPECT_EQ(canvas.dc().GetPixel(loud, 37), COLOR_WAVEFORM);
        EXPECT_EQ(canvas.dc().GetPixel(loud, 1), kBack);
        EXPECT_EQ(canvas.dc().GetPixel(loud, 39), kBack);
        // Silence is the one pixel in the middle.
        EXPECT_EQ(canvas.dc().GetPixel(quiet, 20), COLOR_WAVEFORM);
        EXPECT_EQ(canvas.dc().GetPixel(quiet, 19), kBack);
        EXPECT_EQ(canvas.dc().GetPixel(quiet, 21), kBack);
    }
    WaveFormDrawParams none;
    // Parameters without a device context or rectangles are refused with -1, as is a null entry.
    EXPECT_EQ(entry->Draw(&none), -1);
    EXPECT_EQ(server.DrawWaveForm(nullptr, &none), -1);
}

TEST(Drawing, AThumbnailIsScaledIntoItsRectangle)
{
    UiTestApp app;
    ThumbnailServer server;
    ASSERT_EQ(server.Start(720, 576), 0);
    CThumbnail* audio = server.GetThumbnail("C:\\a.wav", 0, THUMB_KIND_AUDIO, 0);
    Canvas canvas(60, 40);
    RECT rect{10, 10, 50, 30};
    ASSERT_EQ(server.DrawThumbnail(audio, &canvas.dc(), &rect, FALSE), 0);
    auto* picture = static_cast<Gdiplus::Bitmap*>(server.GetThumbnailPlaceholder(THUMBNAIL_PLACEHOLDER_AUDIO));
    Gdiplus::Color colour;
    // The middle of the picture lands in the middle of the rectangle: (10 + 50) / 2 = 30 and (10 +
    // 30) / 2 = 20.
    picture->GetPixel(int(picture->GetWidth() / 2), int(picture->GetHeight() / 2), &colour);
    EXPECT_EQ(canvas.dc().GetPixel(30, 20), RGB(colour.GetR(), colour.GetG(), colour.GetB()));
    // Points outside the rectangle on both sides must keep the background.
    EXPECT_EQ(canvas.dc().GetPixel(5, 5), kBack);
    EXPECT_EQ(canvas.dc().GetPixel(55, 35), kBack);
    EXPECT_EQ(server.DrawThumbnail(audio, &canvas.dc(), nullptr, FALSE), -1);
}
