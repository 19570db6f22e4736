/*
 * Hosts the level strips, brings samples from the play kernel to them and carries fader moves
 * back. The sampler thread collects the levels of the playing audio clips into the ring, and the
 * display thread picks the sample that fits the frame on show and sets the strips. The UI thread
 * builds and lays out the strips and, on a timer, applies fader values left by the display thread.
 * A fader command runs ApplyVolumes, which updates the view's timeline copy, the project and the
 * kernel. m_StripsLock guards the strips; where the track list lock is needed too, it is taken
 * second.
 */
#include "monitor/VUMeterView.h"

#include "kernel/AppPlayKernel.h"
#include "model/ComponentTypes.h"
#include "model/Project.h"
#include "monitor/MonitorViews.h"
#include "monitor/VUMeterDialog1C.h"
#include "monitor/VUMeterDialog2C.h"
#include "monitor/PreviewTrimView.h"
#include "monitor/VUMeterTool.h"
#include "res/CommandIds.h"
#include "res/MonitorIds.h"

#include <cmath>
#include <cstdio>
#include <cstring>

CVUMeterView* g_pVUMeterView = nullptr;

BEGIN_MESSAGE_MAP(CVUMeterView, CCustomFormView)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_COMMAND(ID_TIMELINE2_CHANGE_VOLUME, OnChangeVolume)
    ON_COMMAND(ID_VUMETER_CHANGE_MODE_CLIP, OnChangeMode)
    ON_COMMAND(ID_VUMETER_CHANGE_MODE_LEVEL, OnChangeMode)
END_MESSAGE_MAP()

namespace {

// A fader value from a file or the registry, within the fader's range.
float ClampFader(float value)
{
    // NaN and both infinities give 0. Finite values are limited, so 130 gives 100 and -5 gives 0.
    if (!std::isfinite(value))
        return 0;
    return std::min(100.0f, std::max(0.0f, value));
}

// Copying the bytes works at any offset in the block, aligned for a float or not.
float ReadFloat(const uint8_t* at)
{
    float value = 0;
    memcpy(&value, at, sizeof value);
    return value;
}

constexpr int32_t kAudioClipType = 2;

bool IsAudio(const CTrack* track) { return track && track->type == TRACK_AUDIO; }

}  // namespace

// The refresh event is manual-reset because both threads wait for it; an auto-reset event would
// wake just one of them. DisplayThread resets it.
CVUMeterView::CVUMeterView()
    : CCustomFormView(IDD_VUMETER_VIEW), m_pRing(std::make_unique<CVULevelRing>(64)),
      m_RefreshEvent(CreateEvent(nullptr, TRUE, FALSE, nullptr))
{
    g_pVUMeterView = this;
}

CVUMeterView::~CVUMeterView()
{
    // The threads use the events, the strips and the ring, so they end before those go.
    StopThreads();
    if (m_RefreshEvent)
        CloseHandle(m_RefreshEvent);
    for (HANDLE h : {m_SamplerStop, m_DisplayStop})
        if (h)
            CloseHandle(h);
    DestroyStrips();
    {
        CLightLockHolder hold(m_StripsLock);
        delete m_pTool;
        m_pTool = nullptr;
    }
    // A newer view may have put itself here already, and its pointer must stay.
    if (g_pVUMeterView == this)
        g_pVUMeterView = nullptr;
}

// --- Master block ---

float CVUMeterView::MasterValue1() const { return ClampFader(ReadFloat(m_MasterBlock + 4)); }
// The second value comes first in the block: bytes 0 to 3 hold value 2, bytes 4 to 7 value 1, and
// byte 8 the link flag. Value 1 drives the left fader and value 2 the right one.
float CVUMeterView::MasterValue2() const { return ClampFader(ReadFloat(m_MasterBlock + 0)); }

void CVUMeterView::SetMasterValues(float value1, float value2)
{
    value1 = ClampFader(value1);
    value2 = ClampFader(value2);
    memcpy(m_MasterBlock + 4, &value1, sizeof value1);
    memcpy(m_MasterBlock + 0, &value2, sizeof value2);
}

