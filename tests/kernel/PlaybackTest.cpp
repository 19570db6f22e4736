// A timeline played end to end on the null output in stepping mode: the
// bindings, the tick, the two mixers and the output queue. The test source
// paints each clip's id and media frame into its pictures, so every output
// frame tells which frame of which clip reached the device.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <future>
#include <thread>

#include "KernelTestSupport.h"
#include "NumberedSource.h"
#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "kernel/MultiGraphAudioMixer.h"
#include "kernel/MultiGraphVideoMixer.h"
#include "kernel/SingleOutPlayer.h"
#include "model/EffectDissolve.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "model/Timeline.h"
#include "sources/DecSubgraph.h"
#include "tests/sources/SourceMedia.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct ClipSpec {
    int64_t id;
    int track;
    double start, stop, trimIn;
    const char* file = "cam.media";
    int type = COMPONENT_VIDEO;
};

class Playback : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TESSARO_NULL_DEVICE_STEPPING", "1", 1);
        saved_ = g_AppConfig.m_MainConfig;
        auto& config = g_AppConfig.m_MainConfig;
        config.iPlayMovieRange = 0;
        config.iStopPlayerOnFrameLost = 0;
        config.iPrebufferMode = 2;
        config.iTCOverlay = 0;
        config.iUse32BitsMode = 0;
        config.iUseMultiThreadMixer = 0;
        Configure(config);
        media_ = folder_.MixDevices() + "/..";
        for (const char* name : {"cam.media", "other.media", "MONO.media", "SLOW.media", "QUIET.media"}) std::ofstream(media_ + "/" + name) << "media";
        MultiGraphManager::SetSourceFactory([](int) { return new NumberedSource; });
        g_pDeviceManager = new DeviceManager;
        g_pDeviceManager->Initialize();
        kernel_ = new AppPlayKernel;
        g_pPlayKernel = kernel_;
        g_pProject = &project_;
        ASSERT_EQ(kernel_->Init(&mode_, nullptr, nullptr, nullptr, nullptr), 0);
    }
    void TearDown() override
    {
        g_pPlayKernel = nullptr;
        delete kernel_;
        delete g_pDeviceManager;
        g_pDeviceManager = nullptr;
        g_pProject = nullptr;
        MultiGraphManager::SetSourceFactory(nullptr);
        g_AppConfig.m_MainConfig = saved_;
        unsetenv("TESSARO_NULL_DEVICE_STEPPING");
        EXPECT_TRUE(WaitFor([] { return NumberedSource::live == 0; })) << "sources left behind";
    }

    // Settings a test needs before the kernel starts reading them.
    virtual void Configure(CMainConfig&) {}
    // A timeline of video tracks holding the clips, given to the project and the kernel.
    void Use(int tracks, const std::vector<ClipSpec>& clips, double length = 8000)
    {
        auto* timeline = new CTimeline;
        for (int k = 0; k < tracks; ++k) {
            auto* track = new CTrack;
            track->type = TRACK_VIDEO;
            timeline->m_Tracks.Add(track);
        }
        for (const ClipSpec& c : clips) timeline->m_Tracks.GetAt(c.track)->m_Components.Add(MakeClip(c));
        timeline->length = length;
        project_.AddTimeline(timeline);
        timelineId_ = timeline->id;
        kernel_->SetTimeline(timeline);
    }
    CComponent* MakeClip(const ClipSpec& c)
    {
        auto* clip = new CComponent;
        clip->id = c.id;
        clip->type = c.type;
        clip->start = c.start;
        clip->stop = c.stop;
        clip->trimIn = c.trimIn;
        clip->duration = c.stop - c.start;
        clip->speed = 1.0f;
        clip->videoStreams = 1;
        clip->audioChannels = 2;
        clip->sourceDuration = 60000;
        std::snprintf(clip->mediaPath, sizeof(clip->mediaPath), "%s/%s", media_.c_str(), c.file);
        return clip;
    }
    // Waits until the clips with these ids are bound to open sources.
    bool Bound(const std::vector<int64_t>& ids)
    {
        return WaitFor([&] {
            kernel_->RequestUpdateAndWait(200);
            auto bindings = kernel_->CopyBindings();
            for (int64_t id : ids) {
                bool found = false;
                for (const auto& b : bindings) found = found || (b.clipId == id && b.sourceObject);
                if (!found) return false;
            }
            return true;
        });
    }
    void Step(int frames = 1) { ASSERT_EQ(StepNullOutput(folder_.LinkOf(NULL_PLUGIN), frames), frames); }
    // The picture value of the last frame the device received (all its pixels are one value).
    uint32_t Shown()
    {
        auto bytes = LastNullOutput(folder_.LinkOf(NULL_PLUGIN), true);
        if (bytes.size() < 4) return 0;
        uint32_t value;
        std::memcpy(&value, bytes.data() + bytes.size() / 2, 4);
        return value;
    }
    std::pair<int16_t, int16_t> Heard()
    {
        auto bytes = LastNullOutput(folder_.LinkOf(NULL_PLUGIN), false);
        if (bytes.size() < 8) return {0, 0};
        int16_t lr[2];
        std::memcpy(lr, bytes.data() + 4 * 100, 4);
        return {lr[0], lr[1]};
    }
    double Clock() { return kernel_->GetCurrentTime(); }

    PluginFolder folder_{"playback", {NULL_PLUGIN}};
    std::string media_;
    CMainConfig saved_;
    CDeviceMode mode_;  // 720 x 576 at 25 frames per second
    CProject project_;
    int64_t timelineId_ = 0;
    AppPlayKernel* kernel_ = nullptr;
};

constexpr uint32_t kBlack = 0xFF000000u;

}  // namespace

