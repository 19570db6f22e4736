// The editor view: track windows by kind, clip items by type painted at the
// zoom's pixels, the play cursor, selection frames, and reloads that change
// the tracks.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ColorScheme.h"
#include "model/AppConfig.h"
#include "model/RecordText.h"
#include "kernel/AppPlayKernel.h"
#include "timeline/ComponentItems.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineTracks.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"
#include "timeline/ZoomScale.h"

#include <gtest/gtest.h>

namespace {
// Level 9 draws two pixels a frame: at 25 fps a second is 50 pixels.
std::vector<TimelineSpec> EveryKind()
{
    // Track order matters to the tests below. The movie track sits at index 4 and gets no window,
    // so the last video track is project track 5 but window 4. Type 11 stands for a clip type the
    // view has no item for.
    return {{"Kinds",
             "Kinds",
             30000,
             {
                 {TRACK_VIDEO,
                  {{COMPONENT_VIDEO, 0, 4000, "Video"},
                   {COMPONENT_IMAGE, 4000, 6000, "Image"},
                   {COMPONENT_TITLE, 6000, 8000, "Title"},
                   {COMPONENT_LIVE, 8000, 10000, "Live"},
                   {11, 10000, 12000, "Unknown"}}},
                 {TRACK_AUDIO, {{COMPONENT_AUDIO, 1000, 5000, "Audio"}}},
                 {TRACK_EFFECT, {{COMPONENT_EFFECT, 3000, 4000, ""}}},
                 {TRACK_DMX, {{COMPONENT_DMX, 2000, 9000, "Lights"}}},
                 {TRACK_MOVIE, {{COMPONENT_MOVIE, 0, 30000, "Movie"}}},
                 {TRACK_VIDEO, {{COMPONENT_VIDEO, 12000, 16000, "Second"}}},
             }}};
}

// Reads what is already on the window's surface and paints nothing itself, so a caller that
// changed something must first call Invalidate and UpdateWindow, or the old picture is read.
COLORREF PixelAt(CWnd& wnd, int x, int y)
{
    CDC* dc = wnd.GetDC();
    const COLORREF c = dc->GetPixel(x, y);
    wnd.ReleaseDC(dc);
    return c;
}

// The view's client x of a timeline time on window w, as the items place it.
int XOfMs(CTimelineBaseTrack* window, double ms)
{
    // Adding 0.4999 before the cast rounds to the nearest pixel, with an exact half going down:
    // 2.5 becomes 2. Here 4000 ms is frame 100, which lands 200 pixels into the clip area.
    return window->m_Rect.left + window->GetClipAreaLeft() +
           static_cast<int>(static_cast<double>(FrameOfMs(ms)) * window->GetPixelsPerFrame() + 0.4999);
}

// A fixed row five pixels below the track's top edge, whatever the track's height.
int MidY(CTimelineBaseTrack* window) { return window->m_Rect.top + 5; }
}  // namespace