// The block runs from the VU field of the header up to the mode word.
void CVUMeterView::LoadMasterBlock()
{
    if (!g_pProject)
        return;
    // The assertion ties the block size to the header's layout, so the copy ends right before the
    // mode word.
    static_assert(offsetof(CProjectHeader, vuMeterMode) - offsetof(CProjectHeader, vuMeterBlock) == kVUMasterBlockSize);
    memcpy(m_MasterBlock, &g_pProject->m_Header.vuMeterBlock, kVUMasterBlockSize);
    // Both floats are read before either is written back, and their limited values replace what
    // the project held in the view's copy only.
    SetMasterValues(ReadFloat(m_MasterBlock + 4), ReadFloat(m_MasterBlock + 0));
}

void CVUMeterView::StoreMasterBlock()
{
    if (g_pProject)
        memcpy(&g_pProject->m_Header.vuMeterBlock, m_MasterBlock, kVUMasterBlockSize);
}

// --- Life ---

void CVUMeterView::RefreshCopyFromProject()
{
    // Until the timeline window hands one over, the project's active timeline.
    bool known = false;
    if (g_pProject) {
        CLightLockHolder hold(g_pProject->m_Timelines.m_OuterLock);
        known = g_pProject->m_Timelines.FindById(m_Timeline.id) != nullptr;
    }
    if (g_pProject && !known) {
        int32_t active = 0;
        memcpy(&active, &g_pProject->m_Header.activeTab, sizeof active);
        // An active index outside the project's timelines falls back to the first timeline.
        ReloadTimelineCopy(m_Timeline, active >= 0 && active < g_pProject->m_Timelines.GetCount() ? active : 0);
    }
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    int tracks = 0;
    {
        CLightLockHolder hold(m_Timeline.m_Tracks.m_OuterLock);
        tracks = m_Timeline.m_Tracks.GetCount();
    }
    // Waiting samples are indexed by the old track list, so the ring is emptied and sized anew
    // with each refreshed copy.
    m_pRing->Reset(tracks);
}

void CVUMeterView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    if (g_pProject) {
        DestroyStrips();
        LoadMasterBlock();
        {
            CLightLockHolder hold(m_StripsLock);
            RefreshCopyFromProject();
        }
        BuildStrips();
        LayoutStrips();
        ApplyFaderValues();
        Invalidate();
        UpdateWindow();
    }
    CreateTool();
    // The strips must exist by now, because ApplyVolumes reads the faders. TRUE keeps this first
    // pass from marking the project as modified. The threads start after it, when the ring has its
    // size.
    ApplyVolumes(TRUE);
    StartThreads();
    SetTimer(kFaderTimer, m_FaderPace.Period());
}

void CVUMeterView::OnUpdate(CView*, LPARAM, CObject*)
{
    // Runs the panel's handler as if the user had chosen, so a document update writes the combo's
    // mode into the project header.
    if (m_pTool && m_pTool->m_hWnd)
        m_pTool->OnSelChangeMode();
}