TEST_F(Playback, ACutBetweenTwoTracksShowsEachClipsFramesInTurn)
{
    // Angle A on track 0 until 2000 ms, angle B on track 1 from there, 1000 ms into its media.
    Use(2, {{11, 0, 0, 2000, 0}, {12, 1, 2000, 4000, 1000}});
    ASSERT_TRUE(Bound({11, 12}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    for (int frame = 0; frame < 70; ++frame) {
        Step();
        const uint32_t expected = frame < 50 ? NumberedSource::PixelOf(11, frame) : NumberedSource::PixelOf(12, frame - 50 + 25);
        ASSERT_EQ(Shown(), expected) << "output frame " << frame;
    }
}

TEST_F(Playback, LocatePauseAndStepShowTheFrameUnderTheClock)
{
    Use(1, {{21, 0, 0, 6000, 400}});
    ASSERT_TRUE(Bound({21}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(5);
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(21, 10 + 4));
    kernel_->Locate(3000, 0);  // during play: the clock moves and play goes on from there
    Step();
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(21, 10 + 75));
    Step();
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(21, 10 + 76));

    kernel_->Pause();
    const double paused = Clock();
    Step(3);
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(21, 10 + int(paused / 40))) << "paused: the frame under the clock";
    kernel_->StepForward();
    Step();
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(21, 10 + int(paused / 40) + 1));
    kernel_->StepBackward();
    kernel_->StepBackward();
    Step();
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(21, 10 + int(paused / 40) - 1));
}

// Paused on a still picture the mixer leaves the frame as it is; a move of the
// clock, a cut or a picture that arrives late (a decoder done after a seek) is
// mixed and shown.
TEST_F(Playback, APausedStillPictureIsMixedOnceAndEveryChangeIsShown)
{
    Use(2, {{31, 0, 0, 6000, 0}, {32, 1, 0, 6000, 0}});
    ASSERT_TRUE(Bound({31, 32}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(3);
    kernel_->Pause();
    kernel_->Locate(1000, 0);
    // Steps a frame apart in time, so the filler has seen every change by the last one.
    auto stepInTime = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    };
    auto showsSoon = [&](uint32_t value) {
        return WaitFor([&] {
            stepInTime(1);
            return Shown() == value;
        });
    };
    stepInTime(12);
    MultiGraphVideoMixer* mixer = kernel_->player->videoMixer;
    const int64_t settled = mixer->framesMixed;
    stepInTime(12);
    EXPECT_EQ(mixer->framesMixed, settled) << "a still screen is mixed again";
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(32, 25)) << "the device keeps the last frame";

    kernel_->StepForward();
    EXPECT_TRUE(showsSoon(NumberedSource::PixelOf(32, 26))) << "a move of the clock";

    CTimeline edited;
    edited.id = timelineId_;
    project_.GetTimeline(&edited);
    edited.m_Tracks.GetAt(1)->m_Components.GetAt(0)->videoDisabled = 1;
    project_.SetTimeline(&edited);
    kernel_->TimelineChanged();
    EXPECT_TRUE(showsSoon(NumberedSource::PixelOf(31, 26))) << "a cut to the angle below while paused";

    NumberedSource* below = nullptr;
    for (const auto& b : kernel_->CopyBindings())
        if (b.clipId == 31) below = static_cast<NumberedSource*>(static_cast<MixSubGraph*>(b.sourceObject));
    ASSERT_NE(below, nullptr);
    below->withhold = true;
    below->trimIn = 400;  // the picture the source will hand out once it has one
    stepInTime(12);
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(31, 26)) << "the last picture stays while none comes";
    below->withhold = false;
    EXPECT_TRUE(showsSoon(NumberedSource::PixelOf(31, 36))) << "a picture arriving without a move of the clock";
}

