// Live cuts on a project like the demo: four camera angles, each on its own
// video track with its sound on an audio track, only the first on air. The
// media are made by ffmpeg: the left half of each picture tells its frame
// number, the right half its angle. The project is cut while playing, saved,
// loaded into a fresh kernel and cut again; every output frame must show the
// angle on air at its frame, and the multicam output every angle.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "KernelTestSupport.h"
#include "editing/LiveCut.h"
#include "editing/MulticamCut.h"
#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "kernel/MultiGraphManager.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "model/Timeline.h"
#include "platform/win32/Path.h"
#include "tests/sources/SourceMedia.h"

namespace {

constexpr int kAngles = 4;
constexpr int kMediaFrames = 72;   // the frame counter stays below white
constexpr double kLengthMs = kMediaFrames * 40.0;
constexpr int kMixedAhead = 3;      // frames a cut may take to reach the output

bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// What a picture of the test media shows: its angle (1..4, 0 for black) and frame.
struct Seen {
    int angle = 0;
    int frame = -1;
};

int GreyLevel(const uint8_t* pixel) { return pixel[1]; }

Seen ReadPicture(const uint8_t* data, int width, int stride, int row)
{
    const uint8_t* line = data + size_t(row) * size_t(stride);
    Seen seen;
    const uint8_t* counter = line + 4 * (width * 10 / 64);
    const int level = GreyLevel(line + 4 * (width * 50 / 64));
    const int angle = int(std::lround(level / (50.0 * 255.0 / 219.0)));
    if (angle >= 1 && angle <= kAngles) {
        seen.angle = angle;
        seen.frame = sourcemedia::FrameOf(counter);
    }
    return seen;
}

std::string MakeAngleMedia(int angle)
{
    const std::string path = testmedia::WorkFolder() + "/livecut_angle" + std::to_string(angle) + ".mp4";
    if (testmedia::Exists(path)) return path;
    const std::string command =
        "ffmpeg -y -v error -f lavfi -i \"nullsrc=s=64x48:r=25,geq=lum='if(lt(X,32),16+3*N," +
        std::to_string(16 + 50 * angle) + ")':cb=128:cr=128\" -f lavfi -i sine=frequency=" +
        std::to_string(300 + 100 * angle) + ":sample_rate=48000 -ac 2 -shortest -frames:v " +
        std::to_string(kMediaFrames) + " -c:v libx264 -g 25 -pix_fmt yuv420p -c:a aac '" + path + "' < /dev/null";
    if (std::system(command.c_str()) != 0) std::remove(path.c_str());
    return path;
}

// Takes the place of the multicam output: keeps, for every frame the mixer
// composed, what each layer's picture showed.
class MulticamRecorder : public MixDevice {
public:
    MulticamRecorder()
    {
        std::strncpy(name, "Test Multicam", sizeof(name) - 1);
        direction = MIXDEV_DIR_OUT;
        media = MIXDEV_MEDIA_VIDEO;
        role = MIXDEV_ROLE_MULTICAM;
    }
    int Open(DeviceManager*, HWND) override
    {
        openState = MIXDEV_OPEN;
        return 0;
    }
    int Close() override
    {
        openState = MIXDEV_CLOSED;
        return 0;
    }
    int SetMulticamLayerCount(int) override { return 0; }
    int BeginMulticam() override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        current_.assign(kAngles, Seen());
        return 0;
    }
    int Deliver(MediaBuffer* buffer, int, int code) override
    {
        if (code != MIXDEV_DELIVER_MULTICAM || !buffer || !buffer->data) return 0;
        std::lock_guard<std::mutex> hold(mutex_);
        const int layer = buffer->layerIndex;
        if (layer < 0 || layer >= kAngles || buffer->width < 64 || buffer->height < 48) return 0;
        // The source's picture at the project size (its decoder's picture
        // unconverted is converted here, as the multicam window does), the
        // media's 64 x 48 at the start of its bottom line or scaled to the whole.
        const bool planar = buffer->format == MEDIA_FORMAT_PLANAR;
        if (planar) ++planar_;
        const std::vector<uint8_t> converted = planar ? sourcemedia::PictureOf(*buffer) : std::vector<uint8_t>();
        const int stride = planar ? buffer->width * 4 : buffer->stride > 0 ? buffer->stride : buffer->width * 4;
        current_[size_t(layer)] = ReadPicture(planar ? converted.data() : buffer->data, readWidth, stride, 10);
        return 0;
    }
    int PlanarPictures() const { return planar_; }
    int readWidth = 64;   // how wide the media's picture lies in the project's frame
    int EndMulticam(int) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        frames_.push_back(current_);
        return 0;
    }
    std::vector<std::vector<Seen>> Take()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        std::vector<std::vector<Seen>> frames;
        frames.swap(frames_);
        return frames;
    }

