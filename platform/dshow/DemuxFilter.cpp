/*
 * Splits one media file into compressed video and audio samples, one output pin per chosen stream.
 * The file comes by name, through Load or from the filter upstream of the input pin, and OpenFile
 * builds the streams and pins from it. When the filter leaves the stopped state, each connected
 * stream gets a thread that takes packets from its own queue and, when that is empty, reads the
 * file on behalf of all streams. lock_ covers the queues, and seekLock_ keeps opening, state
 * changes and seeks apart. Repositioning needs the fixed order StopThreads, ClearQueues,
 * SeekToKeyFrame, StartThreads.
 */
#include "platform/dshow/DemuxFilter.h"

#include "platform/dshow/HostPath.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace dshow {

namespace {
// A stream may run this far ahead of a slower one before reading waits.
const size_t kMaxQueuedPackets = 400;
// Whichever limit is reached first counts. With packets of 1 MiB, 96 of them fill a queue long
// before 400 do.
const size_t kMaxQueuedBytes = 96u << 20;
const char kIndexHeader[] = "TessaroIndex 1";
} // namespace

DemuxFilter::DemuxFilter(REFCLSID clsid, DemuxLayout layout, bool fileSource)
    : FilterBase(clsid), layout_(layout), fileSource_(fileSource) {
    if (!fileSource_) input_ = AddInputPin(L"Input");
}

DemuxFilter::~DemuxFilter() {
    // Threads must be gone before the queues and streams they use are freed; destroying a joinable
    // std::thread would end the program.
    StopThreads();
    ClearQueues();
}

HRESULT DemuxFilter::QueryExtra(REFIID riid, void** ppv) {
    if (riid == IID_IFileSourceFilter && fileSource_) return ComHandOut<IFileSourceFilter>(this, ppv);
    if (riid == IID_IMediaSeeking) return ComHandOut<IMediaSeeking>(this, ppv);
    if (riid == IID_IQSourceInfo) return ComHandOut<IQSourceInfo>(this, ppv);
    if (riid == IID_IQSplitterIndex) return ComHandOut<IQSplitterIndex>(this, ppv);
    if (riid == IID_IQMxfSource) return ComHandOut<IQMxfSource>(this, ppv);
    if (riid == IID_IQDvSplitterMode) return ComHandOut<IQDvSplitterMode>(this, ppv);
    return E_NOINTERFACE;
}

// ---- the file --------------------------------------------------------------

HRESULT DemuxFilter::OpenFile(const std::string& hostPath) {
    // Kept local until the file has proved usable, so a file that is refused leaves reader_, pins
    // and streams as they were.
    auto reader = std::make_unique<MediaReader>();
    HRESULT hr = reader->Open(hostPath);
    if (FAILED(hr)) return hr;
    AVFormatContext* ctx = reader->Context();
    ContainerKind container = ContainerOf(ctx);
    std::vector<int> chosen;
    // Finds the first stream of a kind that also yields a media type; a stream that cannot be
    // described to other filters is passed over.
    auto firstOf = [&](AVMediaType type) {
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            MediaType mt;
            if (ctx->streams[i]->codecpar->codec_type == type && MakeStreamMediaType(ctx->streams[i], container, mt))
                return int(i);
        }
        return -1;
    };
    if (layout_ == DemuxLayout::EveryStream) {
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            MediaType mt;
            AVMediaType t = ctx->streams[i]->codecpar->codec_type;
            if ((t == AVMEDIA_TYPE_VIDEO || t == AVMEDIA_TYPE_AUDIO) && MakeStreamMediaType(ctx->streams[i], container, mt))
                chosen.push_back(int(i));
        }
    } else {
        int video = layout_ == DemuxLayout::VideoThenAudio ? firstOf(AVMEDIA_TYPE_VIDEO) : -1;
        int audio = firstOf(AVMEDIA_TYPE_AUDIO);
        if (video >= 0) chosen.push_back(video);
        if (audio >= 0) chosen.push_back(audio);
        // Further streams follow the first two, video before audio, so the
        // first video and sound keep outputs 0 and 1.
        if (layout_ == DemuxLayout::VideoThenAudio)
            for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO})
                for (unsigned i = 0; i < ctx->nb_streams; ++i) {
                    MediaType mt;
                    if (int(i) != video && int(i) != audio && ctx->streams[i]->codecpar->codec_type == type &&
                        MakeStreamMediaType(ctx->streams[i], container, mt))
                        chosen.push_back(int(i));
                }
    }
    if (chosen.empty()) return VFW_E_UNSUPPORTED_STREAM;

    size_t firstOutput = fileSource_ ? 0 : 1;
    RetirePinsFrom(firstOutput);
    streams_.clear();
    int videoCount = 0, audioCount = 0;
    for (int index : chosen) {
        auto s = std::make_unique<Stream>();
        s->index = index;
        MakeStreamMediaType(ctx->streams[index], container, s->type);
        s->frameTime = StreamFrameTime(ctx->streams[index]);
        bool video = s->type->majortype == MEDIATYPE_Video;
        std::wstring name = video ? L"Video" : L"Audio";
        int n = video ? videoCount++ : audioCount++;
        // The first of a kind is plain "Video" and the next "Video 1"; with EveryStream the
        // numbers start at once with "Video 0".
        if (layout_ == DemuxLayout::EveryStream || n > 0) name += L" " + std::to_wstring(n);
        s->pin = AddOutputPin(name);
        streams_.push_back(std::move(s));
    }
    reader_ = std::move(reader);
    // Asks libavformat to drop the packets of unused streams, so NextPacket does not have to fetch
    // and free them.
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (std::find(chosen.begin(), chosen.end(), int(i)) == chosen.end()) ctx->streams[i]->discard = AVDISCARD_ALL;
    eof_ = false;
    segmentStart_ = 0;
    stop_ = 0;
    delivered_ = false;
    lastTime_ = 0;
    ReadMetadata();
    return S_OK;
}