TEST(EditorView, EveryTrackKindAndClipKindIsPaintedAtTheZoomsPixels)
{
    TimelineSession s(EveryKind());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    // Five tracks of the four editor kinds get windows; the movie track is the ruler's.
    ASSERT_EQ(view->GetTrackWindowCount(), 5);
    // Numbers run per kind, not per window: the fifth window is V2 because it is the second video
    // track.
    const char* labels[] = {"V1", "A1", "E1", "D001", "V2"};
    const int tracks[] = {0, 1, 2, 3, 5};
    for (int w = 0; w < 5; ++w) {
        EXPECT_EQ(view->GetTrackWindow(w)->m_Label, labels[w]);
        EXPECT_EQ(view->GetWindowTrackIndex(w), tracks[w]) << "window " << w;
    }
    // The audio track is 1 both as window and as project track, since the movie track that shifts
    // the two numberings apart comes later.
    EXPECT_EQ(view->m_FirstAudioTrack, 1);
    EXPECT_EQ(view->m_AudioTrackCount, 1);
    EXPECT_TRUE(view->GetTrackWindow(0)->IsKindOf(RUNTIME_CLASS(CTimelineVideoTrack)));
    EXPECT_TRUE(view->GetTrackWindow(2)->IsKindOf(RUNTIME_CLASS(CTimelineEffectTrack)));
    EXPECT_TRUE(view->GetTrackWindow(3)->IsKindOf(RUNTIME_CLASS(CTimelineDmxTrack)));
    EXPECT_EQ(view->GetTrackWindow(0)->GetItemCount(), 4) << "a clip of an unknown type gets no item";
    EXPECT_EQ(view->GetTrackWindow(0)->m_Track.m_Components.GetCount(), 5) << "but stays in the track";
    EXPECT_FLOAT_EQ(view->GetTrackWindow(0)->GetPixelsPerFrame(), 2.0f);

    // The bodies' own colours, without the pictures that cover their left and right ends.
    g_AppConfig.m_MainConfig.iEnablePicons = 0;
    g_AppConfig.m_MainConfig.iEnableWaveForm = 0;
    // UpdateWindow paints at once instead of waiting for the message loop, so the pixels read
    // below already follow the two switches.
    view->Invalidate(TRUE);
    view->UpdateWindow();
    const std::string png = s.program->ui.SavePng(*view, "editor-every-kind.png");
    EXPECT_FALSE(png.empty());

    CTimelineBaseTrack* video = view->GetTrackWindow(0);
    // Each time lies well inside a clip or a gap, so rounding at an edge cannot change the colour.
    // 11000 falls in the unknown clip from 10000 to 12000, where the track's background has to
    // show through.
    struct Case {
        CTimelineBaseTrack* window;
        double ms;
        COLORREF color;
        const char* what;
    } cases[] = {
        {video, 500, COLOR_BK_COMP_VIDEO, "video"},
        {video, 4500, COLOR_BK_COMP_IMAGE, "image"},
        {video, 6500, COLOR_BK_COMP_LIVE, "title takes the live key"},
        {video, 8500, COLOR_BK_COMP_TITLE, "live takes the title key"},
        {video, 11000, COLOR_BK_TEXT_VIDEO, "no item: the track's own colour"},
        {view->GetTrackWindow(1), 1500, COLOR_BK_COMP_AUDIO, "audio"},
        {view->GetTrackWindow(1), 500, COLOR_BK_TEXT_AUDIO, "audio track before its clip"},
        {view->GetTrackWindow(2), 3500, COLOR_BK_COMP_EFFECT, "effect"},
        {view->GetTrackWindow(3), 2500, COLOR_BK_COMP_DMX, "dmx"},
        {view->GetTrackWindow(4), 12500, COLOR_BK_COMP_VIDEO, "second video track"},
        {view->GetTrackWindow(4), 11500, COLOR_BK_TEXT_VIDEO, "second video track before its clip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelAt(*view, XOfMs(c.window, c.ms), MidY(c.window)), c.color) << c.what;
    // Adjacent clips share their edge: the image starts where the video ends, 200 pixels on.
    CComponentBase* first = video->GetItem(0);
    CComponentBase* second = video->GetItem(1);
    // The right side of a rect is exclusive, so equal values mean no gap and no overlap.
    EXPECT_EQ(first->m_Rect.right, second->m_Rect.left);
    EXPECT_EQ(second->m_Rect.left - first->m_Rect.left, 200);
    // x 5 lies left of the clip area, where no clip is ever placed.
    EXPECT_EQ(PixelAt(*view, 5, MidY(video)), SFONDO_WINDOW) << "the header";
}

TEST(EditorView, PlayCursorIsDrawnAtTheDisplayedFrameAndOnlyItsStripsAreInvalidated)
{
    TimelineSession s(EveryKind());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    // 2000 ms at 40 ms a frame is frame 50. The output has to be stepped before the displayed
    // frame is read, and the check below leaves one frame of play either way.
    g_pPlayKernel->Locate(2000, 0);
    StepOutput(3);
    s.program->ui.Pump();
    view->UpdatePlayCursor(TRUE);
    view->UpdateWindow();
    const double frame = g_pPlayKernel->GetDisplayedFrame();
    EXPECT_NEAR(frame, 50, 1);
    // The position is compared with the frame read just above, so nothing may step the output
    // between the two.
    const int x = view->GetPlayheadX(0);
    EXPECT_EQ(x, view->XOfFrame(frame));
    EXPECT_EQ(PixelAt(*view, x, 10), COLOR_TIM_CURSOR);
    EXPECT_NE(PixelAt(*view, x + 3, 10), COLOR_TIM_CURSOR);
    s.program->ui.SavePng(*view, "editor-play-cursor.png");

    // An unchanged position invalidates nothing.
    view->ValidateRect(nullptr);
    view->UpdatePlayCursor(FALSE);
    RECT dirty{};
    EXPECT_FALSE(::GetUpdateRect(view->m_hWnd, &dirty, FALSE));
    // The position is still the same, so it is the TRUE argument that forces the invalidation.
    view->UpdatePlayCursor(TRUE);
    ASSERT_TRUE(::GetUpdateRect(view->m_hWnd, &dirty, FALSE));
    // GetUpdateRect gives the box around the whole region, so the limit of 90 pixels holds for all
    // strips together.
    EXPECT_LE(dirty.right - dirty.left, 90) << "narrow strips, not the whole view";
}

TEST(EditorView, SelectionFramesAreDottedAndSolidOnceCleared)
{
    TimelineSession s(EveryKind());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    CComponentBase* item = view->GetTrackWindow(0)->GetItem(0);
    // Counts line-coloured pixels along the item's last row, which is bottom - 1 because bottom is
    // exclusive. Four pixels are left out at each end to keep clear of the corners: a clip 200
    // pixels wide gives 192 samples.
    auto framePixels = [&] {
        int n = 0;
        for (int x = item->m_Rect.left + 4; x < item->m_Rect.right - 4; ++x)
            n += PixelAt(*view, x, item->m_Rect.bottom - 1) == GRAY_LINE;
        return n;
    };
    item->SetSelState(1);
    view->Invalidate(FALSE);
    view->UpdateWindow();
    const int dotted = framePixels();
    EXPECT_GT(dotted, 20);
    // For the 200 pixel clip the dotted count must lie between 20 and 180, so the test does not
    // depend on the exact dot pattern or its phase.
    EXPECT_LT(dotted, item->m_Rect.right - item->m_Rect.left - 20) << "dotted, not solid";
    s.program->ui.SavePng(*view, "editor-selection.png");
    // The timer's pass moves the dots on the UI thread.
    view->RedrawSelectionFrames();
    // Counted with no Invalidate or UpdateWindow in between, so RedrawSelectionFrames itself must
    // leave the frame on the screen.
    EXPECT_GT(framePixels(), 20);
    item->SetSelState(0);
    view->Invalidate(FALSE);
    view->UpdateWindow();
    // An unselected item's edge is a solid line.
    EXPECT_EQ(framePixels(), item->m_Rect.right - item->m_Rect.left - 8);
}

TEST(EditorView, ReloadAfterTheTrackListChangedMakesTheWindowsAnew)
{
    TimelineSession s(EveryKind());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetTrackWindowCount(), 5);
    {
        // The track goes straight into the project's own timeline, so the view still shows the old
        // list until ReloadTimeline.
        CTimeline* timeline = g_pProject->m_Timelines.GetAt(0);
        auto* audio = new CTrack;
        audio->type = TRACK_AUDIO;
        timeline->m_Tracks.InsertAt(0, audio);
    }
    view->ReloadTimeline(TRUE);
    // Seven tracks now, six with windows; the movie track has moved to index 5, so the last window
    // belongs to track 6.
    ASSERT_EQ(view->GetTrackWindowCount(), 6);
    EXPECT_EQ(view->GetTrackWindow(0)->m_Label, "A1");
    EXPECT_EQ(view->GetTrackWindow(1)->m_Label, "V1");
    EXPECT_EQ(view->GetTrackWindow(1)->GetItemCount(), 4) << "the video track's clips moved down with it";
    EXPECT_EQ(view->GetWindowTrackIndex(5), 6);
    // The clip info has a slot for every project track, the movie track included, unlike the
    // windows.
    EXPECT_EQ(view->m_TrackClipInfo.size(), 7u);
    EXPECT_EQ(view->GetWindowTrackIndex(6), -1);
    EXPECT_EQ(view->GetTrackWindow(-1), nullptr);
    // A track lower than its margins gives its items no height, never a negative one.
    g_pProject->m_Timelines.GetAt(0)->m_Tracks.GetAt(1)->height = 1;
    view->ReloadTimeline(TRUE);
    // The item is fetched again after the reload, as pointers taken before it may no longer be
    // valid.
    CComponentBase* flat = view->GetTrackWindow(1)->GetItem(0);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->Height(), 0);
    RECT r{};
    // Six windows end at index 5, so 6 is the first one out of range; a null rect is refused with
    // the same -1.
    EXPECT_EQ(view->GetTrackScreenRect(6, &r), -1);
    EXPECT_EQ(view->GetTrackScreenRect(0, nullptr), -1);
}