private:
    std::mutex mutex_;
    std::vector<Seen> current_;
    std::vector<std::vector<Seen>> frames_;
    std::atomic<int> planar_{0};
};

struct Cut {
    int frame;   // the play frame of the key press
    int camera;  // 0-based
};

class LiveCut : public ::testing::Test {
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
        MultiGraphManager::SetSourceFactory(nullptr);
        for (int i = 0; i < kAngles; ++i) {
            media_[i] = MakeAngleMedia(i + 1);
            ASSERT_TRUE(testmedia::Exists(media_[i])) << "ffmpeg made no media";
        }
        root_ = testmedia::WorkFolder() + "/livecut_project";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override
    {
        StopKernel();
        g_AppConfig.m_MainConfig = saved_;
        unsetenv("TESSARO_NULL_DEVICE_STEPPING");
    }

    // The demo's timeline: angle n on video track n-1, its sound on audio track 4+n-1.
    void MakeDemo(CProject& project)
    {
        SetRecordText(project.m_Header.projectName, sizeof project.m_Header.projectName, "Cuts");
        SetRecordText(project.m_Header.rootPath, sizeof project.m_Header.rootPath,
                      (HostToStoredPath(root_) + "\\").c_str());
        auto* timeline = new CTimeline;
        SetRecordText(timeline->name, sizeof timeline->name, "Timeline1");
        timeline->length = kLengthMs;
        std::vector<CTrack*> sounds;
        for (int i = 0; i < kAngles; ++i) {
            auto* video = new CTrack;
            video->type = TRACK_VIDEO;
            auto* audio = new CTrack;
            audio->type = TRACK_AUDIO;
            CComponent* picture = MakeClip(COMPONENT_VIDEO, media_[i]);
            CComponent* sound = MakeClip(COMPONENT_AUDIO, media_[i]);
            if (scaled_) picture->scaleMode = 2;
            sound->linkedId = picture->id;
            if (i > 0)
                for (CComponent* clip : {picture, sound}) clip->videoDisabled = clip->audioDisabled = 1;
            video->m_Components.Add(picture);
            audio->m_Components.Add(sound);
            timeline->m_Tracks.Add(video);
            sounds.push_back(audio);
        }
        for (CTrack* track : sounds) timeline->m_Tracks.Add(track);
        project.AddTimeline(timeline);
    }
    static CComponent* MakeClip(int32_t type, const std::string& file)
    {
        auto* clip = new CComponent;
        clip->type = type;
        SetRecordText(clip->mediaPath, sizeof clip->mediaPath, HostToStoredPath(file).c_str());
        clip->duration = kLengthMs;
        clip->speed = 1.0f;
        clip->stop = kLengthMs;
        clip->sourceDuration = kLengthMs;
        clip->frameDuration = 400000.0;
        clip->audioChannels = 2;
        clip->audioSampleRate = 48000;
        clip->audioBitsPerSample = 16;
        clip->videoStreams = type == COMPONENT_VIDEO ? 1 : 0;
        clip->width = 64;
        clip->height = 48;
        clip->pan = 50.0f;
        if (type == COMPONENT_AUDIO) {
            for (uint8_t kind : {LEVEL_POINT_START_ANCHOR, LEVEL_POINT_END_ANCHOR}) {
                auto* point = new CLevelPoint;
                point->kind = kind;
                point->value = 80;  // unity
                point->time = kind == LEVEL_POINT_START_ANCHOR ? 0 : int64_t(kLengthMs);
                clip->m_LevelPoints.Add(point);
            }
        }
        return clip;
    }

