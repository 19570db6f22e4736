#pragma once
// The one demultiplexer behind every splitter and file-source class id: a
// libavformat reader with one output pin per offered stream and one streaming
// thread per connected output pin.
//
// Layouts: VideoThenAudio offers the first video stream on output 0 and the
// first audio stream after it (audio alone is output 0), then every further
// video stream and every further audio stream ("Video 1", "Audio 1", ...);
// AudioOnly offers the first audio stream; EveryStream offers each video and
// audio stream in file order. Streams whose outputs are not connected are read
// and dropped. As a splitter the filter takes the file of the reader connected to its
// input (through the reader's IFileSourceFilter); as a file source it loads the
// file itself. A file libavformat cannot read fails the input connection or
// Load with VFW_E_UNSUPPORTED_STREAM, as an uninstalled codec would.

#include "platform/dshow/DemuxMediaTypes.h"
#include "platform/dshow/FilterBase.h"
#include "platform/dshow/MediaReader.h"
#include "platform/dshow/MediaSample.h"
#include "platform/dshow/MediaTimeSeeking.h"
#include "platform/dshow/PrivateInterfaces.h"

#include <condition_variable>
#include <deque>
#include <thread>

namespace dshow {

enum class DemuxLayout { VideoThenAudio, AudioOnly, EveryStream };

class DemuxFilter : public FilterBase,
                    public IFileSourceFilter,
                    public MediaTimeSeeking,
                    public IQSourceInfo,
                    public IQSplitterIndex,
                    public IQMxfSource,
                    public IQDvSplitterMode {
public:
    DemuxFilter(REFCLSID clsid, DemuxLayout layout, bool fileSource);
    ~DemuxFilter() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    // IFileSourceFilter (file-source mode only).
    HRESULT Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* pmt) override;
    HRESULT GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) override;

    // IMediaSeeking: media time only; positive rates only (a negative rate is refused).
    HRESULT GetCapabilities(DWORD* caps) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double* rate) override;
    HRESULT GetPreroll(LONGLONG* preroll) override;

    // IQSourceInfo / IQMxfSource timecode.
    HRESULT GetSourceText(char* text, int capacity) override;
    HRESULT GetStartTimecode(BYTE* hours, BYTE* minutes, BYTE* seconds, BYTE* frames) override;
    // IQSplitterIndex.
    HRESULT CreateIndex(LPCOLESTR indexPath, int* runFlag, int* progress, int reserved) override;
    HRESULT LoadIndex(LPCOLESTR indexPath) override;
    // IQMxfSource.
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT EnableChannelMap(int enable) override;
    HRESULT GetChannelCount(int* count) override;
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT SetChannelMap(int channel, BYTE* value) override;
    // IQDvSplitterMode.
    HRESULT SetMode(int mode) override;

    HRESULT CheckInputType(InputPin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT OnInputConnected(InputPin* pin, IPin* peer) override;
    void OnInputDisconnected(InputPin* pin) override;
    bool GetOutputType(OutputPin* pin, int index, MediaType& out) override;
    HRESULT CheckOutputType(OutputPin* pin, const AM_MEDIA_TYPE& mt) override;

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override;
    void OnStateChange(FILTER_STATE from, FILTER_STATE to) override;

private:
    struct Stream {
        int index = -1;            // libavformat stream index
        OutputPin* pin = nullptr;
        MediaType type;
        REFERENCE_TIME frameTime = 0;
        std::deque<AVPacket*> queue;
        size_t queuedBytes = 0;
        bool discontinuity = true;
        // Set when the stream's thread has ended; its packets are dropped from then on
        // so a branch that stopped taking samples cannot hold the others back.
        std::atomic<bool> finished{false};
        std::thread thread;
    };

    HRESULT OpenFile(const std::string& hostPath);
    void CloseFile();
    void StartThreads();
    // Stops and joins every streaming thread; flushes downstream so blocked
    // renderers let go.
    void StopThreads();
    void StreamLoop(size_t slot);
    AVPacket* NextPacket(size_t slot);
    bool QueueFull(size_t slot) const;
    void ClearQueues();
    // Seeks so that the first video packet read is a key frame at or before the
    // target, backing off further for formats whose seek lands anywhere (program
    // and transport streams). The packets read while checking stay queued.
    bool SeekToKeyFrame(REFERENCE_TIME target);
    // The packets read from the reader's position up to the first video key
    // frame, and that key frame's media time (AV_NOPTS_VALUE when unstamped).
    struct Peek {
        std::vector<AVPacket*> read;
        REFERENCE_TIME keyTime = AV_NOPTS_VALUE;
        int64_t keyPosition = -1;   // byte position, -1 when unknown
        bool found = false;
        bool ended = false;
    };
    Peek PeekToKeyFrame(int videoIndex);
    void KeepPeek(Peek& peek);   // queues the packets for the streams
    void DropPeek(Peek& peek);
    void QueuePacket(AVPacket* packet);
    void ReadMetadata();

    DemuxLayout layout_;
    bool fileSource_;
    InputPin* input_ = nullptr;
    std::wstring fileName_;
    std::unique_ptr<MediaReader> reader_;
    std::vector<std::unique_ptr<Stream>> streams_;
    std::shared_ptr<BufferPool> pool_ = std::make_shared<BufferPool>();

    std::mutex lock_;                 // queues, reading, end of file
    std::condition_variable wake_;
    bool reading_ = false;
    bool eof_ = false;
    std::atomic<bool> stopping_{false};
    bool threadsRunning_ = false;
    std::mutex seekLock_;             // seeks and thread starts and stops

    REFERENCE_TIME segmentStart_ = 0;  // media time of sample time 0
    REFERENCE_TIME stop_ = 0;          // 0: to the end
    std::atomic<REFERENCE_TIME> lastTime_{0};
    std::atomic<bool> delivered_{false};
    double rate_ = 1.0;
    std::string title_;
    BYTE timecode_[4] = {0, 0, 0, 0};
    int channelMapEnabled_ = 0;
    BYTE channelMap_[9] = {};
    int dvMode_ = 0;
};

} // namespace dshow
