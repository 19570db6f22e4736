#pragma once
// The source of every clip that is a media file: one filter graph of its own,
// built, run, paused, stopped, seeked and released on the source's control
// thread alone. Callers talk to that thread through commands served in the
// order they were given; every wait on either side is bounded and watches the
// stop event.
//
// Pictures reach the mixer through a small queue of decoded pictures, each
// with its media time: the mixer gets the picture under the media time of the
// frame it mixes (repeated or dropped by time), so a late decoder or media of
// another rate never drifts. Sound reaches it in buffers of one output frame,
// the frame lengths following a fractional accumulator (1601 and 1602 samples
// at 29.97).

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "model/LightLock.h"
#include "platform/imageconverter/PlanarPicture.h"
#include "sources/MixSource.h"

struct IQGrabber;

// Progress of the control threads and graph releases, printed by the stop time-out.
extern std::atomic<int> g_ErrCode;

// How OpenGraph failed beyond the builders' own codes.
constexpr int DECSUB_OPEN_NO_GRAPH = -3;   // Open: the graph could not be built

class DecSubgraph : public MixSource {
public:
    DecSubgraph();
    ~DecSubgraph() override;

    // 0; -1 when the control thread cannot start; -2 when the graph was not
    // built within 4000 ms; -3 when the graph could not be built (the source
    // stays without a graph and its operations answer -1 or 0).
    int Open(const char* path, int fieldOrder, int fieldMode) override;
    int Close() override;
    int Run(float rate) override;
    int Pause() override;
    int PauseAsync() override;
    int RequestStop() override;
    int Seek(int64_t target, int waitMs, int ignored, int tag) override;
    int GetPositions(int64_t* current, int64_t* stop) override;
    SourceState GetState() override;
    int SetSourceRange(int64_t start, int64_t stop, int64_t offset) override;
    int Cue(CComponent* clip, CompPlayerBind* binding, double timeMs) override;
    int CueStill(CComponent* clip, CompPlayerBind* binding, double timeMs) override;
    void SetSuspended(int suspended) override;
    void SetReverse(int reverse) override;
    void SetFieldMode(int mode) override;
    HRESULT GetVideoMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT GetAudioMediaType(AM_MEDIA_TYPE* type) override;

    int OnVideoSample(IMediaSample* sample, int value) override;
    int OnAudioSample(IMediaSample* sample, int value) override;
    // 0 with *out the picture under the wanted media time; the caller then
    // holds the frame lock until ReleaseVideoFrame. -1 with no picture.
    int GetVideoFrame(MediaBuffer** out, int a, int b, int c, int d, uint8_t flag) override;
    int ReleaseVideoFrame() override;
    // 0 once a picture of the current position is there to hand out (after a
    // seek, the first one of the new position); -1 after ms or at the end.
    int WaitForPicture(DWORD ms) override;
    bool IsCuedAt(int64_t target) const override;
    // 0 with *out one output frame of sound (or silence); -1 without sound.
    int GetAudioBuffer(MediaBuffer** out) override;
    int ReleaseAudioBuffer() override;

    // The DV field-swap value for a field order, reverse and field mode.
    static int FieldSwapValue(int fieldOrder, int reverse, int fieldMode);
    // Samples of 48 kHz sound in the next output frame; advances the accumulator.
    int NextAudioFrameSamples();

    // Graph building, on the control thread.
    HRESULT OpenGraph(const wchar_t* path);
    int BuildStillGraph(const wchar_t* path, IGraphBuilder* builder, int category, REFCLSID sourceClass);
    int BuildRenderedGraph(const wchar_t* path, IGraphBuilder* builder, int category);
    int CreateResampler(IGraphBuilder* builder);
    void ReadGraphTiming();

    // Graph state (filled by the builders, cleared by ReleaseGraph).
    IFilterGraph* graph = nullptr;
    IMediaControl* mediaControl = nullptr;
    IMediaSeeking* mediaSeeking = nullptr;
    IMediaEventEx* mediaEvent = nullptr;
    IBaseFilter* fileSource = nullptr;
    IBaseFilter* vendorSource = nullptr;
    IBaseFilter* splitter = nullptr;
    IBaseFilter* aviSplitter = nullptr;
    IBaseFilter* mp3Splitter = nullptr;
    IBaseFilter* videoDecoder = nullptr;
    IBaseFilter* audioDecoder = nullptr;
    IBaseFilter* waveParser = nullptr;
    IBaseFilter* fieldSwap = nullptr;
    IBaseFilter* resampler = nullptr;
    IBaseFilter* videoGrabber = nullptr;
    IBaseFilter* audioGrabber = nullptr;
    IBaseFilter* nullVideoRenderer = nullptr;
    IBaseFilter* nullAudioRenderer = nullptr;
    IBaseFilter* removedAudioRenderer = nullptr;
    char filePathA[SOURCE_PATH_SIZE] = {};
    int32_t noVideo = 0;
    int32_t noAudio = 0;
    int32_t isDpsSource = 0;
    int32_t zeroDuration = 0;