    int64_t TimelineIdOf(CProject& project)
    {
        CLightLockHolder hold(project.m_Timelines.m_OuterLock);
        return project.m_Timelines.GetAt(0)->id;
    }

    // A fresh device manager and kernel playing the project's first timeline.
    void StartKernel(CProject& project)
    {
        project_ = &project;
        timelineId_ = TimelineIdOf(project);
        g_pDeviceManager = new DeviceManager;
        g_pDeviceManager->Initialize();
        recorder_ = std::make_unique<MulticamRecorder>();
        recorder_->readWidth = scaled_ ? 720 : 64;
        g_pDeviceManager->multicamVideo = recorder_.get();
        kernel_ = new AppPlayKernel;
        g_pPlayKernel = kernel_;
        g_pProject = &project;
        ASSERT_EQ(kernel_->Init(&mode_, nullptr, nullptr, nullptr, nullptr), 0);
        CTimeline copy;
        copy.id = timelineId_;
        project.GetTimeline(&copy);
        kernel_->SetTimeline(&copy);
        ASSERT_TRUE(AllAnglesBound()) << "the angles were not bound to their sources";
    }
    void StopKernel()
    {
        if (!kernel_) return;
        g_pPlayKernel = nullptr;
        delete kernel_;
        kernel_ = nullptr;
        g_pDeviceManager->multicamVideo = nullptr;
        delete g_pDeviceManager;
        g_pDeviceManager = nullptr;
        recorder_.reset();
        g_pProject = nullptr;
    }
    bool AllAnglesBound()
    {
        return WaitFor([&] {
            kernel_->RequestUpdateAndWait(200);
            int bound = 0;
            for (const auto& b : kernel_->CopyBindings())
                if (b.clipType == COMPONENT_VIDEO && b.sourceObject && b.activeIndex != -1) ++bound;
            return bound >= kAngles;
        });
    }

    void Step(int frames = 1) { ASSERT_EQ(StepNullOutput(folder_.LinkOf(NULL_PLUGIN), frames), frames); }
    Seen Shown()
    {
        auto bytes = LastNullOutput(folder_.LinkOf(NULL_PLUGIN), true);
        if (bytes.size() < size_t(720 * 576 * 4)) return Seen();
        // The 64 x 48 picture lies at the start of the bottom line (rows are bottom-up), or fills the frame.
        return ReadPicture(bytes.data(), scaled_ ? 720 : 64, 720 * 4, 10);
    }

    // Pauses on the first frame: a paused source shows its picture once its
    // seek is done, and then the output shows angle 1 and the multicam output
    // every angle (the last frame it got: a still picture is not sent again).
    void ExpectPausedPictures(const char* what)
    {
        kernel_->Pause();
        std::vector<Seen> layers(kAngles);
        const bool shown = WaitFor([&] {
            Step();
            const auto frames = recorder_->Take();
            if (!frames.empty()) layers = frames.back();
            bool all = Shown().angle == 1;
            for (int layer = 0; layer < kAngles; ++layer) all = all && layers[size_t(layer)].angle == layer + 1;
            return all;
        });
        EXPECT_TRUE(shown) << what << ": the output shows angle " << Shown().angle << ", the multicam layers "
                           << layers[0].angle << layers[1].angle << layers[2].angle << layers[3].angle;
    }