void CVUMeterView::CreateTool()
{
    CLightLockHolder hold(m_StripsLock);
    delete m_pTool;
    m_pTool = new CVUMeterTool(this);
    m_pTool->ShowChild(this);
    if (CWnd* place = GetDlgItem(IDC_TOOL_PLACE)) {
        RECT r;
        place->GetWindowRect(&r);
        ScreenToClient(&r);
        m_pTool->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

// Null returns -1 and changes nothing. The strips carry the track ids and positions of the old
// timeline, so they are destroyed before the copy is refreshed and built again after it.
int CVUMeterView::SetTimeline(CTimeline* timeline, int)
{
    if (!timeline)
        return -1;
    {
        CLightLockHolder hold(m_StripsLock);
        CLightLockHolder copyLock(m_Timeline.m_Lock);
        m_Timeline = *timeline;
    }
    if (g_pProject) {
        DestroyStrips();
        LoadMasterBlock();
        {
            CLightLockHolder hold(m_StripsLock);
            RefreshCopyFromProject();
        }
        BuildStrips();
        LayoutStrips();
        ApplyFaderValues();
        Invalidate();
        UpdateWindow();
    }
    return 0;
}

void CVUMeterView::RequestRefresh()
{
    if (m_RefreshEvent)
        SetEvent(m_RefreshEvent);
}

// --- Strips ---

void CVUMeterView::DestroyStrips()
{
    // The lock is held for the whole teardown, so the display thread finds either complete strips
    // or none. A second call finds null pointers and empty lists and does nothing.
    CLightLockHolder hold(m_StripsLock);
    delete m_pMain;
    m_pMain = nullptr;
    delete m_pPreview;
    m_pPreview = nullptr;
    for (auto* s : m_Strips1C)
        delete s;
    for (auto* s : m_Strips2C)
        delete s;
    m_Strips1C.clear();
    m_Strips2C.clear();
    // These entries only point at strips owned by m_Strips1C, so they are dropped without a
    // delete.
    m_StripByTrack.clear();
}

void CVUMeterView::BuildStrips()
{
    DestroyStrips();
    CLightLockHolder hold(m_StripsLock);
    m_pMain = new VUMeterDialog2C(this);
    // The main flag, title and link are used by the strip's OnInitDialog, so they are set before
    // ShowChild.
    m_pMain->m_Main = 1;
    m_pMain->m_TitleText = "Main";
    m_pMain->m_Link = MasterLink() ? 1 : 0;
    m_pMain->ShowChild(this);
    m_pMain->SetFaders(MasterValue1(), MasterValue2());
    m_pMain->SetWindowPos(nullptr, 2, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (HasPreviewStrip()) {
        m_pPreview = new VUMeterDialog2C(this);
        m_pPreview->m_TitleText = "Preview";
        m_pPreview->ShowChild(this);
    }
    CLightLockHolder tracks(m_Timeline.m_Tracks.m_OuterLock);
    const int count = m_Timeline.m_Tracks.GetCount();
    // There is one entry for each track, null where the track is not audio, so a track index from
    // the ring can be used directly. Tracks video, audio, audio give null, A1, A2.
    m_StripByTrack.assign(size_t(count), nullptr);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        CTrack* track = m_Timeline.m_Tracks.GetAt(i);
        if (!IsAudio(track))
            continue;
        auto* strip = new VUMeterDialog1C(this);
        strip->m_TitleText.Format("A%d", ++n);
        strip->m_TrackId = track->id;
        float level = 0;
        memcpy(&level, &track->fader1, sizeof level);
        // The slider has no window yet, so the value is only stored here, and OnInitDialog sets
        // the slider from it.
        strip->SetFader(ClampFader(level));
        strip->ShowChild(this);
        m_Strips1C.push_back(strip);
        m_StripByTrack[size_t(i)] = strip;
    }
}

VUMeterDialog1C* CVUMeterView::FindStrip(int64_t trackId)
{
    for (auto* s : m_Strips1C)
        if (s->m_TrackId == trackId)
            return s;
    return nullptr;
}

SIZE CVUMeterView::GetLayoutSize()
{
    // The unscaled width is 70 for each two-channel strip plus 4, and 36 for each audio track.
    // With the preview strip and three audio tracks that makes 144 + 108 = 252.
    int w0 = HasPreviewStrip() ? 144 : 74;
    {
        CLightLockHolder hold(m_Timeline.m_Tracks.m_OuterLock);
        for (int i = 0; i < m_Timeline.m_Tracks.GetCount(); ++i)
            if (IsAudio(m_Timeline.m_Tracks.GetAt(i)))
                w0 += 36;
    }
    return SIZE{w0, 203};
}

void CVUMeterView::LayoutStrips()
{
    // Scroll bars coming or going size the view again from inside this pass.
    if (!m_hWnd || m_InLayout)
        return;
    m_InLayout = true;
    const SIZE unit = GetLayoutSize();
    RECT client;
    GetClientRect(&client);
    // The larger of client and unit size keeps the scale at 1 or above, so strips never shrink
    // below their unit width. A client 504 wide over a unit of 252 doubles them to 140 and 72.
    const int W = std::max<int>(client.right, unit.cx), H = std::max<int>(client.bottom, unit.cy);
    {
        CLightLockHolder hold(m_StripsLock);
        const double sx = unit.cx ? double(W) / unit.cx : 1, sy = unit.cy ? double(H) / unit.cy : 1;
        // The hidden panel keeps its window and its combo box, which OnUpdate still uses.
        if (m_pTool && m_pTool->m_hWnd)
            m_pTool->ShowWindow(SW_HIDE);
        const int height = int(203 * sy);
        // The position stays a double, so fractions cut from single strips do not add up to a
        // drift across many.
        double x = 1;
        for (VUMeterDialog2C* strip : {m_pMain, m_pPreview}) {
            if (!strip || !strip->m_hWnd)
                continue;
            strip->MoveWindow(int(x), 0, int(70 * sx), height, TRUE);
            strip->ShowWindow(SW_SHOW);
            strip->Invalidate();
            x += 70 * sx;
        }
        for (auto* strip : m_Strips1C) {
            if (!strip->m_hWnd)
                continue;
            strip->MoveWindow(int(x), 0, int(36 * sx), height, TRUE);
            strip->ShowWindow(SW_SHOW);
            strip->Invalidate();
            strip->UpdateWindow();
            x += 36 * sx;
        }
    }
    // This runs after the strips lock is released but with m_InLayout still set, which turns away
    // the size messages it can cause.
    SetScrollSizes(MM_TEXT, SIZE{W - 20, H - 20});
    m_InLayout = false;
}

void CVUMeterView::ApplyFaderValues()
{
    // In clip mode the faders follow the playing clips through DisplayLevels, so the track levels
    // must not overwrite them.
    if (ProjectVUMeterMode() != 0)
        return;
    CLightLockHolder hold(m_StripsLock);
    CLightLockHolder tracks(m_Timeline.m_Tracks.m_OuterLock);
    if (m_pMain) {
        m_pMain->SetFaders(MasterValue1(), MasterValue2());
        m_pMain->m_Link = MasterLink() ? 1 : 0;
    }
    for (int i = 0; i < m_Timeline.m_Tracks.GetCount(); ++i) {
        CTrack* track = m_Timeline.m_Tracks.GetAt(i);
        if (!IsAudio(track))
            continue;
        if (VUMeterDialog1C* strip = FindStrip(track->id)) {
            float level = 0;
            memcpy(&level, &track->fader1, sizeof level);
            strip->SetFader(ClampFader(level));
        }
    }
}

// --- Volumes back to the project and the kernel ---

void CVUMeterView::ReadFaderValues(int mode)
{
    CLightLockHolder hold(m_StripsLock);
    if (m_pMain) {
        float left = 0, right = 0;
        m_pMain->GetFaders(&left, &right);
        SetMasterValues(left, right);
        m_MasterBlock[8] = uint8_t(m_pMain->m_Link ? 1 : 0);
    }
    CLightLockHolder tracks(m_Timeline.m_Tracks.m_OuterLock);
    for (int i = 0; i < m_Timeline.m_Tracks.GetCount(); ++i) {
        CTrack* track = m_Timeline.m_Tracks.GetAt(i);
        if (!IsAudio(track))
            continue;
        VUMeterDialog1C* strip = FindStrip(track->id);
        if (!strip)
            continue;
        float value = strip->m_FaderValue;
        strip->GetFader(&value);
        // The mode picks which pair of track fields takes the fader value; the other pair keeps
        // what it had.
        if (mode == 1) {
            memcpy(&track->float0EC, &value, sizeof value);
            memcpy(&track->float0F0, &value, sizeof value);
        } else {
            memcpy(&track->fader1, &value, sizeof value);
            memcpy(&track->fader2, &value, sizeof value);
        }
    }
}

// Reads the faders first and then passes the result outward: the master block to the header, track
// or clip volumes to the project, and master levels with change notices to the kernel. Without a
// kernel the header and, in mode 0, the track levels are still updated. With initial set, both
// notices go out even if no volume was changed.
void CVUMeterView::ApplyVolumes(BOOL initial)
{
    if (!g_pProject)
        return;
    const int mode = ProjectVUMeterMode();
    ReadFaderValues(mode);
    StoreMasterBlock();
    // A fader move is a change of the project that has to be saved.
    if (!initial)
        ++g_pProject->m_Modified;
    bool timelineChanged = false, mixChanged = false;
    if (mode == 0) {
        g_pProject->SetTrackLevels(&m_Timeline);
        mixChanged = true;
    } else if (g_pPlayKernel) {
        // The matching bindings are copied under their lock, so the project calls below run
        // without holding it.
        std::vector<CompPlayerBind> playing;
        {
            CLightLockHolder hold(g_pPlayKernel->bindingsLock, 11);
            for (const CompPlayerBind* b : g_pPlayKernel->bindings)
                if (b && b->activeIndex != -1 && b->inside && b->clipType == kAudioClipType)
                    playing.push_back(*b);
        }
        CLightLockHolder tracks(m_Timeline.m_Tracks.m_OuterLock);
        const int trackCount = m_Timeline.m_Tracks.GetCount();
        auto clipGain = [&](int index) {
            float gain = 0;
            memcpy(&gain, &m_Timeline.m_Tracks.GetAt(index)->float0EC, sizeof gain);
            return gain;
        };
        int moved = -1;
        float v = 0;
        for (int i = 0; i < trackCount; ++i)
            if (m_Timeline.m_Tracks.GetAt(i)->id == g_LastFaderTrackId.load()) {
                moved = i;
                // The gain is cut to a whole number, so 57.8 gives 57 for the moved clip and its
                // partners.
                v = float(int(clipGain(i)));
            }
        // This points into playing, which must not change from here on. The loops take references,
        // so comparing &b with it finds the same element.
        const CompPlayerBind* movedClip = nullptr;
        for (const auto& b : playing)
            if (moved >= 0 && b.track == moved) {
                movedClip = &b;
                break;
            }
        // Two playing clips are partners when one names the other as its shared source or both
        // name the same nonzero source. If clip 7 is moved, a playing clip with sharedSourceId 7
        // follows it.
        auto isPartner = [&](const CompPlayerBind& b) {
            if (!movedClip || &b == movedClip)
                return false;
            return b.sharedSourceId == movedClip->clipId || b.clipId == movedClip->sharedSourceId ||
                   (b.sharedSourceId != 0 && b.sharedSourceId == movedClip->sharedSourceId);
        };
        for (const auto& b : playing) {
            if (b.track < 0 || b.track >= trackCount)
                continue;
            float e = clipGain(b.track);
            // The moved value also goes into the track fields of the clip's own track, so the
            // timeline copy agrees with the volume given to the project.
            if (b.setting3AB == 0 && movedClip && (&b == movedClip || isPartner(b))) {
                CTrack* own = m_Timeline.m_Tracks.GetAt(b.track);
                memcpy(&own->float0EC, &v, sizeof v);
                memcpy(&own->float0F0, &v, sizeof v);
                e = v;
            }
            // The volume goes to the shared source when there is one. A clip with both
            // linkedClipId and setting3AE nonzero keeps its own id as the target.
            int64_t target = b.clipId;
            if (b.sharedSourceId != 0 && !(b.linkedClipId != 0 && b.setting3AE != 0))
                target = b.sharedSourceId;
            g_pProject->SetComponentVolume(target, e);
            // Samples taken before the move still hold the old volume and would pull the fader
            // back when they are displayed.
            m_pRing->SetVolumeAll(b.track, int(e));
            timelineChanged = true;
        }
    }
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->SetMasterAudioLevels(int(MasterValue1()), int(MasterValue2()));
    if (timelineChanged || initial) {
        g_pPlayKernel->TimelineChanged();
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, ID_TIMELINE2_CLIP_VOLUME_CHANGED, 0);
    }
    if (mixChanged || initial)
        g_pPlayKernel->MixChanged();
}

void CVUMeterView::OnChangeVolume() { ApplyVolumes(FALSE); }

void CVUMeterView::OnChangeMode()
{
    // In clip mode this returns at once. The raised tick then makes the display thread's next pass
    // a full one, which sets the faders from the clips without waiting for the fourth pass.
    ApplyFaderValues();
    m_DisplayTick = 1000;
}

// --- Threads ---

void CVUMeterView::SampleLevels()
{
    if (!g_pPlayKernel || !m_pRing)
        return;
    const int tracks = m_pRing->TrackCount();
    if (m_Sample.TrackCount() != tracks)
        m_Sample.Resize(tracks);
    m_Sample.frame = int64_t(g_pPlayKernel->GetCurrentFrame());
    for (int t = 0; t < tracks; ++t) {
        // m_Sample keeps its levels between calls, so a meter falls by a quarter each pass, 80 to
        // 60, 45 and 33, until a nonzero peak below replaces the value.
        m_Sample.level[size_t(t)] = int(float(m_Sample.level[size_t(t)]) * 0.75f);
        m_Sample.volume[size_t(t)] = 100;
        m_Sample.updates[size_t(t)] = 0;
    }
    {
        CLightLockHolder hold(g_pPlayKernel->bindingsLock, 10);
        for (const CompPlayerBind* b : g_pPlayKernel->bindings) {
            if (!b || b->activeIndex == -1 || !b->inside || b->clipType != kAudioClipType)
                continue;
            const int t = b->track;
            if (t < 0 || t >= tracks)
                continue;
            if (b->audioPeak != 0)
                m_Sample.level[size_t(t)] = b->audioPeak;
            // If several clips play on one track, the last binding decides the volume, and the
            // last one with a nonzero peak decides the level.
            m_Sample.volume[size_t(t)] = b->clipLevel;
            ++m_Sample.updates[size_t(t)];
        }
    }
    // A full ring drops this sample, while the fall of the levels goes on in m_Sample.
    m_pRing->Push(m_Sample);
}

void CVUMeterView::DisplayLevels(bool fullTick)
{
    if (!g_pPlayKernel || !m_pRing)
        return;
    const bool running = g_pPlayKernel->IsOutputRunning() != 0;
    const double shown = g_pPlayKernel->GetDisplayedFrame();
    const double current = g_pPlayKernel->GetCurrentFrame();
    const int mode = ProjectVUMeterMode();
    CVULevelFrame frame;
    bool found = false;
    // While output runs, samples behind the frame on show are dropped, and the first one that
    // reaches it is used but stays in the ring for the next pass. With 100, 103 and 106 waiting
    // and 102 on show, 100 is popped and 103 is used.
    if (running) {
        while (m_pRing->Peek(&frame, 20)) {
            if (shown <= current && shown <= double(frame.frame)) {
                found = true;
                break;
            }
            m_pRing->Pop();
        }
    } else {
        // With output stopped there is no moving frame to match, so the newest sample is shown and
        // the older ones are discarded.
        found = m_pRing->PopNewest(&frame);
    }
    if (!found)
        return;
    int left = 0, right = 0;
    g_pPlayKernel->GetMasterAudioMeters(&left, &right);
    const BOOL saturated = g_AudioSaturationCount.load() != 0;
    CLightLockHolder hold(m_StripsLock);
    CLightLockHolder tracks(m_Timeline.m_Tracks.m_OuterLock);
    if (m_pMain)
        m_pMain->SetLevels(float(left), float(right), saturated);
    // The sample was copied before the strips were locked and may belong to another track list, so
    // the shorter of the two limits the loop.
    const int count = std::min<int>(int(m_StripByTrack.size()), frame.TrackCount());
    for (int b = 0; b < count; ++b) {
        VUMeterDialog1C* strip = m_StripByTrack[size_t(b)];
        if (!strip)
            continue;
        const int volume = frame.updates[size_t(b)] == 0 ? 100 : frame.volume[size_t(b)];
        strip->SetLevel(float(frame.level[size_t(b)]));
        // Levels change on each pass, but faders follow the clip volumes only on full ticks in
        // clip mode.
        if (fullTick && mode == 1)
            strip->SetFader(float(volume));
    }
}

DWORD WINAPI CVUMeterView::SamplerThread(LPVOID param)
{
    auto* view = static_cast<CVUMeterView*>(param);
    const HANDLE waits[2] = {view->m_SamplerStop, view->m_RefreshEvent};
    // The wait reports the lowest signaled index, so a stop wins over a refresh event that is
    // still set. Otherwise 50 ms of waiting and 10 ms of sleep give a sample about every 60 ms.
    while (WaitForMultipleObjects(2, waits, FALSE, 50) != WAIT_OBJECT_0) {
        view->SampleLevels();
        Sleep(10);
    }
    return 0;
}

DWORD WINAPI CVUMeterView::DisplayThread(LPVOID param)
{
    auto* view = static_cast<CVUMeterView*>(param);
    const HANDLE waits[2] = {view->m_DisplayStop, view->m_RefreshEvent};
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, 70);
        if (woke == WAIT_OBJECT_0)
            break;
        bool full = false;
        if (++view->m_DisplayTick >= 4) {
            view->m_DisplayTick = 0;
            full = true;
        }
        view->DisplayLevels(full);
        // The event is reset only after the pass. Until then it stays set for the sampler, which
        // goes on sampling with just its 10 ms sleep between passes.
        if (woke == WAIT_OBJECT_0 + 1)
            ResetEvent(view->m_RefreshEvent);
        Sleep(10);
    }
    return 0;
}

