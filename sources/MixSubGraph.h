#pragma once
// The one interface through which the kernel, the player and the two mixers
// drive a source, and the state every source carries. Callers never keep a
// source pointer between calls: they keep its SourceId and look it up in the
// player's registry first.
//
// Members read and written by more than one thread (the kernel's tick and
// prepare threads, the output threads through the mixers, the control thread
// and the streaming threads) are atomics: single loads and stores, no lock.

#include <atomic>
#include <cstdint>

#include "kernel/ChannelParams.h"
#include "kernel/MediaBuffer.h"
#include "model/LightLock.h"
#include "platform/dshow/DShow.h"
#include "platform/win32/Win32.h"

class CComponent;
class CEffect;
class CompPlayerBind;
struct tagPicProps;

// The key under which the player files a source: object address and serial.
struct SourceId {
    class MixSubGraph* object = nullptr;
    uint32_t serial = 0;
    bool IsNull() const { return object == nullptr && serial == 0; }
    bool operator==(const SourceId& other) const { return object == other.object && serial == other.serial; }
};

enum SourceState : int32_t { SOURCE_STOPPED = 0, SOURCE_PAUSED = 1, SOURCE_RUNNING = 2 };
enum SourceKind : int32_t { SOURCE_KIND_FILE = 0, SOURCE_KIND_TRANSITION = 1, SOURCE_KIND_LIVE = 2 };

// Command events of the control thread, then its replies. The position
// command is answered on the open-done event.
enum SourceCommandEvent {
    CMD_STOP, CMD_PAUSE, CMD_RUN, CMD_SEEK, CMD_POSITION,
    REPLY_OPEN_DONE, REPLY_SEEK_DONE, REPLY_PAUSE_DONE, REPLY_RUN_DONE,
    SOURCE_COMMAND_EVENT_COUNT
};
// Hand-off events between the sample callbacks and the mixers.
enum SourceHandoffEvent {
    EV_VIDEO_READY, EV_VIDEO_TAKEN, EV_AUDIO_READY, EV_AUDIO_TAKEN,
    EV_AUDIO_STOP, EV_AUDIO_FLUSH, EV_VIDEO_STOP, EV_VIDEO_FLUSH,
    SOURCE_HANDOFF_EVENT_COUNT
};

constexpr int SOURCE_PATH_SIZE = 260;

class MixSubGraph {
public:
    MixSubGraph();
    virtual ~MixSubGraph();
    MixSubGraph(const MixSubGraph&) = delete;
    MixSubGraph& operator=(const MixSubGraph&) = delete;