    // Plays from 0 for `frames` output frames and makes the cuts at their
    // frames. Every output frame must show the angle the schedule (the cuts
    // made so far) puts on air at it, the one before a cut also within the
    // frames mixed ahead of a cut made now, and the media frames in order; the
    // multicam output must show every angle's picture in every frame.
    void PlayAndCheck(int frames, const std::vector<Cut>& cuts, const char* what)
    {
        kernel_->Play(0, kLengthMs, PLAYEND_NONE, 1.0f);
        recorder_->Take();
        size_t next = 0;
        int lastCut = -100;
        int lastFrame = 0;
        int failures = 0;
        for (int frame = 0; frame < frames && failures < 4; ++frame) {
            Step();
            if (next < cuts.size() && kernel_->GetCurrentFrame() >= cuts[next].frame) {
                const int64_t at = std::llround(kernel_->GetCurrentFrame());
                ASSERT_EQ(LiveCutToCamera(project_, kernel_, timelineId_, cuts[next].camera, at), MULTICAM_CUT_DONE)
                    << what << ": the cut at frame " << at;
                schedule_.push_back({int(at), cuts[next].camera});
                lastCut = int(at);
                ++next;
            }
            size_t entry = 0;
            for (size_t i = 0; i < schedule_.size(); ++i)
                if (schedule_[i].frame <= frame) entry = i;
            const int expected = schedule_[entry].camera + 1;
            const bool settling = entry > 0 && schedule_[entry].frame == lastCut && frame < lastCut + kMixedAhead;
            const Seen seen = Shown();
            const bool rightAngle = seen.angle == expected || (settling && seen.angle == schedule_[entry - 1].camera + 1);
            // A decoder that has just started may repeat pictures (for long
            // under the sanitizers): the media never runs ahead, never back,
            // and is caught up by the end of the run.
            const bool rightFrame = seen.frame <= frame && seen.frame >= lastFrame;
            lastFrame = std::max(lastFrame, seen.frame);
            if (!rightAngle || !rightFrame) {
                ++failures;
                ADD_FAILURE() << what << ": output frame " << frame << " shows angle " << seen.angle << " frame "
                              << seen.frame << ", expected angle " << expected;
            }
        }
        EXPECT_GE(lastFrame, frames - 2) << what << ": the media fell behind";
        kernel_->Pause();
        const auto multicam = recorder_->Take();
        EXPECT_GE(multicam.size(), size_t(frames / 2)) << what << ": the multicam output was not fed";
        failures = 0;
        for (size_t f = 0; f < multicam.size() && failures < 4; ++f) {
            for (int layer = 0; layer < kAngles; ++layer) {
                if (multicam[f][size_t(layer)].angle == layer + 1) continue;
                ++failures;
                ADD_FAILURE() << what << ": multicam frame " << f << " layer " << layer << " shows angle "
                              << multicam[f][size_t(layer)].angle;
            }
        }
    }

    PluginFolder folder_{"livecut", {NULL_PLUGIN}};
    std::string media_[kAngles];
    std::string root_;
    CMainConfig saved_;
    CDeviceMode mode_;  // 720 x 576 at 25 frames per second
    bool scaled_ = false;   // the angles scaled to fill the output
    CProject* project_ = nullptr;
    int64_t timelineId_ = 0;
    AppPlayKernel* kernel_ = nullptr;
    std::unique_ptr<MulticamRecorder> recorder_;
    std::vector<Cut> schedule_{{0, 0}};  // the camera on air from each frame on
};

}  // namespace

TEST_F(LiveCut, AProjectCutSavedAndReopenedPlaysItsCutsAndCutsAgain)
{
    CProject made;
    MakeDemo(made);
    StartKernel(made);
    ExpectPausedPictures("paused on the new project");
    // Angle 2 from frame 12, angle 3 from frame 24 and angle 1 again from 32, cut while playing.
    PlayAndCheck(44, {{12, 1}, {24, 2}, {32, 0}}, "first run");
    char path[MAX_PATH] = {};
    ASSERT_EQ(made.GetProjectFilePath(path), 0);
    ASSERT_EQ(made.SaveProject(path, 0), 0);
    StopKernel();

    CProject reopened;
    ASSERT_EQ(reopened.LoadProject(path, 1), 0);
    StartKernel(reopened);
    ExpectPausedPictures("paused on the reopened project");

    // The saved cuts play, and a cut to angle 2 at frame 40 follows them.
    PlayAndCheck(60, {{40, 1}}, "reopened");
}

// Angles scaled to fill the output: their sources hand the decoder's pictures
// on unconverted, the mixer converts the one on air once to the output and the
// multicam output gets every angle's own picture; cuts switch as before.
TEST_F(LiveCut, AnglesScaledToTheOutputAreConvertedWhereShownAndCutAsBefore)
{
    scaled_ = true;
    CProject made;
    MakeDemo(made);
    StartKernel(made);
    ExpectPausedPictures("paused, scaled");
    PlayAndCheck(44, {{12, 1}, {24, 2}, {32, 0}}, "scaled");
    EXPECT_GT(recorder_->PlanarPictures(), 0) << "the multicam output got converted pictures only";
}