void CVUMeterView::StartThreads()
{
    if (!MonitorThreadsMayRun())
        return;
    // The stop event is created before its thread, which copies the handle when it starts. The
    // null checks keep a second call from starting a second pair of threads.
    if (!m_SamplerStop)
        m_SamplerStop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!m_SamplerThread)
        m_SamplerThread = CreateThread(nullptr, 0, SamplerThread, this, 0, nullptr);
    if (!m_DisplayStop)
        m_DisplayStop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!m_DisplayThread)
        m_DisplayThread = CreateThread(nullptr, 0, DisplayThread, this, 0, nullptr);
}

// The thread ends by its event. The wait serves the window calls of other
// threads (a strip repaint the display thread waits for), and it is never
// abandoned: the thread reads this view, so the view outlives it.
void CVUMeterView::StopThread(HANDLE& thread, HANDLE stop)
{
    // Leaving before SetEvent matters: the stop event is auto-reset, and a signal with no thread
    // to take it would end the next thread at once.
    if (!thread)
        return;
    SetEvent(stop);
    Sleep(0);
    if (WaitForSingleObject(thread, kThreadStopWait) == WAIT_TIMEOUT)
        WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    // The parameter is a reference to the view's member, so clearing it makes a second stop do
    // nothing and lets StartThreads create the thread again.
    thread = nullptr;
}

