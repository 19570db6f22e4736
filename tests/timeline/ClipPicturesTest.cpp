// Clip items over real media: the begin and end thumbnails of a video clip
// and the waveform of an audio clip appear once the servers have built them,
// through the dialog's poll of the servers' ready counters.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ColorScheme.h"
#include "model/Component.h"
#include "model/RecordText.h"
#include "monitor/ThumbnailServer.h"
#include "monitor/WaveFormServer.h"
#include "platform/ui/Mfc.h"
#include "tests/platform/dshow/TestMedia.h"
#include "timeline/ComponentBase.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Two seconds: black for the first, white for the second.
std::string BlackThenWhite()
{
    return testmedia::Ffmpeg("black-then-white.mp4",
                             "-f lavfi -i \"nullsrc=s=320x240:r=25,geq=lum='if(lt(N,25),16,235)':cb=128:cr=128\" "
                             "-frames:v 50 -c:v libx264 -pix_fmt yuv420p -g 10");
}

// Two seconds: silence for the first, a loud tone for the second.
std::string SilenceThenTone()
{
    return testmedia::Ffmpeg("silence-then-tone.wav",
                             "-f lavfi -i \"aevalsrc=if(lt(t\\,1)\\,0\\,0.9*sin(2*PI*440*t)):s=44100:d=2\" -ac 1");
}

// Gives the item's clip the media, as a loaded project's clip has it.
void SetMedia(CComponentBase* item, const std::string& path)
{
    CComponent clip;
    item->GetComponent(&clip);
    SetRecordText(clip.mediaPath, sizeof clip.mediaPath, path.c_str());
    clip.sourceDuration = 2000;
    item->SetComponent(&clip);
}

COLORREF PixelAt(CWnd& wnd, int x, int y)
{
    CDC* dc = wnd.GetDC();
    const COLORREF c = dc->GetPixel(x, y);
    wnd.ReleaseDC(dc);
    return c;
}

bool Ready(void* entry) { return entry && ThumbnailServer::GetThumbnailState(entry) == THUMBNAIL_READY; }

// The grey of a pixel, or -1 when it is not grey (a placeholder, a label).
int Grey(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return std::abs(r - g) <= 8 && std::abs(g - b) <= 8 ? (r + g + b) / 3 : -1;
}

// The item painted alone into a bitmap of its size.
class ItemCanvas {
public:
    explicit ItemCanvas(CComponentBase* item) : width_(item->Width()), height_(item->Height())
    {
        screen_.Attach(::GetDC(nullptr));
        dc_.CreateCompatibleDC(&screen_);
        bitmap_.CreateCompatibleBitmap(&screen_, width_, height_);
        old_ = dc_.SelectObject(&bitmap_);
        item->Paint(&dc_);
    }
    ~ItemCanvas()
    {
        dc_.SelectObject(old_);
        ::ReleaseDC(nullptr, screen_.Detach());
    }
    COLORREF At(int x, int y) { return dc_.GetPixel(x, y); }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_, height_;
    CDC screen_, dc_;
    CBitmap bitmap_;
    CBitmap* old_ = nullptr;
};
}  // namespace

TEST(ClipPictures, ThumbnailsAndWaveFormArePaintedOnceTheServersHaveThem)
{
    const std::string video = BlackThenWhite();
    const std::string audio = SilenceThenTone();
    ASSERT_TRUE(testmedia::Exists(video) && testmedia::Exists(audio));

    TimelineSession s({{"Pictures",
                        "Pictures",
                        10000,
                        {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 2000, "Cam"}}},
                         {TRACK_AUDIO, {{COMPONENT_AUDIO, 0, 2000, "Sound"}}}}}});
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(g_pThumbnailServer, nullptr);
    ASSERT_NE(g_pWaveFormServer, nullptr);
    CTimelineBaseTrack* videoTrack = view->GetTrackWindow(0);
    CTimelineBaseTrack* audioTrack = view->GetTrackWindow(1);
    CComponentBase* cam = videoTrack->GetItem(0);
    CComponentBase* sound = audioTrack->GetItem(0);
    ASSERT_TRUE(cam && sound);
    SetMedia(cam, video);
    SetMedia(sound, audio);

    // The first paint asks the servers; the pictures are not there yet.
    view->Invalidate(TRUE);
    view->UpdateWindow();
    ASSERT_NE(cam->m_pPicture1, nullptr) << "the begin thumbnail is asked for";
    ASSERT_NE(cam->m_pPicture2, nullptr) << "the end thumbnail is asked for";
    ASSERT_NE(sound->m_pPicture1, nullptr) << "the waveform is asked for";

    ASSERT_TRUE(s.program->ui.PumpUntil(
        [&] { return Ready(cam->m_pPicture1) && Ready(cam->m_pPicture2) && Ready(sound->m_pPicture1); }, 60000));

    // The dialog's poll sees the ready counters move and repaints the items.
    TimelineDialog* dialog = s.Dialog();
    for (int i = 0; i < 60; ++i)
        dialog->PollTick();
    s.program->ui.Pump();
    view->UpdateWindow();
    const std::string png = s.program->ui.SavePng(*view, "clip-pictures.png");
    EXPECT_FALSE(png.empty());

    // The begin box holds the media's first frame (black), the end box its
    // last (white): the grabbed frames, not a placeholder.
    const CRect camRect = cam->m_Rect;
    const int top = videoTrack->m_Rect.top + camRect.top;
    const int height = camRect.Height();
    const int left = videoTrack->m_Rect.left + camRect.left;
    const int width = camRect.Width();
    const int boxWidth = height * 249 / 162;
    for (int dy : {-4, 0, 4})
        for (int dx : {-6, 0, 6}) {
            const int y = top + height / 2 + dy;
            const int begin = Grey(PixelAt(*view, left + 2 + boxWidth / 2 + dx, y));
            const int end = Grey(PixelAt(*view, left + width - boxWidth / 2 + dx, y));
            EXPECT_TRUE(begin >= 0 && begin < 12) << "begin box " << dx << "," << dy << ": " << begin;
            EXPECT_GT(end, 243) << "end box " << dx << "," << dy;
        }
    EXPECT_EQ(PixelAt(*view, left + width / 2, top + 3), COLOR_BK_COMP_VIDEO) << "the body between the boxes";

    // The waveform: full columns where the tone sounds (the second half of
    // the clip), the centre line alone where it is silent.
    ItemCanvas canvas(sound);
    const int mid = canvas.Height() / 2;
    for (int x : {canvas.Width() / 8, canvas.Width() / 5}) {
        EXPECT_NE(canvas.At(x, mid - 4), COLOR_WAVEFORM) << "silent column " << x;
        EXPECT_NE(canvas.At(x, mid + 4), COLOR_WAVEFORM) << "silent column " << x;
        EXPECT_EQ(canvas.At(x, mid), COLOR_WAVEFORM) << "the centre line " << x;
    }
    for (int x : {canvas.Width() * 4 / 5, canvas.Width() * 7 / 8})
        for (int y : {mid - 8, mid - 4, mid + 4, mid + 8})
            EXPECT_EQ(canvas.At(x, y), COLOR_WAVEFORM) << "loud column " << x << "," << y;
}