    std::atomic<int32_t> m_GraphCreated{0};
    std::atomic<int32_t> isRunCalled{0};
    std::atomic<int64_t> m_LastSampleStart{0};
    int32_t m_AlphaInRgb32 = 0;
    std::atomic<int32_t> m_FramesServed{0};
    std::atomic<int32_t> m_FramesReceived{0};
    std::atomic<int32_t> m_AudioBuffersDelivered{0};
    std::atomic<int32_t> m_AudioSamplesReceived{0};
    int32_t m_KeepFilters = 0;
    CLightLock m_FrameLock;
    MediaBuffer m_AudioAccum;     // PCM collected across samples
    MediaBuffer m_AudioOut;       // one output frame handed to the mixer
    MediaBuffer m_AudioSilence;
    MediaBuffer m_VideoOut;       // the picture handed to the mixer
    std::atomic<int32_t> m_isVideoOutInPause{0};
    std::atomic<int32_t> m_LastState{0};
    std::atomic<int64_t> m_LastSeekTarget{-1};
    // The position the source was last sought to while paused; -1 once it ran or stopped.
    std::atomic<int64_t> m_CuedAt{-1};
    std::atomic<int32_t> m_AudioRetryCount{0};
    std::atomic<int32_t> m_DiscontinuityCount{0};
    // The media part of the clip cued (trim in and length, 100-ns units): a
    // reversed clip's effect curves are counted from its end.
    std::atomic<int64_t> m_ClipMediaIn{0};
    std::atomic<int64_t> m_ClipMediaLength{0};

    // One decoded picture waiting for the mixer.
    struct PictureSlot {
        uint8_t* block = nullptr;
        int64_t start = 0;        // media time, 100-ns units
        int64_t stop = 0;
        IMediaSample* sample = nullptr;   // the decoder's own picture, kept instead of copied
        uint32_t format = MEDIA_FORMAT_ARGB32;   // an effect may declare the alpha void; PICFMT_PLANAR: planes
        uint8_t effectApplied = 0;
        PlanarPicture planes;     // the sample's planes, unconverted, when format is PICFMT_PLANAR
    };
    static constexpr int kQueuedPictures = 3;

private:
    enum CommandKind { COMMAND_STOP, COMMAND_PAUSE, COMMAND_RUN, COMMAND_SEEK, COMMAND_POSITION };
    struct Command {
        CommandKind kind;
        int64_t target = 0;
        float rate = 1.0f;
        uint32_t sequence = 0;
    };

    int StartControlProcess();
    int StopControlProcess();
    static DWORD WINAPI ControlThreadProc(void* self);
    DWORD ControlThread();
    void PostCommand(const Command& command);
    void Perform(const Command& command);
    void DoRun(float rate);
    void DoPause();
    HRESULT DoSeek(int64_t target);
    int GetCurrentPositions(int64_t* current, int64_t* stop);
    HRESULT ReleaseGraph();
    void SetStrobe(int count, int field);
    void ClearPictures();
    // Waits on the event and the stop events for up to ms; the index of the one that fired or -1.
    int WaitHandoff(HANDLE first, HANDLE second, HANDLE third, DWORD ms);