// Takes things down in order of use: threads, packets, connections, pins, and the reader last, as
// the streams refer to it by index. The caller holds seekLock_.
void DemuxFilter::CloseFile() {
    StopThreads();
    ClearQueues();
    for (auto& s : streams_)
        if (s->pin->IsConnected() && s->pin->Peer()) {
            s->pin->Peer()->Disconnect();
            s->pin->Disconnect();
        }
    RetirePinsFrom(fileSource_ ? 0 : 1);
    streams_.clear();
    reader_.reset();
}

void DemuxFilter::ReadMetadata() {
    title_.clear();
    std::memset(timecode_, 0, sizeof timecode_);
    AVFormatContext* ctx = reader_->Context();
    const AVDictionaryEntry* e = av_dict_get(ctx->metadata, "title", nullptr, 0);
    if (!e) e = av_dict_get(ctx->metadata, "comment", nullptr, 0);
    if (e && e->value) title_ = e->value;
    const AVDictionaryEntry* tc = av_dict_get(ctx->metadata, "timecode", nullptr, 0);
    for (unsigned i = 0; !tc && i < ctx->nb_streams; ++i) tc = av_dict_get(ctx->streams[i]->metadata, "timecode", nullptr, 0);
    unsigned h, m, s, f;
    char sep;
    // %c takes any separator, so 01:02:03:04 and 01:02:03;04 both give 1, 2, 3, 4. Values that do
    // not fit a byte or a clock leave the four zeros set above.
    if (tc && tc->value && std::sscanf(tc->value, "%u:%u:%u%c%u", &h, &m, &s, &sep, &f) == 5 && h < 256 && m < 60 &&
        s < 60 && f < 256) {
        timecode_[0] = BYTE(h);
        timecode_[1] = BYTE(m);
        timecode_[2] = BYTE(s);
        timecode_[3] = BYTE(f);
    }
}

// The type hint is ignored, as the file is probed for its real content. A failed open leaves
// reader_ null, so Load may be called again.
HRESULT DemuxFilter::Load(LPCOLESTR fileName, const AM_MEDIA_TYPE*) {
    if (!fileName) return E_POINTER;
    if (State() != State_Stopped) return VFW_E_NOT_STOPPED;
    std::lock_guard<std::mutex> guard(seekLock_);
    if (reader_) return E_UNEXPECTED;   // one file per filter, as the platform's sources
    HRESULT hr = OpenFile(HostPath(fileName));
    if (SUCCEEDED(hr)) fileName_ = fileName;
    return hr;
}

HRESULT DemuxFilter::GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) {
    if (!fileName) return E_POINTER;
    *fileName = nullptr;
    if (fileName_.empty()) return E_FAIL;
    size_t bytes = (fileName_.size() + 1) * sizeof(wchar_t);
    *fileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*fileName, fileName_.c_str(), bytes);
    if (pmt) std::memset(pmt, 0, sizeof *pmt);
    return S_OK;
}

