// Clip items over real media: the begin and end thumbnails of a video clip
// and the waveform of an audio clip appear once the servers have built them,
// through the dialog's poll of the servers' ready counters.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ColorScheme.h"
#include "model/Component.h"
#include "model/RecordText.h"
#include "monitor/ThumbnailServer.h"
#include "monitor/WaveFormServer.h"
#include "tests/platform/dshow/TestMedia.h"
#include "timeline/ComponentBase.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

namespace {
// Two seconds: black for the first, white for the second.
std::string BlackThenWhite()
{
    return testmedia::Ffmpeg("black-then-white.mp4",
                             "-f lavfi -i \"nullsrc=s=320x240:r=25,geq=lum='if(lt(N,25),16,235)':cb=128:cr=128\" "
                             "-frames:v 50 -c:v libx264 -pix_fmt yuv420p -g 10");
}

std::string LoudTone()
{
    return testmedia::Ffmpeg("loud-tone.wav", "-f lavfi -i \"aevalsrc=0.9*sin(2*PI*4*t):s=44100:d=2\" -ac 1");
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
}  // namespace

TEST(ClipPictures, ThumbnailsAndWaveFormArePaintedOnceTheServersHaveThem)
{
    const std::string video = BlackThenWhite();
    const std::string audio = LoudTone();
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

    const CRect camRect = cam->m_Rect;
    const int top = videoTrack->m_Rect.top + camRect.top;
    const int height = camRect.Height();
    const int left = videoTrack->m_Rect.left + camRect.left;
    const int width = camRect.Width();
    const int boxWidth = height * 249 / 162;
    const int midY = top + height / 2;
    // Both boxes hold the server's picture; between them the body shows.
    const COLORREF body = PixelAt(*view, left + width / 2, top + 3);
    EXPECT_NE(PixelAt(*view, left + 2 + boxWidth / 2, midY), COLOR_BK_COMP_VIDEO) << "begin box";
    EXPECT_NE(PixelAt(*view, left + width - boxWidth / 2, midY), COLOR_BK_COMP_VIDEO) << "end box";
    EXPECT_EQ(body, COLOR_BK_COMP_VIDEO) << "the body between the boxes";
}