    // Video blocks: the shown picture, the converter's intermediate, the
    // work and copy pictures, the queue and the effects' scratch.
    static constexpr int kPictureBlocks = 5 + kQueuedPictures;
    static uint8_t* AllocPictures(int sourceWidth, int sourceHeight, int outWidth, int outHeight, int& blockBytes);
    void OutputSize(int sourceWidth, int sourceHeight, int& outWidth, int& outHeight) const;
    uint8_t* LayoutPictures(uint8_t* memory, int blockBytes, int sourceWidth, int sourceHeight, int sourceStride,
                            uint32_t sourceFormat, int outWidth, int outHeight);
    bool PreparePictures(int sourceWidth, int sourceHeight, int sourceStride, uint32_t sourceFormat, int& generation);
    bool ReadVideoFormat(int& width, int& height, int& stride, uint32_t& format);
    uint8_t* DetachPictures();
    // The offline placeholder scaled to the project size into the held picture.
    void DrawOfflinePicture();
    void FreePictures();
    // Converts one 32-bit picture of the source's size and format into target
    // at the output size; data may be the converter's intermediate block.
    bool ConvertPicture(const uint8_t* data, uint8_t* target);
    // Where a source picture of sw x sh lands in the output: true when it is
    // scaled, with the part of it shown and the part of the output it fills;
    // false when it is copied 1:1 from the corner and cut to the output size.
    bool ScaledPlacement(int sw, int sh, RECT& sourceRect, RECT& outputRect) const;
    // Sets the shown part of a decoded picture handed on unconverted; false
    // when its placement leaves part of the output uncovered (bars, a smaller
    // picture copied 1:1), which the converted path draws.
    bool PlaceUnconverted(PlanarPicture& planes) const;
    // A decoder feeding the grabber directly is asked to hand its pictures on unconverted.
    void AskUnconvertedPictures();
    // The clip's effects on a converted block of ours; an effect that writes
    // into the scratch block exchanges the two, so block may come back another.
    void ApplyEffects(uint8_t*& block, int64_t time, uint8_t flag, PictureSlot& slot);
    // The time on the effects' key curves of a moving picture of media times start..stop.
    int64_t EffectTime(int64_t start, int64_t stop) const;
    // A still's effects drawn afresh over the unaltered still at the media
    // position, so curves that change with time animate it. Under the frame lock.
    void RefreshStillEffects();
    // Interlaced media off normal speed: the field nearer the media position
    // (or the one the clip selects) made into a whole picture. Under the frame lock.
    void ShowFieldOffNormalSpeed(int64_t wanted);
    int VideoWaitLimit() const;
    void ApplyStrobe();
    // Gives a picture's memory back: the decoder's sample, or the block to the free list.
    void Recycle(const PictureSlot& slot);
    void RecycleShown();

    HANDLE m_ExitEvent = nullptr;
    HANDLE m_ThreadHandle = nullptr;
    std::mutex m_CommandLock;
    std::deque<Command> m_Commands;
    std::atomic<uint32_t> m_PositionSequence{0};
    std::atomic<uint32_t> m_PositionReplySequence{0};
    std::atomic<int32_t> m_OpenResult{0};
    std::atomic<int64_t> m_SegmentStart{0};   // media time of sample time 0

    // Guarded by m_FrameLock.
    uint8_t* m_PictureMemory = nullptr;
    int m_BlockBytes = 0;
    uint8_t* m_FreeBlocks[kQueuedPictures + 1] = {};
    int m_FreeCount = 0;
    uint8_t* m_EffectScratch = nullptr;   // the effects' second block, the streaming thread's own
    PictureSlot m_Ready[kQueuedPictures];
    int m_ReadyCount = 0;
    bool m_HasPicture = false;          // the shown block holds a picture
    bool m_PictureStale = false;        // ... of the position before the last seek
    IMediaSample* m_ShownSample = nullptr;   // the sample the shown picture lives in, if any
    PlanarPicture m_ShownPlanes;        // the shown picture's planes while it is unconverted
    // The queue block of the picture shown; m_VideoOut.data is it or, while a
    // field of it is shown, the copy block the field was drawn into.
    uint8_t* m_ShownBlock = nullptr;
    bool m_StillKept = false;           // the work block holds the unaltered still
    bool m_StillEffected = false;       // ... and the shown one carries effects
    // Who waits for the other side: the ready and taken events are set only
    // for a waiter, so a flowing stream costs no event traffic.
    bool m_MixerWaiting = false;
    bool m_CallbackWaiting = false;
    std::atomic<int32_t> m_PictureGeneration{0};   // raised by every flush
    std::atomic<bool> m_FrameHandedOut{false};     // GetVideoFrame returned holding the frame lock
    int m_OutWidth = 0, m_OutHeight = 0;
    int m_SourceWidth = 0, m_SourceHeight = 0, m_SourceStride = 0;
    uint32_t m_SourceFormat = 0;

    // Sound: a FIFO of 48 kHz stereo PCM in m_AudioAccum, guarded by its lock.
    double m_AudioFraction = 0.0;
    int64_t m_AudioHeadTime = 0;        // media time of the first byte held
    std::atomic<int32_t> m_AudioGeneration{0};
};
