// Writes the demo project with the model's own API: one timeline whose four
// camera angles each lie on a video track, with their sound on four audio
// tracks, over media files made beforehand (angle1.mp4 .. angle4.mp4).
//
//   tessaro_make_demo <root folder> <media folder> [seconds]
//
// Prints the project file's path. The folders are host paths.

#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/win32/Path.h"
#include "timeline/ZoomScale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kAngles = 4;
constexpr double kFrameDuration = 400000.0;   // 25 frames per second

void FillClip(CComponent& clip, int32_t type, const std::string& media, const char* title, double lengthMs)
{
    clip.type = type;
    SetRecordText(clip.title, sizeof clip.title, title);
    SetRecordText(clip.mediaPath, sizeof clip.mediaPath, media.c_str());
    clip.trimIn = 0;
    clip.duration = lengthMs;
    clip.speed = 1.0f;
    clip.start = 0;
    clip.stop = lengthMs;
    clip.sourceIn = 0;
    clip.sourceDuration = lengthMs;
    clip.frameDuration = kFrameDuration;
    clip.audioChannels = 2;
    clip.audioSampleRate = 48000;
    clip.audioBitsPerSample = 16;
    clip.videoStreams = type == COMPONENT_VIDEO ? 1 : 0;
    if (type == COMPONENT_VIDEO) {
        clip.width = 1280;
        clip.height = 720;
        clip.videoBitDepth = 32;
        clip.aspectX = 16;
        clip.aspectY = 9;
        clip.scaleMode = 2;   // the 720p angles fill the 1080p output
    }
    clip.pan = 50.0f;
    // The default volume, and a flat envelope at unity: a clip without one is silent.
    if (type == COMPONENT_AUDIO) {
        for (uint8_t kind : {LEVEL_POINT_START_ANCHOR, LEVEL_POINT_END_ANCHOR}) {
            auto* point = new CLevelPoint;
            point->kind = kind;
            point->value = 80.0f;
            point->time = kind == LEVEL_POINT_START_ANCHOR ? 0 : int64_t(lengthMs);
            clip.m_LevelPoints.Add(point);
        }
    }
}

CTrack* MakeTrack(int32_t type, const char* name)
{
    auto* track = new CTrack;
    track->type = type;
    SetRecordText(track->name, sizeof track->name, name);
    return track;
}

// The output of the demo: the system output's 25 frames per second mode (its
// sound card, or its timer where there is none).
void SetOutputMode(CDeviceMode& mode)
{
    SetRecordText(mode.modeName, sizeof mode.modeName, "HD 1920x1080 25p");
    SetRecordText(mode.deviceName, sizeof mode.deviceName, "System Output");
    mode.deviceId = 2;
    mode.width = 1920;
    mode.height = 1080;
    mode.frameDuration = kFrameDuration;
    mode.frameDuration2 = kFrameDuration;
    mode.frameDuration3 = kFrameDuration;
}

// Window places for a 1920x1080 screen: previews and VU meters on top, the timeline below.
void SetLayouts(CProject& project)
{
    struct Place { int slot, left, top, right, bottom; };
    const Place places[] = {
        {2, 0, 0, 620, 470},      // trim preview
        {1, 620, 0, 1440, 470},   // multicam preview
        {3, 1440, 0, 1900, 470},  // VU meters
        {0, 0, 470, 1900, 920},   // timeline
    };
    for (const Place& p : places) {
        const int32_t leftRight[2] = {p.left, p.right};
        const int32_t topBottom[2] = {p.top, p.bottom};
        project.SetWindowPlacement(p.slot, leftRight, topBottom, 0);
    }
}

// The zoom at which the whole timeline fills the editor view of the
// timeline window placed below: the widest scale that still fits it.
void FitZoom(CTimeline& timeline)
{
    // The timeline window's place (1900) less its borders, the track headers
    // and a margin, so the end shows without scrolling.
    constexpr float kClipAreaWidth = 1760;
    const double frames = static_cast<double>(FrameOfMs(timeline.length));
    float best = 0;
    for (int level = 1; level <= 16; ++level)
        for (int percent = 0; percent <= 100; ++percent) {
            const float width = static_cast<float>(frames * ComputeZoomScale(level, percent).pixelsPerFrame);
            if (width <= kClipAreaWidth && width > best) {
                best = width;
                timeline.zoomLevel = level;
                timeline.zoomFine = percent;
            }
        }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <root folder> <media folder> [seconds]\n", argv[0]);
        return 2;
    }
    const std::string root = HostToStoredPath(argv[1]);
    const std::string media = argv[2];
    const double lengthMs = (argc > 3 ? std::atof(argv[3]) : 60.0) * 1000.0;
    if (lengthMs <= 0) {
        std::fprintf(stderr, "the length must be positive\n");
        return 2;
    }

    CProject project;
    SetRecordText(project.m_Header.projectName, sizeof project.m_Header.projectName, "Demo");
    SetRecordText(project.m_Header.rootPath, sizeof project.m_Header.rootPath, (root + "\\").c_str());
    SetOutputMode(project.m_DeviceModes[0]);
    SetLayouts(project);

    auto* timeline = new CTimeline;
    SetRecordText(timeline->name, sizeof timeline->name, "Timeline1");
    timeline->length = lengthMs;
    CTrack* audio[kAngles];
    for (int i = 0; i < kAngles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Camera %d", i + 1);
        CTrack* video = MakeTrack(TRACK_VIDEO, name);
        std::snprintf(name, sizeof name, "Audio %d", i + 1);
        audio[i] = MakeTrack(TRACK_AUDIO, name);

        const std::string file = HostToStoredPath(media + "/angle" + std::to_string(i + 1) + ".mp4");
        std::snprintf(name, sizeof name, "Angle %d", i + 1);
        auto* picture = new CComponent;
        auto* sound = new CComponent;
        FillClip(*picture, COMPONENT_VIDEO, file, name, lengthMs);
        FillClip(*sound, COMPONENT_AUDIO, file, name, lengthMs);
        // The sound follows its picture, which owns the source; only the first
        // angle is on air when playing starts, as a multicam recording begins.
        sound->linkedId = picture->id;
        if (i > 0) {
            for (CComponent* clip : {picture, sound}) {
                clip->videoDisabled = clip->audioDisabled = 1;
                clip->m_Disabled = 1;
            }
        }
        video->m_Components.Add(picture);
        audio[i]->m_Components.Add(sound);
        timeline->m_Tracks.Add(video);
    }
    for (CTrack* track : audio)
        timeline->m_Tracks.Add(track);
    FitZoom(*timeline);
    project.AddTimeline(timeline);

    char path[MAX_PATH] = {};
    if (project.GetProjectFilePath(path) != 0 || project.SaveProject(path, 0) != 0) {
        std::fprintf(stderr, "the demo project could not be written in %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", MapToHostPath(path).c_str());
    return 0;
}