// ---- pins ------------------------------------------------------------------

HRESULT DemuxFilter::CheckInputType(InputPin*, const AM_MEDIA_TYPE& mt) {
    return mt.majortype == MEDIATYPE_Stream || mt.majortype == MEDIATYPE_Interleaved ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// The connection serves to find the file: this asks the filter that owns the peer pin for its file
// name and opens that file directly. A filter without IFileSourceFilter, or one that gives no
// name, is answered with VFW_E_CANNOT_CONNECT.
HRESULT DemuxFilter::OnInputConnected(InputPin*, IPin* peer) {
    PIN_INFO info{};
    if (FAILED(peer->QueryPinInfo(&info)) || !info.pFilter) return VFW_E_CANNOT_CONNECT;
    ComPtr<IBaseFilter> upstream = ComPtr<IBaseFilter>::Adopt(info.pFilter);
    ComPtr<IFileSourceFilter> source = QueryAs<IFileSourceFilter>(upstream.Get());
    if (!source) return VFW_E_CANNOT_CONNECT;
    LPOLESTR name = nullptr;
    if (FAILED(source->GetCurFile(&name, nullptr)) || !name) return VFW_E_CANNOT_CONNECT;
    std::wstring file = name;
    CoTaskMemFree(name);
    std::lock_guard<std::mutex> guard(seekLock_);
    HRESULT hr = OpenFile(HostPath(file.c_str()));
    if (SUCCEEDED(hr)) fileName_ = file;
    return hr;
}

void DemuxFilter::OnInputDisconnected(InputPin*) {
    std::lock_guard<std::mutex> guard(seekLock_);
    CloseFile();
    fileName_.clear();
}

bool DemuxFilter::GetOutputType(OutputPin* pin, int index, MediaType& out) {
    if (index != 0) return false;
    for (auto& s : streams_)
        if (s->pin == pin) {
            out = s->type;
            return true;
        }
    return false;
}

HRESULT DemuxFilter::CheckOutputType(OutputPin* pin, const AM_MEDIA_TYPE& mt) {
    for (auto& s : streams_)
        if (s->pin == pin)
            return SameMediaType(s->type.Get(), mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    return VFW_E_TYPE_NOT_ACCEPTED;
}

// ---- streaming -------------------------------------------------------------

void DemuxFilter::OnStateChange(FILTER_STATE from, FILTER_STATE to) {
    std::lock_guard<std::mutex> guard(seekLock_);
    if (to == State_Stopped) {
        StopThreads();
        // Starting again continues where the last sample left off.
        if (delivered_ && reader_) {
            ClearQueues();
            REFERENCE_TIME resume = lastTime_.load();
            if (SeekToKeyFrame(resume)) segmentStart_ = resume;
        }
    } else if (from == State_Stopped) {
        StartThreads();
    }
}

void DemuxFilter::StartThreads() {
    if (threadsRunning_ || !reader_) return;
    stopping_ = false;
    reader_->SetAbort(false);
    for (size_t i = 0; i < streams_.size(); ++i) {
        Stream& s = *streams_[i];
        s.discontinuity = true;
        // An unconnected stream counts as finished from the start: QueueFull skips it and
        // NextPacket frees its packets.
        s.finished = !s.pin->IsConnected();
        if (s.pin->IsConnected()) s.thread = std::thread([this, i] { StreamLoop(i); });
    }
    threadsRunning_ = true;
}

// Frees the threads from each place they can block before joining them: the abort ends a read, the
// notify ends a wait in NextPacket, and the begin flush is there to end a Deliver held up
// downstream. Joining earlier could hang.
void DemuxFilter::StopThreads() {
    if (!threadsRunning_) return;
    stopping_ = true;
    if (reader_) reader_->SetAbort(true);
    {
        std::lock_guard<std::mutex> guard(lock_);
        wake_.notify_all();
    }
    for (auto& s : streams_)
        if (s->thread.joinable()) s->pin->DeliverBeginFlush();
    for (auto& s : streams_)
        if (s->thread.joinable()) s->thread.join();
    for (auto& s : streams_)
        if (s->pin->IsConnected()) s->pin->DeliverEndFlush();
    threadsRunning_ = false;
    stopping_ = false;
    // Cleared here since callers read again at once: SeekToKeyFrame peeks at packets before the
    // threads restart.
    if (reader_) reader_->SetAbort(false);
}

void DemuxFilter::ClearQueues() {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& s : streams_) {
        for (AVPacket* p : s->queue) av_packet_free(&p);
        s->queue.clear();
        s->queuedBytes = 0;
    }
}

// Asks whether another stream is too far ahead, not whether slot's own queue is full. If slot 1
// has run dry while slot 0 holds 400 packets, slot 1 must wait until slot 0 has drained some.
// Finished streams are left out, as nobody empties their queues. The caller holds lock_.
bool DemuxFilter::QueueFull(size_t slot) const {
    for (size_t i = 0; i < streams_.size(); ++i) {
        if (i == slot || streams_[i]->finished) continue;
        if (streams_[i]->queue.size() >= kMaxQueuedPackets || streams_[i]->queuedBytes >= kMaxQueuedBytes) return true;
    }
    return false;
}

// Takes over the packet, which is either queued or freed. It checks the connection and not
// finished, because each StreamLoop leaves finished set when it ends and StartThreads resets it
// later. The caller holds lock_.
void DemuxFilter::QueuePacket(AVPacket* packet) {
    for (auto& s : streams_) {
        if (s->index == packet->stream_index && s->pin->IsConnected()) {
            s->queue.push_back(packet);
            s->queuedBytes += size_t(packet->size);
            return;
        }
    }
    av_packet_free(&packet);
}

// Reads on from the present position to the first key frame of the video stream and keeps
// everything read, since packets of other streams on the way are needed for playback. It gives up
// after 3000 packets; a failed read sets ended. The caller passes the result to KeepPeek or
// DropPeek, which settle who frees the packets.
DemuxFilter::Peek DemuxFilter::PeekToKeyFrame(int videoIndex) {
    const int kMaxPeek = 3000;
    Peek peek;
    AVStream* stream = reader_->Context()->streams[videoIndex];
    while (int(peek.read.size()) < kMaxPeek) {
        AVPacket* packet = av_packet_alloc();
        if (!packet || reader_->Read(packet) < 0) {
            av_packet_free(&packet);
            peek.ended = true;
            return peek;
        }
        peek.read.push_back(packet);
        if (packet->stream_index != videoIndex || !(packet->flags & AV_PKT_FLAG_KEY)) continue;
        int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (ts != AV_NOPTS_VALUE) peek.keyTime = ToReferenceTime(ts, stream->time_base) - reader_->StartOffset();
        peek.keyPosition = packet->pos;
        peek.found = true;
        return peek;
    }
    return peek;
}

// Puts the packets already read into the queues in file order, so the threads start with them and
// no second seek is needed. If the file ended during the peek, eof_ stops further reads. The queue
// limits are not applied here.
void DemuxFilter::KeepPeek(Peek& peek) {
    std::lock_guard<std::mutex> guard(lock_);
    for (AVPacket* p : peek.read) QueuePacket(p);
    peek.read.clear();
    eof_ = peek.ended;
}

void DemuxFilter::DropPeek(Peek& peek) {
    for (AVPacket* p : peek.read) av_packet_free(&p);
    peek.read.clear();
}

// Looks for a key frame at or before target, as a decoder cannot start between key frames. Threads
// must be stopped and queues empty, because the packets found are queued at once. With no
// connected video it is a plain time seek.
bool DemuxFilter::SeekToKeyFrame(REFERENCE_TIME target) {
    const Stream* video = nullptr;
    for (auto& s : streams_)
        if (s->type->majortype == MEDIATYPE_Video && s->pin->IsConnected()) {
            video = s.get();
            break;
        }
    eof_ = false;
    if (target < 0) target = 0;
    if (!video) return reader_->Seek(target);
    const REFERENCE_TIME second = 10000000;
    // Steps back further each time a seek lands past the target: for 12 s it tries 12, 11, 9, 2
    // and 0 s. The -1 stands for the start of the file, for targets beyond 30 s.
    const REFERENCE_TIME backs[] = {0, second, 3 * second, 10 * second, 30 * second, -1};
    Peek late;   // what the time seek to the start found
    for (REFERENCE_TIME back : backs) {
        REFERENCE_TIME from = back < 0 || target - back < 0 ? 0 : target - back;
        if (!reader_->Seek(from)) continue;
        Peek peek = PeekToKeyFrame(video->index);
        if (peek.found && (peek.keyTime == AV_NOPTS_VALUE || peek.keyTime <= target)) {
            KeepPeek(peek);
            return true;
        }
        DropPeek(peek);
        if (from == 0) {
            // DropPeek has freed the packets; late keeps just the key frame's time and position
            // for the comparison below.
            late = peek;
            break;
        }
    }
    // A time seek to the start still lands after the target: transport streams
    // land on a later key frame, so start over from the first byte. Some readers
    // (MXF) stamp what they read after a byte seek wrongly: take it only when it
    // is an earlier key frame than the time seek's, stamped not after the target;
    // else the time seek's first key frame is the earliest there is.
    if (reader_->SeekToStart()) {
        Peek peek = PeekToKeyFrame(video->index);
        bool earlier = late.keyTime == AV_NOPTS_VALUE || peek.keyTime < late.keyTime;
        bool other = late.keyPosition < 0 || peek.keyPosition != late.keyPosition;
        if (peek.found && peek.keyTime != AV_NOPTS_VALUE && peek.keyTime <= target && earlier && other) {
            KeepPeek(peek);
            return true;
        }
        DropPeek(peek);
    }
    if (!reader_->Seek(0)) return false;
    Peek peek = PeekToKeyFrame(video->index);
    // Last resort: start from the beginning even if the key frame lies after the target or none
    // was found.
    KeepPeek(peek);
    return true;
}

// Serves this stream's queue first. When it is empty, one thread at a time reads the file and
// files each packet under its stream, so whichever thread runs dry first feeds the others too.
// Null means stopped or end of file.
AVPacket* DemuxFilter::NextPacket(size_t slot) {
    std::unique_lock<std::mutex> lk(lock_);
    Stream& me = *streams_[slot];
    while (!stopping_) {
        if (!me.queue.empty()) {
            AVPacket* p = me.queue.front();
            me.queue.pop_front();
            me.queuedBytes -= size_t(p->size);
            wake_.notify_all();
            return p;
        }
        // Tested after the queue, so packets read before the end are still sent.
        if (eof_) return nullptr;
        if (reading_ || QueueFull(slot)) {
            wake_.wait_for(lk, std::chrono::milliseconds(20));
            continue;
        }
        // reading_ keeps other threads off the reader while lock_ is released; they can still take
        // packets from their queues during a slow read.
        reading_ = true;
        lk.unlock();
        AVPacket* packet = av_packet_alloc();
        int r = packet ? reader_->Read(packet) : AVERROR(ENOMEM);
        lk.lock();
        reading_ = false;
        if (r < 0) {
            av_packet_free(&packet);
            if (r == AVERROR(EAGAIN)) continue;
            // An interrupted read is a stop, not the end of the file.
            if (r == AVERROR_EXIT || stopping_) return nullptr;
            // End of file, or a damaged file that cannot be read further: end early.
            eof_ = true;
            wake_.notify_all();
            continue;
        }
        bool kept = false;
        for (auto& s : streams_) {
            if (s->index == packet->stream_index && !s->finished) {
                s->queue.push_back(packet);
                s->queuedBytes += size_t(packet->size);
                kept = true;
                break;
            }
        }
        if (!kept) av_packet_free(&packet);
        wake_.notify_all();
    }
    return nullptr;
}

void DemuxFilter::StreamLoop(size_t slot) {
    Stream& s = *streams_[slot];
    // Runs on each way out of the loop. Marking the stream finished and emptying its queue keeps
    // QueueFull from holding up the other streams on a queue that nobody drains.
    struct Finish {
        DemuxFilter* self;
        Stream& s;
        ~Finish() {
            std::lock_guard<std::mutex> guard(self->lock_);
            s.finished = true;
            for (AVPacket* p : s.queue) av_packet_free(&p);
            s.queue.clear();
            s.queuedBytes = 0;
            self->wake_.notify_all();
        }
    } finish{this, s};
    AVStream* stream = reader_->Context()->streams[s.index];
    REFERENCE_TIME offset = reader_->StartOffset();
    REFERENCE_TIME segment = segmentStart_;
    REFERENCE_TIME stop = stop_;
    s.pin->DeliverNewSegment(segment, stop > 0 ? stop : reader_->Duration(), rate_);
    bool video = s.type->majortype == MEDIATYPE_Video;
    while (!stopping_) {
        AVPacket* packet = NextPacket(slot);
        if (!packet) {
            // A null packet during a stop is not the end of the stream, so nothing is announced
            // then.
            if (!stopping_) s.pin->DeliverEndOfStream();
            return;
        }
        int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        int64_t start = ToReferenceTime(ts, stream->time_base);
        int64_t length = packet->duration > 0 ? ToReferenceTime(packet->duration, stream->time_base) : 0;
        if (length <= 0 && video) length = s.frameTime;
        if (stop > 0 && start != AV_NOPTS_VALUE && start - offset >= stop) {
            av_packet_free(&packet);
            s.pin->DeliverEndOfStream();
            return;
        }
        MediaSample* sample = MediaSample::Create(size_t(packet->size), pool_);
        if (!sample) {
            av_packet_free(&packet);
            return;
        }
        std::memcpy(sample->Data(), packet->data, size_t(packet->size));
        if (start != AV_NOPTS_VALUE) {
            REFERENCE_TIME media = start - offset;
            // Sample times count from the segment start, media times from the file start. With a
            // segment at 10 s, a packet at 12 s gets 2 s and media time 12 s; one from the key
            // frame at 9 s gets -1 s, which marks it as lead-in before the target.
            sample->SetTimes(media - segment, media - segment + length);
            LONGLONG ms = media, me = media + length;
            sample->SetMediaTime(&ms, &me);
            lastTime_ = media;
            delivered_ = true;
        }
        sample->SetSyncPoint((packet->flags & AV_PKT_FLAG_KEY) != 0);
        sample->SetDiscontinuity(s.discontinuity);
        s.discontinuity = false;
        av_packet_free(&packet);
        HRESULT hr = s.pin->Deliver(sample);
        sample->Release();
        // Downstream refused (stopped, flushing or broken): this stream ends here.
        if (hr != S_OK) return;
    }
}

// ---- seeking ---------------------------------------------------------------

HRESULT DemuxFilter::GetCapabilities(DWORD* caps) {
    if (!caps) return E_POINTER;
    *caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
            AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}
HRESULT DemuxFilter::GetDuration(LONGLONG* duration) {
    if (!duration) return E_POINTER;
    *duration = reader_ ? reader_->Duration() : 0;
    return reader_ ? S_OK : E_FAIL;
}
HRESULT DemuxFilter::GetStopPosition(LONGLONG* stop) {
    if (!stop) return E_POINTER;
    *stop = stop_ > 0 ? stop_ : (reader_ ? reader_->Duration() : 0);
    return S_OK;
}
// Just after a seek no sample has gone out, so the seek target is reported instead of a stale
// time.
HRESULT DemuxFilter::GetCurrentPosition(LONGLONG* current) {
    if (!current) return E_POINTER;
    *current = delivered_ ? lastTime_.load() : segmentStart_;
    return S_OK;
}

// Moves the stop, the current position or both. A new current position stops running threads
// around the seek and restarts them; the stop alone just changes stop_.
HRESULT DemuxFilter::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
    DWORD cpos = currentFlags & AM_SEEKING_PositioningBitsMask;
    DWORD spos = stopFlags & AM_SEEKING_PositioningBitsMask;
    if ((cpos && !current) || (spos && !stop)) return E_POINTER;
    std::lock_guard<std::mutex> guard(seekLock_);
    if (!reader_) return E_FAIL;
    if (spos == AM_SEEKING_AbsolutePositioning) stop_ = *stop > 0 ? *stop : 0;
    else if (spos == AM_SEEKING_RelativePositioning) stop_ += *stop;
    if (!cpos) return S_OK;
    REFERENCE_TIME base = delivered_ ? lastTime_.load() : segmentStart_;
    // Relative moves start at the last sample sent: from 10 s, -15 s gives -5 s, raised to 0
    // below.
    REFERENCE_TIME target = cpos == AM_SEEKING_AbsolutePositioning ? *current : base + *current;
    if (target < 0) target = 0;
    // Noted first because StopThreads clears it.
    bool wasRunning = threadsRunning_;
    StopThreads();
    ClearQueues();
    eof_ = false;
    bool ok = SeekToKeyFrame(target);
    // Set to the requested time, not the key frame's, and even if the seek failed, so that later
    // position queries agree with the request.
    segmentStart_ = target;
    lastTime_ = target;
    delivered_ = false;
    if (wasRunning) StartThreads();
    if (currentFlags & AM_SEEKING_ReturnTime) *current = target;
    return ok ? S_OK : E_FAIL;
}