void CVUMeterView::StopThreads()
{
    StopThread(m_DisplayThread, m_DisplayStop);
    StopThread(m_SamplerThread, m_SamplerStop);
}

// --- Messages ---

void CVUMeterView::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    LayoutStrips();
}

// The strips paint themselves. CPaintDC marks the view's area as painted; without it WM_PAINT
// would keep coming.
void CVUMeterView::OnPaint() { CPaintDC dc(this); }

void CVUMeterView::OnTimer(UINT_PTR id)
{
    if (id != kFaderTimer)
        return;
    bool busy = g_pPlayKernel && g_pPlayKernel->GetState() == KERNEL_PLAYING;
    {
        CLightLockHolder hold(m_StripsLock);
        // ApplyPendingFader stands first in the condition, so it runs for every strip even when
        // busy is already true.
        for (auto* strip : m_Strips1C)
            busy = strip->ApplyPendingFader() || busy;
    }
    // Stopped with no fader moved by the kernel, the timer slows down.
    if (const UINT period = m_FaderPace.Next(busy))
        SetTimer(kFaderTimer, period);
}

// The threads call into the strips: they end before the strips' windows go.
void CVUMeterView::OnDestroy()
{
    StopThreads();
    KillTimer(kFaderTimer);
    DestroyStrips();
    CCustomFormView::OnDestroy();
}