TEST_F(Playback, ASplitWhilePlayingHandsTheRunningSourceOnWithoutAGap)
{
    Use(1, {{31, 0, 0, 6000, 0}});
    ASSERT_TRUE(Bound({31}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(10);
    const auto before = kernel_->CopyBindings();
    ASSERT_EQ(before.size(), 1u);

    // The editor splits the clip 800 ms ahead of the play time, as a live cut does.
    CTimeline edited;
    edited.id = timelineId_;
    project_.GetTimeline(&edited);
    CTrack* track = edited.m_Tracks.GetAt(0);
    CComponent* first = track->m_Components.GetAt(0);
    first->stop = 1200;
    first->duration = 1200;
    track->m_Components.Add(MakeClip({32, 0, 1200, 6000, 1200}));
    project_.SetTimeline(&edited);
    kernel_->TimelineChanged();
    ASSERT_TRUE(Bound({32}));

    const auto after = kernel_->CopyBindings();
    for (const auto& b : after)
        if (b.clipId == 32) EXPECT_EQ(b.sourceObject, before[0].sourceObject) << "the second piece opened a new source";
    for (int frame = 10; frame < 45; ++frame) {
        Step();
        const uint32_t value = Shown();
        EXPECT_EQ(value & 0xFFFFu, uint32_t(frame)) << "output frame " << frame << ": a gap or a frozen frame at the cut";
        EXPECT_NE(value, kBlack);
    }
}

TEST_F(Playback, ASplitAtThePlayTimeHandsTheSourceOnThoughTheFirstPieceHasEnded)
{
    Use(1, {{35, 0, 0, 6000, 0}});
    ASSERT_TRUE(Bound({35}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(10);
    const auto before = kernel_->CopyBindings();
    ASSERT_EQ(before.size(), 1u);
    // Split at the clock itself: by the time the bindings see it, the first
    // piece no longer lies under the play time.
    const double at = Clock();
    CTimeline edited;
    edited.id = timelineId_;
    project_.GetTimeline(&edited);
    CTrack* track = edited.m_Tracks.GetAt(0);
    CComponent* first = track->m_Components.GetAt(0);
    first->stop = at;
    first->duration = at;
    track->m_Components.Add(MakeClip({36, 0, at, 6000, at}));
    project_.SetTimeline(&edited);
    kernel_->TimelineChanged();
    ASSERT_TRUE(Bound({36}));
    for (const auto& b : kernel_->CopyBindings())
        if (b.clipId == 36) EXPECT_EQ(b.sourceObject, before[0].sourceObject) << "the second piece opened a new source";
    for (int frame = 10; frame < 20; ++frame) {
        Step();
        EXPECT_EQ(Shown() & 0xFFFFu, uint32_t(frame)) << "output frame " << frame;
    }
}

// A live cut keeps the clip's id on the later piece, which goes off air: its
// enable bytes, handed over before any tick has seen the new bindings, must
// not reach the source the earlier piece is playing.
TEST_F(Playback, EnableBytesOfAPieceNotPlayingLeaveTheSharedSourceToThePlayingPiece)
{
    Use(1, {{37, 0, 0, 6000, 0}});
    ASSERT_TRUE(Bound({37}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(10);
    CTimeline edited;
    edited.id = timelineId_;
    project_.GetTimeline(&edited);
    CTrack* track = edited.m_Tracks.GetAt(0);
    CComponent* later = track->m_Components.GetAt(0);
    later->start = 1200;
    later->trimIn = 1200;
    later->duration = 4800;
    later->videoDisabled = 1;
    track->m_Components.Add(MakeClip({38, 0, 0, 1200, 0}));
    project_.SetTimeline(&edited);
    kernel_->TimelineChanged();
    ASSERT_TRUE(Bound({38}));
    void* shared = nullptr;
    for (const auto& b : kernel_->CopyBindings())
        if (b.clipId == 38) shared = b.sourceObject;
    ASSERT_NE(shared, nullptr);
    auto* source = static_cast<MixSubGraph*>(shared);

    CComponent offAir;
    offAir = *later;
    kernel_->UpdateComponentFlags(&offAir);
    EXPECT_EQ(source->m_ClipByte, 0) << "the piece off air blanked the angle playing now";
    std::unique_ptr<CComponent> playing(MakeClip({38, 0, 0, 1200, 0}));
    playing->videoDisabled = 1;
    kernel_->UpdateComponentFlags(playing.get());
    EXPECT_EQ(source->m_ClipByte, 1) << "the piece playing now did not reach its source";
}

TEST_F(Playback, ASourceThatFailsToOpenDoesNotStopPlay)
{
    Use(2, {{41, 0, 0, 4000, 0, "FAIL.media"}, {42, 1, 0, 4000, 0}});
    ASSERT_TRUE(Bound({42}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(5);
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(42, 4));
    EXPECT_EQ(Clock(), 200);
}

TEST_F(Playback, SoundReachesTheOutputWithTheMasterLevelAndMeters)
{
    Use(1, {{5, 0, 0, 4000, 0}});
    ASSERT_TRUE(Bound({5}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(4);
    const int16_t sample = NumberedSource::SampleOf(5);
    EXPECT_EQ(Heard(), std::make_pair(sample, sample)) << "a video clip's sound plays at unity";
    int left = 0, right = 0;
    EXPECT_EQ(kernel_->GetMasterAudioMeters(&left, &right), 0);
    const int peak = int(16.666666 * std::log(double(sample / 2)) - 60);
    EXPECT_EQ(left, peak) << "the master peak meter of a steady tone";
    EXPECT_EQ(right, peak);

    kernel_->SetMasterAudioLevels(100, 0);
    Step(4);
    EXPECT_EQ(Heard(), std::make_pair(int16_t(0), sample)) << "attenuation 100 silences the left output";
}

TEST_F(Playback, ClipPreviewPlaysThePreviewedClipWhereverTheClockIs)
{
    Use(2, {{61, 0, 0, 2000, 0}, {62, 1, 4000, 6000, 2000}});
    ASSERT_TRUE(Bound({61}));
    kernel_->Pause();
    CComponent preview;
    preview.id = 62;
    preview.type = COMPONENT_VIDEO;
    preview.start = 4000;
    preview.stop = 6000;
    preview.trimIn = 2000;
    preview.videoStreams = 1;
    preview.audioChannels = 2;
    std::snprintf(preview.mediaPath, sizeof(preview.mediaPath), "%s/cam.media", media_.c_str());
    ASSERT_EQ(kernel_->BeginClipPreview(&preview, 1), 0);
    kernel_->TimelineChanged();
    ASSERT_TRUE(Bound({62}));
    kernel_->Locate(4400, 0);
    Step(3);
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(62, 50 + 10));
    kernel_->EndClipPreview();
}

// The real path: media made by ffmpeg (the grey level of each picture tells its
// frame number) played through the file source.
TEST_F(Playback, FileMediaPlaysThroughTheFileSourceAcrossACut)
{
    MultiGraphManager::SetSourceFactory(nullptr);
    const std::string a = sourcemedia::Counted("kernel_a.mp4", "25", 60, "-c:v libx264 -pix_fmt yuv420p", true);
    const std::string b = sourcemedia::Counted("kernel_b.mp4", "25", 60, "-c:v libx264 -pix_fmt yuv420p", true);
    ASSERT_TRUE(testmedia::Exists(a) && testmedia::Exists(b)) << "ffmpeg made no media";
    auto* timeline = new CTimeline;
    for (int k = 0; k < 2; ++k) {
        auto* track = new CTrack;
        track->type = TRACK_VIDEO;
        timeline->m_Tracks.Add(track);
    }
    CComponent* first = MakeClip({71, 0, 0, 800, 0});
    std::snprintf(first->mediaPath, sizeof(first->mediaPath), "%s", a.c_str());
    CComponent* second = MakeClip({72, 1, 800, 1600, 400});
    std::snprintf(second->mediaPath, sizeof(second->mediaPath), "%s", b.c_str());
    timeline->m_Tracks.GetAt(0)->m_Components.Add(first);
    timeline->m_Tracks.GetAt(1)->m_Components.Add(second);
    timeline->length = 4000;
    project_.AddTimeline(timeline);
    kernel_->SetTimeline(timeline);
    ASSERT_TRUE(Bound({71, 72}));
    kernel_->Prepare(2000, 0);
    Step(2);  // paused: the sources are cued and sought at the clock
    kernel_->Play(0, 4000, PLAYEND_NONE, 1.0f);
    int wrong = 0;
    for (int frame = 0; frame < 36; ++frame) {
        Step();
        auto bytes = LastNullOutput(folder_.LinkOf(NULL_PLUGIN), true);
        ASSERT_GE(bytes.size(), 4u);
        // The source keeps the media's picture size: the picture lies at the start of the bottom line.
        const int shown = sourcemedia::FrameOf(bytes.data() + 4 * 10);
        const int expected = frame < 20 ? frame : frame - 20 + 10;
        // The file source answers a picture decoded a moment after its run
        // began one frame late at most; the picture never stands still after that.
        if (shown != expected && shown != expected - 1) {
            ++wrong;
            ADD_FAILURE() << "output frame " << frame << " shows media frame " << shown << ", expected " << expected;
        }
        if (wrong > 3) break;
    }
}

// Paused at a cued position, each file source has decoded its picture there
// and those after it; play starts from them without seeking any source again
// (an edit still seeks them all, its pictures may have changed).
TEST_F(Playback, PlayFromAPositionCuedWhilePausedSeeksNoSourceAgain)
{
    MultiGraphManager::SetSourceFactory(nullptr);
    const std::string media = sourcemedia::Counted("kernel_a.mp4", "25", 60, "-c:v libx264 -pix_fmt yuv420p", true);
    ASSERT_TRUE(testmedia::Exists(media)) << "ffmpeg made no media";
    // Three angles of the media, each from another place; the first on air.
    auto* timeline = new CTimeline;
    for (int k = 0; k < 3; ++k) {
        auto* track = new CTrack;
        track->type = TRACK_VIDEO;
        timeline->m_Tracks.Add(track);
        CComponent* clip = MakeClip({301 + k, k, 0, 2000, 200.0 * k});
        std::snprintf(clip->mediaPath, sizeof(clip->mediaPath), "%s", media.c_str());
        clip->videoDisabled = k == 0 ? 0 : 1;
        track->m_Components.Add(clip);
    }
    timeline->length = 4000;
    project_.AddTimeline(timeline);
    kernel_->SetTimeline(timeline);
    ASSERT_TRUE(Bound({301, 302, 303}));
    kernel_->Pause();
    Step(2);
    std::vector<SourceRef> sources;
    for (const auto& b : kernel_->CopyBindings())
        if (SourceRef source = kernel_->player->FindSource({static_cast<MixSubGraph*>(b.sourceObject), b.sourceSerial}))
            sources.push_back(source);
    ASSERT_EQ(sources.size(), 3u);
    std::vector<int> seeks;
    for (const SourceRef& source : sources) {
        auto* file = dynamic_cast<DecSubgraph*>(source.get());
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(WaitFor([&] { return file->m_FramesReceived >= 3; })) << "a paused cue decodes no picture ahead";
        seeks.push_back(file->m_SeekCount);
    }
    auto shownFrame = [&] {
        auto bytes = LastNullOutput(folder_.LinkOf(NULL_PLUGIN), true);
        return bytes.size() >= 44 ? sourcemedia::FrameOf(bytes.data() + 4 * 10) : -1;
    };
    EXPECT_EQ(shownFrame(), 0) << "paused, the cued picture of the angle on air";

    kernel_->Play(0, 4000, PLAYEND_NONE, 1.0f);
    for (int frame = 0; frame < 8; ++frame) {
        Step();
        // The first frame of play may show the cued picture once more.
        const int shown = shownFrame();
        EXPECT_TRUE(shown == frame || shown == frame - 1) << "output frame " << frame << " shows " << shown;
    }
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ(int(sources[i]->m_SeekCount), seeks[i]) << "play sought angle " << i << " again";

    kernel_->PauseForEdit();
    Step(2);
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_GT(int(sources[i]->m_SeekCount), seeks[i]) << "an edit left angle " << i << " unsought";
}

// Play waits (boundedly) for the picture of the angle on air; an angle cut
// away that has none yet is not waited for: its cell shows what it has.
TEST_F(Playback, PlayWaitsForThePictureOfTheAngleOnAirOnly)
{
    for (const bool lateOnAir : {true, false}) {
        auto* timeline = new CTimeline;
        const int64_t first = lateOnAir ? 321 : 331;
        for (int k = 0; k < 2; ++k) {
            auto* track = new CTrack;
            track->type = TRACK_VIDEO;
            timeline->m_Tracks.Add(track);
            CComponent* clip = MakeClip({first + k, k, 0, 4000, 0});
            clip->videoDisabled = k == 0 ? 0 : 1;
            track->m_Components.Add(clip);
        }
        timeline->length = 8000;
        project_.AddTimeline(timeline);
        kernel_->SetTimeline(timeline);
        ASSERT_TRUE(Bound({first, first + 1}));
        kernel_->Pause();
        Step(2);
        NumberedSource* sources[2] = {};
        for (const auto& b : kernel_->CopyBindings())
            if (b.clipId == first || b.clipId == first + 1)
                sources[b.clipId - first] = static_cast<NumberedSource*>(static_cast<MixSubGraph*>(b.sourceObject));
        ASSERT_TRUE(sources[0] && sources[1]);
        NumberedSource* late = sources[lateOnAir ? 0 : 1];
        late->withhold = true;
        kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
        EXPECT_EQ(late->pictureWaits > 0, lateOnAir) << (lateOnAir ? "on air" : "off air");
        late->withhold = false;
        Step(3);
        EXPECT_EQ(Shown(), NumberedSource::PixelOf(first, 2)) << (lateOnAir ? "on air" : "off air");
        kernel_->Pause();
    }
}

TEST_F(Playback, AnAudioClipIsHeardWithItsTrackLevelPanAndMute)
{
    const int16_t s = NumberedSource::SampleOf(81);
    const struct {
        const char* name;
        uint8_t trackMute, panFlag, channelMute;
        float pan, faderA, faderB;
        int16_t left, right;
    } cases[] = {
        {"unity", 0, 0, 0, 50, 20, 20, s, s},
        {"panned right", 0, 1, 0, 100, 20, 20, 0, int16_t(2 * s)},
        {"channel muted", 0, 0, 1, 50, 20, 20, 0, s},
        {"track muted", 1, 0, 0, 50, 20, 20, 0, 0},
        {"fader down", 0, 0, 0, 50, 100, 20, 0, 0},
    };
    int64_t id = 81;
    for (const auto& c : cases) {
        auto* timeline = new CTimeline;
        auto* track = new CTrack;
        track->type = TRACK_AUDIO;
        track->mute = c.trackMute;
        track->fader1 = c.faderA;
        track->fader2 = c.faderB;
        timeline->m_Tracks.Add(track);
        CComponent* clip = MakeClip({id, 0, 0, 4000, 0, "cam.media", COMPONENT_AUDIO});
        clip->videoStreams = 0;
        for (uint8_t kind : {LEVEL_POINT_START_ANCHOR, LEVEL_POINT_END_ANCHOR}) {
            auto* point = new CLevelPoint;
            point->kind = kind;
            point->value = 80;  // unity
            point->time = kind == LEVEL_POINT_START_ANCHOR ? 0 : 60000;
            clip->m_LevelPoints.Add(point);
        }
        clip->bindSetting3B8 = c.panFlag;
        clip->pan = c.pan;
        clip->audioDisabled = c.channelMute;
        track->m_Components.Add(clip);
        timeline->length = 8000;
        project_.AddTimeline(timeline);
        kernel_->SetTimeline(timeline);
        ASSERT_TRUE(Bound({id})) << c.name;
        kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
        Step(4);
        const auto heard = Heard();
        // The test source's sound is the clip id's: every case has its own clip id.
        const double scale = double(NumberedSource::SampleOf(id)) / double(s);
        EXPECT_EQ(heard.first, int16_t(c.left * scale)) << c.name;
        EXPECT_EQ(heard.second, int16_t(c.right * scale)) << c.name;
        kernel_->Pause();
        ++id;
    }
}

TEST_F(Playback, ASoundClipPlayingThroughItsPicturesSourceIsHeardAndMeteredOnItsTrack)
{
    // Two angles as the demo has them: the pictures on video tracks, each
    // sound on an audio track of its own linked to its picture; only the first on air.
    auto* timeline = new CTimeline;
    for (int type : {TRACK_VIDEO, TRACK_VIDEO, TRACK_AUDIO, TRACK_AUDIO}) {
        auto* track = new CTrack;
        track->type = type;
        timeline->m_Tracks.Add(track);
    }
    for (int angle = 0; angle < 2; ++angle) {
        CComponent* picture = MakeClip({0x21 + angle, angle, 0, 4000, 0});
        CComponent* sound = MakeClip({0x31 + angle, 2 + angle, 0, 4000, 0, "cam.media", COMPONENT_AUDIO});
        sound->videoStreams = 0;
        sound->linkedId = picture->id;
        for (uint8_t kind : {LEVEL_POINT_START_ANCHOR, LEVEL_POINT_END_ANCHOR}) {
            auto* point = new CLevelPoint;
            point->kind = kind;
            point->value = 80;  // unity
            point->time = kind == LEVEL_POINT_START_ANCHOR ? 0 : 60000;
            sound->m_LevelPoints.Add(point);
        }
        if (angle == 1)
            for (CComponent* clip : {picture, sound}) clip->videoDisabled = clip->audioDisabled = 1;
        timeline->m_Tracks.GetAt(angle)->m_Components.Add(picture);
        timeline->m_Tracks.GetAt(2 + angle)->m_Components.Add(sound);
    }
    timeline->length = 8000;
    project_.AddTimeline(timeline);
    kernel_->SetTimeline(timeline);
    ASSERT_TRUE(Bound({0x21, 0x22, 0x31, 0x32}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(4);
    const int16_t s = NumberedSource::SampleOf(0x21);
    EXPECT_EQ(Heard(), std::make_pair(s, s)) << "the angle on air on both sides, the other on neither";
    // The meters' view of the bindings: each audio track's peak is its own sound's.
    std::map<int, int> peaks;
    ASSERT_TRUE(WaitFor([&] {
        Step();
        kernel_->RequestUpdateAndWait(50);
        peaks.clear();
        for (const auto& b : kernel_->CopyBindings())
            if (b.clipType == COMPONENT_AUDIO && b.activeIndex != -1 && b.inside) peaks[b.track] = b.audioPeak;
        return peaks[2] > 0;
    })) << "the sound on air does not reach its track's meter";
    EXPECT_EQ(peaks[3], 0) << "the angle off air is metered";
}

TEST_F(Playback, AMonoCameraIsHeardOnBothSides)
{
    Use(1, {{91, 0, 0, 4000, 0, "MONO.media"}});
    ASSERT_TRUE(Bound({91}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(4);
    const int16_t s = NumberedSource::SampleOf(91);
    EXPECT_EQ(Heard(), std::make_pair(s, s));
}

// Paused, the sources give silence: once the meters have come to rest the
// mixer hands that silence on without asking them; play and a scrub are heard.
TEST_F(Playback, PausedSilenceIsNotMixedAgainAndPlayAndScrubAreHeard)
{
    Use(1, {{96, 0, 0, 6000, 0, "QUIET.media"}});
    ASSERT_TRUE(Bound({96}));
    const int16_t s = NumberedSource::SampleOf(96);
    MultiGraphAudioMixer* mixer = kernel_->player->audioMixer;
    ASSERT_NE(mixer, nullptr);
    auto settles = [&] {
        for (int i = 0; i < 400; ++i) {
            const int64_t kept = mixer->keptSilenceCount;
            Step();
            if (mixer->keptSilenceCount > kept) return true;
        }
        return false;
    };

    auto heardSoon = [&] {
        return WaitFor([&] {
            Step();
            return Heard() == std::make_pair(s, s);
        });
    };
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    ASSERT_TRUE(heardSoon());   // once the source runs
    kernel_->Pause();
    ASSERT_TRUE(settles()) << "paused silence is mixed again and again";
    const int asked = NumberedSource::audioAsked;
    Step(10);
    EXPECT_EQ(NumberedSource::audioAsked, asked) << "a paused source is asked for its sound";
    EXPECT_EQ(Heard(), std::make_pair(int16_t(0), int16_t(0)));

    kernel_->Play(Clock(), 8000, PLAYEND_NONE, 1.0f);
    EXPECT_TRUE(heardSoon()) << "play after a still pause is not heard";

    kernel_->Pause();
    ASSERT_TRUE(settles());
    const int beforeScrub = NumberedSource::audioAsked;
    kernel_->scrubbing = 1;
    Step(3);
    EXPECT_GT(NumberedSource::audioAsked, beforeScrub) << "a scrub does not reach the sources";
    kernel_->scrubbing = 0;
}

TEST_F(Playback, TwentyAnglesAreAllMixedAndTheTopOneShows)
{
    std::vector<ClipSpec> clips;
    for (int k = 0; k < 20; ++k) clips.push_back({100 + k, k, 0, 4000, 0});
    Use(20, clips);
    std::vector<int64_t> ids;
    for (const auto& c : clips) ids.push_back(c.id);
    ASSERT_TRUE(Bound(ids));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(3);
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(119, 2)) << "the layers beyond the mixer's first 17 are drawn";
}

TEST_F(Playback, MutingAVideoTrackHidesItsOwnAngleWhateverTracksComeBefore)
{
    // An audio track first: layers count video tracks only, as the clips on them do.
    auto* timeline = new CTimeline;
    for (int type : {TRACK_AUDIO, TRACK_VIDEO, TRACK_VIDEO}) {
        auto* track = new CTrack;
        track->type = type;
        timeline->m_Tracks.Add(track);
    }
    timeline->m_Tracks.GetAt(1)->m_Components.Add(MakeClip({201, 1, 0, 4000, 0}));
    timeline->m_Tracks.GetAt(2)->m_Components.Add(MakeClip({202, 2, 0, 4000, 0}));
    timeline->m_Tracks.GetAt(2)->mute = 1;
    timeline->length = 8000;
    project_.AddTimeline(timeline);
    kernel_->SetTimeline(timeline);
    ASSERT_TRUE(Bound({201, 202}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(3);
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(201, 2)) << "the muted top angle still shows, or the wrong one is hidden";
}

namespace {

class PlaybackWithBurnIn : public Playback {
protected:
    // The burn-in draws with the painter, which needs the application object
    // before the kernel's fillers start.
    void Configure(CMainConfig& config) override
    {
        static int argc = 1;
        static char name[] = "kernel-test";
        static char* argv[] = {name, nullptr};
        static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
        (void)app;
        config.iTCOverlay = 1;
        config.iEnableFrameInOverlay = 0;
        config.iOverlayPosX = 50;
        config.iOverlayPosY = 80;
    }
};

}  // namespace

TEST_F(PlaybackWithBurnIn, TheTimecodeBurnInSitsWhereTheSettingsPutIt)
{
    Use(1, {{211, 0, 0, 4000, 0}});
    ASSERT_TRUE(Bound({211}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(3);
    auto bytes = LastNullOutput(folder_.LinkOf(NULL_PLUGIN), true);
    ASSERT_EQ(bytes.size(), size_t(720 * 576 * 4));
    const uint32_t picture = NumberedSource::PixelOf(211, 2);
    // The box of changed pixels, in displayed rows (memory rows are bottom-up).
    int left = 720, right = -1, top = 576, bottom = -1;
    for (int row = 0; row < 576; ++row) {
        for (int column = 0; column < 720; ++column) {
            uint32_t value;
            std::memcpy(&value, bytes.data() + (size_t(row) * 720 + size_t(column)) * 4, 4);
            if (value == picture) continue;
            const int shown = 575 - row;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, shown);
            bottom = std::max(bottom, shown);
        }
    }
    ASSERT_GE(right, 0) << "nothing was burnt in";
    // For a person to look at: the frame as it is shown.
    QImage(bytes.data(), 720, 576, 720 * 4, QImage::Format_ARGB32).mirrored().save(QString::fromStdString(media_ + "/burn-in.png"));
    EXPECT_NEAR((left + right) / 2.0, 360, 20) << "centred on 50 % of the width";
    EXPECT_NEAR((top + bottom) / 2.0, 576 * 0.8, 12) << "centred on 80 % of the height";
    EXPECT_LT(bottom - top, 40) << "one line of 24-pixel text";
}

TEST_F(Playback, AttachingAndDetachingNeverWaitForASlowSourcesPicture)
{
    Use(2, {{601, 0, 0, 6000, 0}});
    ASSERT_TRUE(Bound({601}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(2);
    const auto bindings = kernel_->CopyBindings();
    ASSERT_EQ(bindings.size(), 1u);
    const SourceId bound{static_cast<MixSubGraph*>(bindings[0].sourceObject), bindings[0].sourceSerial};
    // A source on the empty second layer that holds its picture back.
    CComponent clip;
    clip.type = COMPONENT_VIDEO;
    const std::string path = media_ + "/SLOW.media";
    SourceId slow;
    ASSERT_EQ(kernel_->player->CreateSource(path.c_str(), &slow, &clip, 0, 0, 0), 0);
    kernel_->player->FindSource(slow)->SetSuspended(0);
    NumberedSource::CloseGate();
    kernel_->player->AttachSourceToMixer(slow, kernel_->player->videoMixer, 1);
    std::thread stepper([&] { StepNullOutput(folder_.LinkOf(NULL_PLUGIN), 1, 5000); });
    ASSERT_TRUE(WaitFor([] { return NumberedSource::WaitingAtGate() > 0; })) << "the mixer never asked the slow source";

    // While the mixer waits for that picture, sources come and go.
    const int live = NumberedSource::live;
    auto edits = std::async(std::launch::async, [&] {
        kernel_->player->DetachSourceFromMixers(bound);
        kernel_->player->AttachSourceToMixer(bound, kernel_->player->videoMixer, 0);
        kernel_->player->RemoveSource(slow);
    });
    EXPECT_EQ(edits.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "attaching or detaching waited for a picture";
    EXPECT_EQ(NumberedSource::live, live) << "the slow source went while the mixer was using it";
    NumberedSource::OpenGate();
    stepper.join();
    edits.wait();
    EXPECT_TRUE(WaitFor([&] { return NumberedSource::live == live - 1; })) << "the removed source stays after the frame";
    // Past the frames mixed ahead (the one held up still had the slow source on top).
    Step(4);
    EXPECT_EQ(Shown() >> 16, NumberedSource::PixelOf(601, 0) >> 16) << "the source attached again plays";
}

namespace {

// Transitions, titles and live inputs get their real sources; the media clips keep the test source.
void RealSourcesForEffectsTitlesAndLive()
{
    MultiGraphManager::SetSourceFactory([](int type) -> MixSubGraph* {
        if (type == COMPONENT_EFFECT || type == COMPONENT_TITLE || type == COMPONENT_LIVE) return nullptr;
        return new NumberedSource;
    });
}

int Channel(uint32_t value, int shift) { return int(value >> shift & 0xFF); }

}  // namespace

TEST_F(Playback, ATransitionBetweenTwoClipsMixesBothOfThem)
{
    RealSourcesForEffectsTitlesAndLive();
    // A on the lowest track, the dissolve on the effect track above it, B on top.
    auto* timeline = new CTimeline;
    for (int type : {TRACK_VIDEO, TRACK_EFFECT, TRACK_VIDEO}) {
        auto* track = new CTrack;
        track->type = type;
        timeline->m_Tracks.Add(track);
    }
    timeline->m_Tracks.GetAt(0)->m_Components.Add(MakeClip({0x110, 0, 0, 4000, 0}));
    auto* dissolve = new CComponent;
    dissolve->id = 0x120;
    dissolve->type = COMPONENT_EFFECT;
    dissolve->start = 1000;
    dissolve->stop = 3000;
    dissolve->duration = 2000;
    dissolve->speed = 1.0f;
    auto* effect = new CEffectDissolve;
    effect->SetDuration(2000);
    dissolve->m_Effects.Add(effect);
    timeline->m_Tracks.GetAt(1)->m_Components.Add(dissolve);
    timeline->m_Tracks.GetAt(2)->m_Components.Add(MakeClip({0x1F0, 2, 1000, 4000, 0}));
    timeline->length = 8000;
    project_.AddTimeline(timeline);
    kernel_->SetTimeline(timeline);
    ASSERT_TRUE(Bound({0x110}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    uint32_t middle = 0;
    for (int frame = 0; frame < 85; ++frame) {
        Step();
        if (frame == 10) EXPECT_EQ(Shown(), NumberedSource::PixelOf(0x110, 10)) << "before the transition: A alone";
        if (frame == 50) middle = Shown();
        if (frame == 80) EXPECT_EQ(Shown(), NumberedSource::PixelOf(0x1F0, 80 - 25)) << "after the transition: B alone";
    }
    const uint32_t a = NumberedSource::PixelOf(0x110, 50), b = NumberedSource::PixelOf(0x1F0, 25);
    EXPECT_NE(middle, a) << "the middle of the dissolve shows A alone";
    EXPECT_NE(middle, b) << "the middle of the dissolve shows B alone";
    // Half way, every channel in which they differ lies between A's and B's.
    for (int shift : {16, 8, 0}) {
        if (Channel(a, shift) == Channel(b, shift)) continue;
        EXPECT_GT(Channel(middle, shift), std::min(Channel(a, shift), Channel(b, shift))) << shift;
        EXPECT_LT(Channel(middle, shift), std::max(Channel(a, shift), Channel(b, shift))) << shift;
    }
}

TEST_F(Playback, TitleAndLiveClipsAttachWhilePlayingWithoutStoppingIt)
{
    RealSourcesForEffectsTitlesAndLive();
    auto* timeline = new CTimeline;
    for (int k = 0; k < 3; ++k) {
        auto* track = new CTrack;
        track->type = TRACK_VIDEO;
        timeline->m_Tracks.Add(track);
    }
    timeline->m_Tracks.GetAt(0)->m_Components.Add(MakeClip({0x130, 0, 0, 6000, 0}));
    // Both enter two seconds in, after play has begun: a title whose file is
    // missing (it plays offline) and a live input the null output does not have.
    CComponent* title = MakeClip({0x131, 1, 2000, 4000, 0, "missing.title", COMPONENT_TITLE});
    CComponent* live = MakeClip({0x132, 2, 2400, 4000, 0, "", COMPONENT_LIVE});
    live->mediaPath[0] = 0;
    live->live = 1;
    timeline->m_Tracks.GetAt(1)->m_Components.Add(title);
    timeline->m_Tracks.GetAt(2)->m_Components.Add(live);
    timeline->length = 8000;
    project_.AddTimeline(timeline);
    kernel_->SetTimeline(timeline);
    ASSERT_TRUE(Bound({0x130}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    for (int frame = 0; frame < 90; ++frame) {
        Step();
        ASSERT_EQ(Shown(), NumberedSource::PixelOf(0x130, frame)) << "output frame " << frame;
    }
    EXPECT_EQ(Clock(), 90 * 40.0);
    bool titleBound = false, liveBound = false;
    for (const auto& b : kernel_->CopyBindings()) {
        titleBound = titleBound || (b.clipId == 0x131 && b.sourceObject);
        liveBound = liveBound || (b.clipId == 0x132 && b.sourceObject);
    }
    EXPECT_TRUE(titleBound) << "the title clip has no source";
    EXPECT_TRUE(liveBound) << "the live clip has no source";
}

// The null plug-in's first live input, opened by the kernel, plays through a
// live clip: its moving bar reaches the output and moves there, with its tone.
TEST_F(Playback, FakeLiveInputPlaysThroughALiveClip)
{
    RealSourcesForEffectsTitlesAndLive();
    CDeviceMode live;
    std::strncpy(live.deviceName, "Null Live 1", sizeof live.deviceName - 1);
    live.deviceId = 11;
    live.frameDuration = 400000.0;
    live.liveEnabled = 1;
    ASSERT_EQ(kernel_->Init(&mode_, &live, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(g_pDeviceManager->IsLiveInputOpen(0), 1);
    CComponent* clip = MakeClip({0x140, 0, 0, 6000, 0, "", COMPONENT_LIVE});
    clip->mediaPath[0] = 0;
    clip->live = 1;
    clip->liveInput = 0;
    auto* timeline = new CTimeline;
    auto* track = new CTrack;
    track->type = TRACK_VIDEO;
    timeline->m_Tracks.Add(track);
    track->m_Components.Add(clip);
    timeline->length = 8000;
    project_.AddTimeline(timeline);
    kernel_->SetTimeline(timeline);
    ASSERT_TRUE(Bound({0x140}));
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    // The column of the middle row where the input's red bar shows, -1 where it does not.
    auto barColumn = [&] {
        const auto bytes = LastNullOutput(folder_.LinkOf(NULL_PLUGIN), true);
        if (bytes.size() < size_t(720) * 576 * 4) return -1;
        const uint8_t* row = bytes.data() + size_t(288) * 720 * 4;
        for (int x = 0; x < 720; ++x)
            if (row[4 * x + 2] > 0xC0 && row[4 * x + 1] < 0x60 && row[4 * x] < 0x60) return x;
        return -1;
    };
    std::vector<int> columns;
    int16_t loudest = 0;
    for (int frame = 0; frame < 40; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));   // the input runs in real time
        Step();
        if (const int x = barColumn(); x >= 0) columns.push_back(x);
        loudest = std::max(loudest, std::max(Heard().first, Heard().second));
    }
    ASSERT_GE(columns.size(), 5u) << "the live picture never reached the output";
    EXPECT_GE(std::set<int>(columns.begin(), columns.end()).size(), 3u) << "the bar stands still";
    EXPECT_GT(loudest, 1000) << "the tone is not heard";
}

namespace {

class PlaybackWithMulticam : public Playback {
protected:
    void SetUp() override
    {
        setenv("TESSARO_NULL_MULTICAM", "1", 1);
        Playback::SetUp();
    }
    void TearDown() override
    {
        Playback::TearDown();
        unsetenv("TESSARO_NULL_MULTICAM");
    }
};

}  // namespace

TEST_F(PlaybackWithMulticam, EveryAngleReachesTheMulticamOutputAndOnlyTheEnabledOneIsShown)
{
    ASSERT_NE(g_pDeviceManager->multicamVideo, nullptr);
    Use(2, {{301, 0, 0, 4000, 0}, {302, 1, 0, 4000, 0}});
    CTimeline edited;
    edited.id = timelineId_;
    project_.GetTimeline(&edited);
    edited.m_Tracks.GetAt(1)->m_Components.GetAt(0)->videoDisabled = 1;  // the top angle is cut away
    project_.SetTimeline(&edited);
    kernel_->TimelineChanged();
    ASSERT_TRUE(Bound({301, 302}));
    void* plugin = dlopen(folder_.LinkOf(NULL_PLUGIN).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(plugin, nullptr);
    auto reset = reinterpret_cast<void (*)(int)>(dlsym(plugin, "NullMulticam_Reset"));
    auto counts = reinterpret_cast<int (*)(int64_t*, int64_t*)>(dlsym(plugin, "NullMulticam_Counts"));
    ASSERT_TRUE(reset && counts);
    kernel_->Play(0, 8000, PLAYEND_NONE, 1.0f);
    Step(2);
    reset(2);
    Step(6);
    int64_t frames = 0, stalled = 0;
    counts(&frames, &stalled);
    EXPECT_GE(frames, 4) << "the queue mixes a frame for every frame shown";
    EXPECT_EQ(stalled, 0) << "a frame without both angles or with a repeated picture";
    EXPECT_EQ(Shown(), NumberedSource::PixelOf(301, 7)) << "the disabled angle is drawn";
    dlclose(plugin);
}