HRESULT DemuxFilter::GetPositions(LONGLONG* current, LONGLONG* stop) {
    if (current) GetCurrentPosition(current);
    if (stop) GetStopPosition(stop);
    return S_OK;
}
HRESULT DemuxFilter::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    if (earliest) *earliest = 0;
    if (latest) *latest = reader_ ? reader_->Duration() : 0;
    return S_OK;
}
// The rate is just stored and goes downstream with the next DeliverNewSegment; StreamLoop does not
// scale sample times by it. The negated test also refuses NaN.
HRESULT DemuxFilter::SetRate(double rate) {
    // Reverse play is the sources' business (they mirror positions); the
    // demultiplexer only runs forward.
    if (!(rate > 0)) return E_INVALIDARG;
    rate_ = rate;
    return S_OK;
}
HRESULT DemuxFilter::GetRate(double* rate) {
    if (!rate) return E_POINTER;
    *rate = rate_;
    return S_OK;
}
HRESULT DemuxFilter::GetPreroll(LONGLONG* preroll) {
    if (!preroll) return E_POINTER;
    *preroll = 0;
    return S_OK;
}

// ---- private interfaces ----------------------------------------------------

HRESULT DemuxFilter::GetSourceText(char* text, int capacity) {
    if (!text || capacity <= 0) return E_POINTER;
    std::snprintf(text, size_t(capacity), "%s", title_.c_str());
    return S_OK;
}