    // The 48 operations, in their fixed order (the destructor is the first).
    virtual void SetSuspended(int suspended) { m_Suspended = suspended; }
    virtual void SetScrubbing(int scrubbing) { m_Scrubbing = scrubbing; }
    virtual int IsScrubbing() { return m_Scrubbing; }
    virtual void SetReverse(int reverse) { m_Reverse = reverse; }
    virtual int SetSourceRange(int64_t start, int64_t stop, int64_t offset) { return 0; }
    virtual int GetFieldMode() { return m_FieldMode; }
    virtual void SetFieldMode(int mode) { m_FieldMode = mode; }
    virtual int Open(const char* path, int fieldOrder, int fieldMode) = 0;
    virtual int Close() = 0;
    virtual HRESULT GetVideoMediaType(AM_MEDIA_TYPE* type) { return -1; }
    virtual HRESULT GetAudioMediaType(AM_MEDIA_TYPE* type) { return -1; }
    virtual SourceState GetState() { return SOURCE_STOPPED; }
    virtual int Run(float rate) { m_Rate = rate; return 0; }
    virtual int Pause() { return 0; }
    virtual int RequestStop() { return 0; }
    virtual int PauseAsync() { return 0; }
    virtual int CueStill(CComponent* clip, CompPlayerBind* binding, double timeMs) { return 0; }
    virtual int Cue(CComponent* clip, CompPlayerBind* binding, double timeMs) { return 0; }
    virtual void SetReleasePending(int pending) { m_ReleasePending = pending; }
    virtual int IsReleasePending() { return m_ReleasePending; }
    virtual int Seek(int64_t target, int waitMs, int ignored, int tag) { return 0; }
    virtual int GetPositions(int64_t* current, int64_t* stop) { return 0; }
    virtual int SetLevels(int left, int right);
    virtual int GetLevels(int* left, int* right);
    virtual int SetChannelParams(unsigned channel, int mute, int panEnabled, float pan);
    virtual int GetChannelParams(int* panEnabled0, int* panEnabled1, int* mute0, int* mute1, float* pan0, float* pan1);
    virtual int SetLevel(int channel, int value);
    virtual int GetLevel(int channel, int* value);
    virtual int GetAudioMeters(int* peakLeft, int* peakRight, int* saturatedLeft, int* saturatedRight);
    virtual int SetAudioMeters(int peakLeft, int peakRight, int averageLeft, int averageRight);
    // 0 and no frame: *out is preset to null so a caller that forgot to still sees nothing.
    virtual int GetVideoFrame(MediaBuffer** out, int a, int b, int c, int d, uint8_t flag);
    virtual int ReleaseVideoFrame() { return 0; }
    virtual int GetAudioBuffer(MediaBuffer** out);
    virtual int ReleaseAudioBuffer() { return 0; }
    virtual void SetParamA(int value) { m_ParamA = value; }
    virtual int GetParamA() { return m_ParamA; }
    virtual void SetParamB(int value) { m_ParamB = value; }
    virtual int GetParamB() { return m_ParamB; }
    virtual int SetAudioFrameBytes(int bytes) { m_AudioBytesPerFrame = bytes; return 0; }
    virtual int GetAudioFrameBytes() { return m_AudioBytesPerFrame; }
    virtual int CreateEvents();
    virtual int CloseEvents();
    virtual int OnVideoSample(IMediaSample* sample, int value) = 0;
    virtual int OnAudioSample(IMediaSample* sample, int value) = 0;
    virtual int SetOffline(int mediaCategory) = 0;
    virtual int ApplyClipEffect(int64_t time, CEffect* effect, MediaBuffer* picture) = 0;
    virtual int MixTransition(MediaBuffer* a, tagPicProps* aProps, MediaBuffer* b, tagPicProps* bProps,
                              MediaBuffer* c, tagPicProps* cProps, MediaBuffer* d, tagPicProps* dProps) = 0;

    SourceId GetSourceId() const { return m_Id; }
    HANDLE CommandEvent(SourceCommandEvent which) const { return m_CommandEvents[which]; }
    HANDLE HandoffEvent(SourceHandoffEvent which) const { return m_HandoffEvents[which]; }