TEST(EditorView, MoreThan255TracksAllGetHeaderSlots)
{
    // 260 is more than an 8-bit index can hold. Every clip covers 1000 ms, so each slot has a clip
    // to find at the play position.
    TimelineSpec many{"Many", "Many", 4000, {}};
    for (int i = 0; i < 260; ++i)
        many.tracks.push_back({TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, nullptr}}});
    TimelineSession s({many});
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetTrackWindowCount(), 260);
    g_pPlayKernel->Locate(1000, 0);
    StepOutput(2);
    EXPECT_EQ(view->RefreshTrackClipInfo(), 0);
    ASSERT_EQ(view->m_TrackClipInfo.size(), 260u);
    EXPECT_EQ(view->m_TrackClipInfo[259].found, 1);
    // An index cut to eight bits would show here as 3 (259 - 256).
    EXPECT_EQ(view->m_TrackClipInfo[259].trackIndex, 259);
}

TEST(EditorView, CommittingMarkersWritesOnlyTheItemsWhoseMarkersChanged)
{
    TimelineSession s(EveryKind());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    // Items work on their own copy of a clip, m_Clip, and CommitMarkers carries marker changes
    // from there to the project.
    CTimelineBaseTrack* video = view->GetTrackWindow(0);
    CComponentBase* marked = video->GetItem(0);
    CComponentBase* untouched = video->GetItem(1);
    auto* marker = new CMarkerPoint;
    marker->time = 1000;
    marker->number = 1;
    marked->m_Clip.m_Markers.Add(marker);
    // The marker was added to the copy directly, so the item has to be flagged by hand; the flag
    // is what lets CommitMarkers tell it from its neighbour.
    marked->MarkMarkersChanged();
    // A command changed the second clip in the project after the item took its copy.
    CComponentList& stored = g_pProject->m_Timelines.GetAt(0)->m_Tracks.GetAt(0)->m_Components;
    // Only the project's record is renamed; the second item still holds "Image", and writing that
    // copy back would undo the rename.
    SetRecordText(stored.GetAt(1)->title, sizeof stored.GetAt(1)->title, "Renamed");
    video->CommitMarkers();
    EXPECT_EQ(stored.GetAt(0)->m_Markers.GetCount(), 1);
    EXPECT_STREQ(stored.GetAt(1)->title, "Renamed") << "the stale copy was not written back";
    // The commit clears the flag, so a later commit does not write the same markers again.
    EXPECT_EQ(marked->m_MarkersChanged, 0);
    (void)untouched;
    view->Invalidate(FALSE);
    view->UpdateWindow();
    s.program->ui.SavePng(*view, "editor-marker.png");
}