HRESULT DemuxFilter::GetStartTimecode(BYTE* hours, BYTE* minutes, BYTE* seconds, BYTE* frames) {
    if (hours) *hours = timecode_[0];
    if (minutes) *minutes = timecode_[1];
    if (seconds) *seconds = timecode_[2];
    if (frames) *frames = timecode_[3];
    return S_OK;
}

HRESULT DemuxFilter::CreateIndex(LPCOLESTR indexPath, int* runFlag, int* progress, int) {
    if (!indexPath) return E_POINTER;
    if (runFlag && *runFlag == 0) return E_ABORT;
    if (!reader_) return E_FAIL;
    std::string host = HostPath(indexPath);
    // Written under a temporary name and renamed when complete, so a reader of the index does not
    // meet a half-written one.
    std::string temp = host + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << kIndexHeader << "\n" << reader_->Duration() << "\n" << streams_.size() << "\n";
        if (!out.flush()) {
            std::remove(temp.c_str());
            return E_FAIL;
        }
    }
    if (std::rename(temp.c_str(), host.c_str()) != 0) {
        std::remove(temp.c_str());
        return E_FAIL;
    }
    if (progress) *progress = 100;
    return S_OK;
}

HRESULT DemuxFilter::LoadIndex(LPCOLESTR indexPath) {
    if (!indexPath) return E_POINTER;
    std::ifstream in(HostPath(indexPath));
    std::string header;
    // A missing or foreign file gives S_FALSE, which SUCCEEDED lets through, so callers must
    // compare with S_OK.
    if (!in || !std::getline(in, header) || header != kIndexHeader) return S_FALSE;
    return S_OK;
}

HRESULT DemuxFilter::EnableChannelMap(int enable) {
    channelMapEnabled_ = enable;
    return S_OK;
}

HRESULT DemuxFilter::GetChannelCount(int* count) {
    if (!count) return E_POINTER;
    // Adds up the audio streams in use: one stereo and one six-channel stream give 8.
    int n = 0;
    if (reader_)
        for (auto& s : streams_)
            if (s->type->majortype == MEDIATYPE_Audio)
                n += reader_->Context()->streams[s->index]->codecpar->ch_layout.nb_channels;
    *count = n;
    return S_OK;
}

HRESULT DemuxFilter::SetChannelMap(int channel, BYTE* value) {
    // Channels are numbered 1 to 8 and index channelMap_ directly, so entry 0 is not written here.
    // A null value stores 0.
    if (channel < 1 || channel > 8) return E_INVALIDARG;
    channelMap_[channel] = value ? *value : 0;
    return S_OK;
}

HRESULT DemuxFilter::SetMode(int mode) {
    dvMode_ = mode;
    return S_OK;
}

} // namespace dshow