    // 1. Audio channels; only channel 0's levels are the source's levels.
    ChannelParams m_Channels[2];
    // 2. Commands to the control thread and its replies (manual reset).
    HANDLE m_CommandEvents[SOURCE_COMMAND_EVENT_COUNT] = {};
    // 3. Positions, 100-ns units.
    std::atomic<int64_t> m_CurrentPosition{0};
    std::atomic<int64_t> m_StopPosition{0};
    std::atomic<int64_t> m_SeekTarget{0};
    // 4. Source range, 100-ns units.
    std::atomic<int64_t> m_RangeStart{0};
    std::atomic<int64_t> m_RangeStop{0};
    std::atomic<int64_t> m_RangeOffset{0};
    // 5.
    std::atomic<int32_t> m_SeekTag{0};
    std::atomic<int32_t> m_PositionRequests{0};
    std::atomic<int32_t> m_SeekCount{0};
    std::atomic<int32_t> m_State{SOURCE_STOPPED};
    // 6.
    std::atomic<int32_t> m_StrobeHold{0};
    std::atomic<int32_t> m_StrobeHold2{0};
    // 7. Copied in by the player.
    std::atomic<int32_t> m_VideoDisabled{0};
    std::atomic<int32_t> m_AudioDisabled{0};
    std::atomic<uint8_t> m_ClipByte{0};   // the clip's disabled byte, set by the tick while the mixer reads it
    std::atomic<int32_t> m_LongWait{0};   // hand-off waits of 4000 ms
    std::atomic<int32_t> m_Offline{0};
    std::atomic<int32_t> m_OfflineWithVideo{0};
    // 8. 100 once the stream ended.
    std::atomic<int32_t> m_VideoEosCount{0};
    std::atomic<int32_t> m_AudioEosCount{0};
    // 9.
    std::atomic<int32_t> m_StarvationCount{0};
    std::atomic<int32_t> m_CuePending{0};
    std::atomic<int32_t> m_Cued{0};
    std::atomic<int32_t> m_AudioChannelMode{0};   // 2 mutes the left channel, 1 the right
    // 10.
    wchar_t m_MediaPathW[SOURCE_PATH_SIZE] = {};
    char m_MediaPath[SOURCE_PATH_SIZE] = {};
    char m_MediaPath2[SOURCE_PATH_SIZE] = {};
    // 11. 0 progressive, 1 or 2 the field dominance.
    std::atomic<int32_t> m_FieldOrder{0};
    // 12. The size of every picture delivered; 0 means 720 x 576.
    std::atomic<int32_t> m_ProjectWidth{0};
    std::atomic<int32_t> m_ProjectHeight{0};
    // 13. 100-ns units.
    std::atomic<double> m_OutputFrameDuration{400000.0};
    // 14.
    std::atomic<float> m_OutputAspect{16.0f / 9.0f};
    std::atomic<float> m_ClipAspect{0.0f};   // 0: not given
    // 15.
    std::atomic<int32_t> m_OpenFieldMode{0};
    // 16. Milliseconds.
    std::atomic<double> m_MediaFrameDuration{40.0};
    // 17. 100-ns units.
    std::atomic<int64_t> m_MediaDuration{0};
    // 18. 100-ns units.
    std::atomic<int64_t> m_VideoOutputTime{0};
    std::atomic<int64_t> m_KeptFrameTime{0};
    std::atomic<double> m_MediaPosition{0.0};
    // 19.
    std::atomic<int64_t> m_LastFrameTime{-1};
    std::atomic<int64_t> m_PrevLastFrameTime{-1};
    // 20. The clip speed; zero or negative counts as 1.0 in time arithmetic.
    std::atomic<float> m_Rate{1.0f};
    // 21. 0 automatic, 1 first field, 2 second field, 3 whole kept frame.
    std::atomic<int32_t> m_FieldSelection{0};
    // 22. From the clip at Cue.
    std::atomic<int32_t> m_StrobeCount{0};
    std::atomic<int32_t> m_StrobeField{0};
    std::atomic<int32_t> m_Reverse{0};
    std::atomic<int32_t> m_AspectMode{0};   // scale mode
    std::atomic<int32_t> m_AspectFit{0};    // AR correction
    // 23. Level hold of GetLevels (read by both mixers' threads, so under its own lock).
    float m_LastLevels[2] = {-1.0f, -1.0f};
    int32_t m_ZeroLevelRepeats = 0;
    int32_t m_LevelHold = 0;
    // 24.
    SourceId m_Id;
    // 25.
    std::atomic<int32_t> m_Suspended{1};
    std::atomic<int32_t> m_Scrubbing{0};
    std::atomic<int32_t> m_ReleasePending{0};
    std::atomic<int32_t> m_AudioStreamCount{0};
    std::atomic<int32_t> m_VideoStreamCount{0};
    std::atomic<int32_t> m_AudioBytesPerFrame{7680};
    // 26. Manual reset.
    HANDLE m_HandoffEvents[SOURCE_HANDOFF_EVENT_COUNT] = {};
    // 27.
    std::atomic<int32_t> m_ParamB{20};
    std::atomic<int32_t> m_ParamA{20};
    // 28.
    std::atomic<int32_t> m_StillPicture{0};
    std::atomic<int32_t> m_FieldMode{0};
    // 29. A source that counts its pictures raises the serial whenever the
    // picture it hands out changes, so the mixer keeps what it made of one it
    // has seen (a still screen is not mixed again). One that does not is taken
    // to change every frame.
    std::atomic<uint32_t> m_PictureSerial{0};
    bool m_CountsPictures = false;

    // c: the rate, or 1.0 when it is not positive.
    double EffectiveRate() const { float r = m_Rate; return r > 0.0f ? double(r) : 1.0; }

private:
    CLightLock m_LevelLock;   // the level hold is read by both mixers
};

// The plain functions the grabbers are given: call the source's OnAudioSample /
// OnVideoSample inside an exception guard. 0 for a null source and after the
// call; -1 when the call raised.
int AudioSampleCallback(IMediaSample* sample, int value, void* source);
int VideoSampleCallback(IMediaSample* sample, int value, void* source);

// The process-wide serial of the last source made; the first source of a run gets 1.
uint32_t GetLastSourceSerial();
