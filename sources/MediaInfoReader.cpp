// The media information reader: one worker thread and one probe graph per
// request. The request is owned jointly by the caller and the worker, so a
// caller that gives up waiting leaves the worker everything it still writes
// to; the worker runs to its end and is never killed.

#include "sources/MediaFileInfo.h"

#include "model/AppConfig.h"
#include "model/Timecode.h"
#include "model/TraceLog.h"
#include "platform/com/WideText.h"
#include "platform/win32/File.h"
#include "sources/DShowHelpers.h"

#include "sources/StillImageInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

MediaFileInfo& MediaFileInfo::operator=(const MediaFileInfo& other) {
    if (this == &other) return *this;
    // Every plain field at once; the picture is deep-copied.
    std::unique_ptr<MediaPicture> keep = std::move(picture);
    // The copy runs from the start of the object up to picture, so picture must stay the last
    // member and the fields before it must be plain data. A string or vector placed before it
    // would be corrupted, and a field placed after it would not be copied.
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), offsetof(MediaFileInfo, picture));
    picture = other.picture ? std::make_unique<MediaPicture>(*other.picture) : nullptr;
    return *this;
}

namespace {

// The worker writes info and result without the lock; the caller reads them after it has seen done
// under the lock, which orders the two threads.
struct MediaInfoRequest {
    std::string path;
    MediaFileInfo info;
    int grab = 0;
    uint8_t longWait = 0;
    // Set by ProbeAvi and read by GrabFrame, which then lets the paused graph settle for longer.
    int aviFlag = 0;
    int result = -1;
    // Atomic because the caller sets it while the worker polls it between stages without taking
    // the lock.
    std::atomic<bool> abandoned{false};   // the caller stopped waiting
    std::mutex lock;
    std::condition_variable doneChanged;
    bool done = false;
};

void Message(const char* text) {
    // The probe runs on a worker thread the caller waits for; a modal box
    // there would hold the caller for the whole time-out.
    if (g_pTraceLog) g_pTraceLog->AddLine(text, 1, TRACE_ERROR);
}

// The grab buffer the grabber's callback fills from the streaming thread.
struct GrabBuffer {
    std::mutex lock;
    // Sized before the callback is installed; the callback copies into it but never resizes it.
    std::vector<uint8_t> bits;
    // Signalled after each copied picture; GrabFrame creates it, waits on it and closes it.
    HANDLE event = nullptr;
};

int GrabberSampleCallback(IMediaSample* sample, int, void* context) {
    auto* grab = static_cast<GrabBuffer*>(context);
    if (!sample || !grab) return 0;
    // Pictures decoded on the way to the target are not the one asked for.
    REFERENCE_TIME start = 0, stop = 0;
    // Sample times count from the seek position, so a picture that ends at or before 0 lies ahead
    // of the target. A sample without times is accepted.
    if (SUCCEEDED(sample->GetTime(&start, &stop)) && stop <= 0) return 0;
    BYTE* data = nullptr;
    LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&data)) || !data || length <= 0) return 0;
    {
        std::lock_guard<std::mutex> guard(grab->lock);
        // The smaller of the two sizes bounds the copy: a longer sample is cut off and a shorter
        // one leaves the rest of the buffer as it was.
        std::memcpy(grab->bits.data(), data, std::min(size_t(length), grab->bits.size()));
    }
    SetEvent(grab->event);
    return 0;
}

// Reads one request: Read builds the graph, the Probe functions fill it for the kind of file, and
// GrabFrame and ReadAudioFormat take the formats from its renderers. One object serves one Read,
// since the format flags and the graph belong to that file.
class MediaInfoReader {
public:
    // Read has many early returns that leave the graph standing; this takes it down in those
    // cases.
    ~MediaInfoReader() { Release(); }
    void Read(MediaInfoRequest& request);

private:
    IBaseFilter* Add(REFCLSID clsid, const wchar_t* name);
    bool Load(IBaseFilter* filter);
    // Connect may put further filters, such as a decoder or converter, between the two pins.
    // Direct below joins exactly these two or fails. Both answer false for a null pin, so lookups
    // can be passed in unchecked.
    bool Intelligent(IPin* out, IPin* in) { return out && in && SUCCEEDED(builder_->Connect(out, in)); }
    bool Direct(IPin* out, IPin* in) { return out && in && SUCCEEDED(builder_->ConnectDirect(out, in, nullptr)); }
    // The graph manager tries filters already in the graph before it adds others, which is why the
    // probes add a null renderer ahead of most calls. The result is dropped, so a stream that
    // cannot be rendered does not fail the probe.
    void Render(IPin* pin) { if (pin) builder_->Render(pin); }
    void ReadSourceInfo(IBaseFilter* filter);
    bool Probe();
    bool ProbeSplit(REFCLSID splitterClass, const wchar_t* splitterName, bool mov);
    bool ProbeDps(REFCLSID sourceClass, const wchar_t* name);
    bool ProbeAvi();
    bool ProbeMxf();
    bool ProbeDemultiplexed(bool mpeg);
    bool ProbeSequence();
    bool GrabFrame();
    void GetVideoFormat();
    bool ReadAudioFormat();
    void Release();
    // A renderer the probe added that nothing reached would stop every renderer search.
    void DropUnconnectedRenderers();

    MediaInfoRequest* request_ = nullptr;
    MediaFileInfo* info_ = nullptr;
    ComPtr<IGraphBuilder> builder_;
    // Holds a reference to each filter that Add created. Filters the graph manager inserted itself
    // are not in here.
    std::vector<ComPtr<IBaseFilter>> held_;
    std::wstring path_;
    int category_ = 0;
    bool mxf_ = false, dps_ = false, mpeg_ = false, mts_ = false, mkv_ = false, mov_ = false, mp4_ = false,
         avi_ = false, blt_ = false;
};

// The returned pointer is borrowed: held_ keeps the filter alive until it is dropped from there or
// Release runs, so callers must not release it. Null means the filter could not be created or
// would not join the graph.
IBaseFilter* MediaInfoReader::Add(REFCLSID clsid, const wchar_t* name) {
    IBaseFilter* filter = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&filter))) || !filter)
        return nullptr;
    // Adopting before AddFilter lets the reference go by itself when the graph refuses the filter.
    ComPtr<IBaseFilter> held = ComPtr<IBaseFilter>::Adopt(filter);
    if (FAILED(builder_->AddFilter(filter, name))) return nullptr;
    held_.push_back(held);
    return filter;
}

bool MediaInfoReader::Load(IBaseFilter* filter) {
    ComPtr<IFileSourceFilter> source = QueryAs<IFileSourceFilter>(filter);
    return source && SUCCEEDED(source->Load(path_.c_str(), nullptr));
}

void MediaInfoReader::ReadSourceInfo(IBaseFilter* filter) {
    // The interface is optional; a filter without it leaves the text empty and the timecode at
    // zero.
    if (ComPtr<IQSourceInfo> si = QueryAs<IQSourceInfo>(filter)) {
        si->GetSourceText(info_->sourceText, int(sizeof(info_->sourceText)));
        uint8_t* tc = info_->startTimecode;
        si->GetStartTimecode(&tc[0], &tc[1], &tc[2], &tc[3]);
    }
}

bool MediaInfoReader::ProbeDps(REFCLSID sourceClass, const wchar_t* name) {
    IBaseFilter* source = Add(sourceClass, name);
    if (!source || !Load(source)) {
        if (!source) Message("DPS Source Filter Not found (register it)!");
        return source != nullptr;   // a file the source cannot load is no probe failure
    }
    ReadSourceInfo(source);
    IPin* video = nullptr;
    IPin* audio = nullptr;
    // Looks at the first two pins and accepts them in either order.
    for (int i = 0; i < 2; ++i) {
        IPin* pin = GetOutputPin(source, i);
        if (IsVideoPin(pin)) video = pin;
        else if (IsAudioPin(pin)) audio = pin;
    }
    // Pictures may need a decoder in between, so the intelligent connection is used; sound has to
    // reach its renderer unchanged. If either connection fails, DropUnconnectedRenderers later
    // removes the idle renderer.
    if (video) Intelligent(video, GetInputPin(Add(CLSID_NullRenderer, L"Null RendererV"), 0));
    if (audio) Direct(audio, GetInputPin(Add(CLSID_NullRenderer, L"Null RendererA"), 0));
    return true;
}

bool MediaInfoReader::ProbeAvi() {
    request_->aviFlag = 1;
    IBaseFilter* reader = Add(CLSID_AsyncReader, L"AsyncReader File Source");
    if (!reader || !Load(reader)) {
        Message("Source Filter Not found (register it)!");
        return false;
    }
    IBaseFilter* split = Add(g_AppConfig.m_MainConfig.iUseAviSplitter ? CLSID_QAviSplitter : CLSID_AviSplitter,
                             L"qor Avi Splitter");
    if (!split || !Direct(GetOutputPin(reader, 0), GetInputPin(split, 0))) return false;
    ReadSourceInfo(split);
    IPin* s0 = GetOutputPin(split, 0);
    // Must be in the graph before any Render below, so that the picture path ends here and not in
    // a renderer with a window.
    IBaseFilter* rendererV = Add(CLSID_NullRenderer, L"Null RendererV");
    if (!rendererV) return false;
    bool dvFilters = g_AppConfig.m_MainConfig.iUseDvFilters != 0;
    IBaseFilter* decoder = nullptr;
    if (IsXvidPin(s0)) {
        decoder = Add(CLSID_MlMp4Decoder, L"ML MP4 Decoder");
        if (!decoder || !Intelligent(s0, GetInputPin(decoder, 0))) return false;
        Render(GetOutputPin(decoder, 0));
    } else if (!IsUncompressedVideoPin(s0) && IsMjpgPin(s0)) {
        decoder = Add(CLSID_MlMjpgDecoder, L"ML MJPG Decoder");
        if (!decoder || !Intelligent(s0, GetInputPin(decoder, 0))) return false;
        Render(GetOutputPin(decoder, 0));
    } else if (int kind = GetDvPinKind(s0); kind != 0) {
        IPin* feed = s0;
        IPin* sound = GetOutputPin(split, 1);
        if (kind == 1) {
            IBaseFilter* dvSplit = Add(dvFilters ? CLSID_QDvSplitter : CLSID_DVSplitter,
                                       dvFilters ? L"qor DV Splitter" : L"DV Splitter");
            if (!dvSplit || !Direct(s0, GetInputPin(dvSplit, 0))) return false;
            if (dvFilters)
                if (ComPtr<IQDvSplitterMode> mode = QueryAs<IQDvSplitterMode>(dvSplit)) mode->SetMode(3);
            feed = GetOutputPin(dvSplit, 0);
            sound = GetOutputPin(dvSplit, 1);
        }
        decoder = Add(dvFilters ? CLSID_QDvDecoder : CLSID_DVVideoCodec, dvFilters ? L"qor DV Decoder" : L"DV Decoder");
        if (!decoder || !Intelligent(feed, GetInputPin(decoder, 0))) return false;
        Render(GetOutputPin(decoder, 0));
        // Added after the picture path is rendered, so that path finds the first null renderer and
        // this one is left for the sound.
        Add(CLSID_NullRenderer, L"Null RendererA");
        Render(sound);
        // Returns here because the sound is already rendered; the code below would add another
        // renderer and render the splitter's pin 1 again.
        return true;
    } else {
        Render(s0);
    }
    Add(CLSID_NullRenderer, L"Null RendererA");
    Render(GetOutputPin(split, 1));
    return true;
}

// MOV and MP4: reader, splitter, a decoder by the video codec.
bool MediaInfoReader::ProbeSplit(REFCLSID splitterClass, const wchar_t* splitterName, bool mov) {
    IBaseFilter* reader = Add(CLSID_AsyncReader, mov ? L"AsyncReader File Source" : L"MPG File Source");
    IBaseFilter* split = reader ? Add(splitterClass, splitterName) : nullptr;
    if (!reader || !split) {
        Message(mov ? "MLMpeg4Splitter Filter Not found (register it)!" : "MPG Source Filter cannot open File!");
        return false;
    }
    if (!Load(reader) || !Direct(GetOutputPin(reader, 0), GetInputPin(split, 0))) return false;
    IPin* s0 = GetOutputPin(split, 0);
    const GUID* decoderClass = nullptr;
    const wchar_t* decoderName = nullptr;
    // The codec kind picks the decoder, and the container can change the choice: kind 5 gets
    // CLSID_MlMjpgDecoder in a MOV and CLSID_BltDecoder in an MP4, while 7, 8 and 9 are handled
    // for MOV alone. Other kinds leave decoderClass null and the picture pin unconnected.
    switch (GetVideoCodecKind(s0)) {
    case 1: decoderClass = &CLSID_QH264Decoder; decoderName = L"QOR H264 Decoder"; break;
    case 8:
    case 9:
        if (mov) { decoderClass = &CLSID_QH264Decoder; decoderName = L"QOR H264 Decoder"; }
        break;
    case 2: decoderClass = &CLSID_QMpgDecoder; decoderName = L"qor MPG Decoder Pro"; break;
    case 4: decoderClass = &CLSID_QDvDecoder; decoderName = L"qor DV Decoder"; break;
    case 5:
        decoderClass = mov ? &CLSID_MlMjpgDecoder : &CLSID_BltDecoder;
        decoderName = mov ? L"CoMjpegDecoder" : L"BltMjpegDecoder";
        break;
    case 7:
        if (mov) { decoderClass = &CLSID_BltDecoder; decoderName = L"BltMjpegDecoder"; }
        break;
    default: break;
    }
    if (decoderClass) {
        IBaseFilter* decoder = Add(*decoderClass, decoderName);
        // A decoder that is absent or refuses the stream costs just the picture path; the sound is
        // still probed and the function still returns true.
        if (decoder && Intelligent(s0, GetInputPin(decoder, 0))) {
            Add(CLSID_NullRenderer, L"Null RendererV");
            Render(GetOutputPin(decoder, 0));
        }
    }
    Add(CLSID_NullRenderer, L"Null RendererA");
    Render(GetOutputPin(split, 1));
    ReadSourceInfo(split);
    return true;
}

bool MediaInfoReader::ProbeMxf() {
    IBaseFilter* source = Add(CLSID_MxfSource, L"MXF Source");
    if (!source) return false;
    if (!QueryAs<IFileSourceFilter>(source)) {
        Message("Analizer MXF Source Filter cannot open File!");
        return false;
    }
    if (!Load(source)) return false;
    if (ComPtr<IQMxfSource> ext = QueryAs<IQMxfSource>(source)) {
        uint8_t* tc = info_->startTimecode;
        ext->GetStartTimecode(&tc[0], &tc[1], &tc[2], &tc[3]);
        int count = 0;
        // The channel map is set up unless the source states that it has no channels; a count that
        // fails is treated like one above zero.
        if (FAILED(ext->GetChannelCount(&count)) || count != 0) {
            ext->EnableChannelMap(1);
            BYTE zero = 0;
            for (int channel : {5, 1, 2, 3, 4, 5, 6, 7, 8}) ext->SetChannelMap(channel, &zero);
        }
    }
    bool dvFilters = g_AppConfig.m_MainConfig.iUseDvFilters != 0;
    IBaseFilter* decoder = nullptr;
    IPin* sound = nullptr;
    // The number of pins is not known beforehand, so the loop runs until GetOutputPin returns
    // null. Each picture pin gets a decoder by its type; with several, the last decoder is the one
    // rendered below.
    for (int i = 0;; ++i) {
        IPin* pin = GetOutputPin(source, i);
        if (!pin) break;
        int dv = GetDvPinKind(pin);
        if (dv == 1 || dv == 2) {
            IPin* feed = pin;
            if (dv == 1) {
                IBaseFilter* dvSplit = Add(dvFilters ? CLSID_QDvSplitter : CLSID_DVSplitter,
                                           dvFilters ? L"qor DV Splitter" : L"DV Splitter");
                if (!dvSplit || !Direct(pin, GetInputPin(dvSplit, 0))) return false;
                feed = GetOutputPin(dvSplit, 0);
                sound = GetOutputPin(dvSplit, i + 1);
            }
            decoder = Add(dvFilters ? CLSID_QDvDecoder : CLSID_DVVideoCodec, dvFilters ? L"qor DV Decoder" : L"DV Decoder");
            if (!decoder) return false;
            Intelligent(feed, GetInputPin(decoder, 0));
        } else if (GetVideoCodecKind(pin) == 6) {
            if (!(decoder = Add(CLSID_QH264Decoder, L"QOR H264 Decoder"))) return false;
            Intelligent(pin, GetInputPin(decoder, 0));
        } else if (IsMj2Pin(pin)) {
            if (!(decoder = Add(CLSID_Mj2Decoder, L"MainConcept MJ2 Decoder"))) return false;
            Intelligent(pin, GetInputPin(decoder, 0));
        } else if (IsMpeg2VideoPin(pin)) {
            if (!(decoder = Add(CLSID_QMpgDecoder, L"qor MPG Decoder Pro"))) return false;
            Intelligent(pin, GetInputPin(decoder, 0));
        } else if (IsAudioPin(pin)) {
            sound = pin;
        }
    }
    Add(CLSID_NullRenderer, L"Null RendererV");
    if (decoder) Render(GetOutputPin(decoder, 0));
    // No null renderer is added for the sound, so the graph manager may choose a real one.
    // ReadAudioFormat later takes it out and ends the path in a null renderer.
    Render(sound);
    return true;
}

// MTS and MKV (mpeg false), and the MPEG family (mpeg true).
bool MediaInfoReader::ProbeDemultiplexed(bool mpeg) {
    IBaseFilter* reader = Add(CLSID_AsyncReader, L"MPG File Source");
    if (!reader) {
        Message(mpeg ? "MPG Source Filter cannot open File!" : "MTS Source Filter cannot open File!");
        return false;
    }
    IBaseFilter* split = mpeg ? Add(CLSID_QMpeg2Splitter, L"QOR MPEG2 Splitter PRO")
                              : Add(CLSID_MpegDemultiplexer, L"MainConcept MPEG Demultiplexer");
    // Created before the file is loaded, so a missing decoder fails the probe, while a file the
    // reader cannot load still counts as probed and Read goes on to ask for its duration.
    IBaseFilter* decoder = mpeg ? Add(CLSID_QMpgDecoder, L"qor MPG Decoder") : Add(CLSID_TsH264Decoder, L"QOR H264 Decoder");
    if (!decoder) return false;
    if (!Load(reader)) return true;
    if (!split || !Intelligent(GetOutputPin(reader, 0), GetInputPin(split, 0))) return false;
    // The splitter's pin 0 is taken as the picture and pin 1 as the sound, without looking at
    // their types.
    Intelligent(GetOutputPin(split, 0), GetInputPin(decoder, 0));
    Add(CLSID_NullRenderer, L"Null RendererV");
    Render(GetOutputPin(decoder, 0));
    Render(GetOutputPin(split, 1));
    if (!mpeg && mts_) ReadSourceInfo(split);
    return true;
}

bool MediaInfoReader::ProbeSequence() {
    std::string lower = NarrowText(path_.c_str());
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // GetMediaFileCategory calls a file a sequence for .tga, .bmp and .jpg alone, so the last
    // branch stands for .jpg.
    const GUID& cls = lower.find(".tga") != std::string::npos   ? CLSID_QTgaSource
                      : lower.find(".bmp") != std::string::npos ? CLSID_QBmpSource
                                                                : CLSID_QJpgSource;
    IBaseFilter* source = Add(cls, L"qor IMG Source");
    if (!source || !Load(source)) {
        Message("IMG Source Filter cannot open File!");
        return false;
    }
    if (ComPtr<IQImageInfo> image = QueryAs<IQImageInfo>(source)) {
        image->GetSourceText(info_->sourceText, int(sizeof(info_->sourceText)));
        uint8_t* tc = info_->startTimecode;
        image->GetStartTimecode(&tc[0], &tc[1], &tc[2], &tc[3]);
    }
    IBaseFilter* renderer = Add(CLSID_NullRenderer, L"Null RendererV");
    // The connection decides the result here, because the picture is all that a sequence has to
    // offer.
    return renderer && Intelligent(GetOutputPin(source, 0), GetInputPin(renderer, 0));
}

// Picks the probe by the flags Read took from the extension. No extension sets two of them, so the
// order of these tests does not affect the choice. What no test claims, such as .wmv, .mp3 or a
// still, is left to RenderFile.
bool MediaInfoReader::Probe() {
    if (dps_ || IsWavFile(request_->path.c_str())) return ProbeDps(CLSID_DpsSource, L"DPS Source");
    if (avi_) return ProbeAvi();
    if (mov_) return ProbeSplit(CLSID_MlMpeg4Splitter, L"MLMpeg4Splitter", true);
    if (mxf_) return ProbeMxf();
    if (mts_ || mkv_) return ProbeDemultiplexed(false);
    if (mp4_)
        return g_AppConfig.m_MainConfig.iUseMlMp4Mp4Splitter
                   ? ProbeSplit(CLSID_MlMpeg4Splitter, L"ML MPEG4 Splitter PRO", false)
                   : ProbeSplit(CLSID_QMpeg4Splitter, L"QOR MPEG4 Splitter PRO", false);
    if (mpeg_) return ProbeDemultiplexed(true);
    if (blt_) {
        IBaseFilter* source = Add(CLSID_BltSource, L"BLT Source");
        if (!source) {
            Message("BLT Source Filter Not found (register it)!");
            return false;
        }
        if (!Load(source)) return true;
        for (int i = 0; i < 2; ++i) {
            IPin* pin = GetOutputPin(source, i);
            if (IsVideoPin(pin)) {
                IBaseFilter* decoder = Add(CLSID_BltDecoder, L"BLT Decoder");
                if (decoder && Direct(pin, GetInputPin(decoder, 0)))
                    Intelligent(GetOutputPin(decoder, 0), GetInputPin(Add(CLSID_NullRenderer, L"Null RendererV"), 0));
            } else if (IsAudioPin(pin)) {
                Direct(pin, GetInputPin(Add(CLSID_NullRenderer, L"Null RendererA"), 0));
            }
        }
        return true;
    }
    if (category_ == MEDIA_SEQUENCE) return ProbeSequence();
    return SUCCEEDED(builder_->RenderFile(path_.c_str(), nullptr));
}

// Swaps the video renderer for a null renderer, on request captures one picture through a grabber
// put before it, and then reads the format. False ends the whole read.
bool MediaInfoReader::GrabFrame() {
    IBaseFilter* found = nullptr;
    if (FAILED(FindVideoRenderer(builder_.Get(), &found))) return false;
    ComPtr<IBaseFilter> renderer = ComPtr<IBaseFilter>::Adopt(found);
    if (!renderer) {
        // No renderer for pictures means a file of sound alone. That is no failure, so the read
        // goes on to ReadAudioFormat.
        info_->hasVideo = 0;
        return true;
    }
    ComPtr<IPin> upstream;
    // The feeding pin must be fetched before the renderer is removed, because removal breaks the
    // connection it is found through.
    GetInputPin(renderer.Get(), 0)->ConnectedTo(upstream.Out());
    builder_->RemoveFilter(renderer.Get());
    IBaseFilter* nullRenderer = Add(CLSID_NullRenderer, L"Null Renderer");
    if (!nullRenderer || !upstream) return false;
    if (request_->grab) {
        GrabBuffer grab;
        // Auto-reset and not signalled at first, so the one wait below consumes the signal.
        grab.event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        IBaseFilter* grabber = Add(CLSID_QGrabber, L"Video Frame Grabber");
        ComPtr<IQGrabber> control = QueryAs<IQGrabber>(grabber);
        bool grabbed = false;
        if (control) {
            VIDEOINFOHEADER vih{};
            vih.bmiHeader.biSize = sizeof(vih.bmiHeader);
            // Asking for 32-bit RGB fixes the pixel size at 4 bytes, which the buffer size and the
            // stride below rely on.
            vih.bmiHeader.biBitCount = 32;
            vih.bmiHeader.biPlanes = 1;
            AM_MEDIA_TYPE mt{};
            mt.majortype = MEDIATYPE_Video;
            mt.subtype = MEDIASUBTYPE_RGB32;
            mt.formattype = FORMAT_VideoInfo;
            mt.cbFormat = sizeof(vih);
            mt.pbFormat = reinterpret_cast<BYTE*>(&vih);
            control->SetMediaType(&mt);
            if (Intelligent(upstream.Get(), GetInputPin(grabber, 0)) &&
                Intelligent(GetOutputPin(grabber, 0), GetInputPin(nullRenderer, 0))) {
                AM_MEDIA_TYPE connected{};
                const tagBITMAPINFOHEADER_Q* bmi = nullptr;
                int64_t frameTime = 0;
                // The size comes from the connection as made, since the type requested above named
                // none.
                if (SUCCEEDED(control->GetConnectedMediaType(&connected))) {
                    if (connected.formattype == FORMAT_VideoInfo && connected.cbFormat >= sizeof(VIDEOINFOHEADER)) {
                        auto* v = reinterpret_cast<const VIDEOINFOHEADER*>(connected.pbFormat);
                        bmi = &v->bmiHeader;
                        frameTime = v->AvgTimePerFrame;
                    } else if (connected.formattype == FORMAT_VideoInfo2 &&
                               connected.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
                        auto* v = reinterpret_cast<const VIDEOINFOHEADER2*>(connected.pbFormat);
                        bmi = &v->bmiHeader;
                        frameTime = v->AvgTimePerFrame;
                    }
                }
                // A negative height marks a top-down picture, so its absolute value is taken.
                // These values and mpegInfo must be read before FreeMediaType, because bmi points
                // into the block it frees.
                int width = bmi ? bmi->biWidth : 0, height = bmi ? std::abs(bmi->biHeight) : 0;
                bool mpegInfo = mpeg_ && connected.formattype == FORMAT_VideoInfo;
                FreeMediaType(connected);
                // Bounds the buffer against a broken header: at the limit, 16384 x 16384 x 4 bytes
                // is 1 GiB.
                if (width > 0 && height > 0 && width <= 16384 && height <= 16384) {
                    grab.bits.assign(size_t(width) * size_t(height) * 4, 0);
                    control->SetCallback(GrabberSampleCallback, &grab);
                    CTimecode tc;
                    tc.SetFrames(1);
                    double frameMs = std::round(tc.GetMilliseconds());
                    double grabTime = std::max(0.0, info_->grabTime);
                    // For MPEG files with this format the limit lies half a frame before the end:
                    // with a duration of 10000 ms and a frame of 40 ms it is 9980. For other files
                    // it is the duration itself.
                    double limit = info_->duration - frameMs * (mpegInfo ? 0.5 : 0.0);
                    if (grabTime >= limit) grabTime = limit;
                    if (grabTime < 0) grabTime = 0;
                    // Moves the time to the nearest frame start in 100-ns units and then 0.1 ms
                    // into that frame. At 1234 ms with 400000 units a frame, 12340000 rounds to
                    // 12400000 and becomes 12401000. Without a frame time the step is 0 and
                    // nothing is rounded.
                    LONGLONG position = LONGLONG(RoundToMultiple(grabTime * 10000.0, double(frameTime))) + 1000;
                    // The last picture starts a frame before the end: a position past it finds none.
                    LONGLONG lastStart = LONGLONG(info_->duration * 10000.0) - std::max<int64_t>(frameTime, 1);
                    // With 10000 ms and 400000 units a frame the last start is 99600000, so a
                    // request for the very end, 100001000, is pulled back to it. A file shorter
                    // than one frame gives 0.
                    if (frameTime > 0 && position > lastStart) position = std::max<LONGLONG>(lastStart, 0);
                    Sleep(5);
                    // Clears any signal from before the seek, so that the wait below ends on a
                    // picture delivered after it.
                    ResetEvent(grab.event);
                    ComPtr<IMediaSeeking> seeking = QueryAs<IMediaSeeking>(builder_.Get());
                    ComPtr<IMediaControl> control2 = QueryAs<IMediaControl>(builder_.Get());
                    if (seeking && control2) {
                        seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                              AM_SEEKING_NoPositioning);
                        // Pausing is enough to get a picture: a paused graph runs until its
                        // renderer holds the first sample, and that sample passes the grabber on
                        // its way. The seek has to come first.
                        control2->Pause();
                        // When no picture arrives within six seconds the picture stays null, and
                        // the read goes on with the formats.
                        if (WaitForSingleObject(grab.event, 6000) == WAIT_OBJECT_0) {
                            auto picture = std::make_unique<MediaPicture>();
                            picture->width = width;
                            picture->height = height;
                            picture->stride = width * 4;
                            // The graph is still paused here and may deliver again, so the copy is
                            // made under the callback's lock.
                            std::lock_guard<std::mutex> guard(grab.lock);
                            picture->bits = grab.bits;
                            info_->picture = std::move(picture);
                            // Reports the time after clamping to the file's length, not the
                            // rounded seek position: 1234 stays 1234.
                            info_->grabTime = grabTime;
                            grabbed = true;
                        }
                        control2->Stop();
                    }
                    // The callback holds a pointer to the local grab buffer, so it must be
                    // detached before that goes out of scope, and before the event is closed.
                    control->SetCallback(nullptr, nullptr);
                }
            }
        }
        (void)grabbed;
        // The grabber goes; the picture path ends in the null renderer again.
        if (grabber) {
            builder_->RemoveFilter(grabber);
            // Dropped from held_ as well, so that Release does not try to remove it from the graph
            // again.
            held_.erase(std::remove_if(held_.begin(), held_.end(),
                                       [&](const ComPtr<IBaseFilter>& f) { return f.Get() == grabber; }),
                        held_.end());
        }
        CloseHandle(grab.event);
    }
    Intelligent(upstream.Get(), GetInputPin(nullRenderer, 0));
    if (ComPtr<IMediaControl> control = QueryAs<IMediaControl>(builder_.Get())) {
        control->Pause();
        // Gives the paused graph time to settle before the format is read; AVI graphs get 100 ms,
        // the others 8.
        Sleep(request_->aviFlag ? 100 : 8);
        GetVideoFormat();
        control->Stop();
    }
    info_->hasVideo = 1;
    return true;
}

// Reads the format on the renderer's input connection, which describes the decoded picture. When
// there is no renderer or no format block, the size, rate and aspect fields keep their earlier
// values.
void MediaInfoReader::GetVideoFormat() {
    IBaseFilter* found = nullptr;
    if (FAILED(FindVideoRenderer(builder_.Get(), &found)) || !found) return;
    ComPtr<IBaseFilter> renderer = ComPtr<IBaseFilter>::Adopt(found);
    info_->isDv = HasDvSplitter(builder_.Get()) ? 1 : 0;
    info_->fieldOrder = 0;
    AM_MEDIA_TYPE mt{};
    IPin* in = GetInputPin(renderer.Get(), 0);
    if (in && SUCCEEDED(in->ConnectionMediaType(&mt)) && mt.pbFormat) {
        if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
            auto* v = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
            info_->width = v->bmiHeader.biWidth;
            info_->height = std::abs(v->bmiHeader.biHeight);
            info_->bitRate = int32_t(v->dwBitRate);
            info_->frameDuration = v->AvgTimePerFrame;
            // A still keeps the depth that ReadStillImageInfo found in the file, because the
            // decoder's output depth could differ.
            if (info_->still != 1) info_->bitsPerPixel = v->bmiHeader.biBitCount * v->bmiHeader.biPlanes;
        } else if (mt.formattype == FORMAT_MPEGVideo && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
            auto* v = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
            // This block starts with a VIDEOINFOHEADER, so the cast holds; the size is taken from
            // the source rectangle and the depth is left alone.
            info_->width = v->rcSource.right;
            info_->height = v->rcSource.bottom;
            info_->bitRate = int32_t(v->dwBitRate);
            info_->frameDuration = v->AvgTimePerFrame;
        } else if ((mt.formattype == FORMAT_VideoInfo2 || mt.formattype == FORMAT_MPEG2Video) &&
                   mt.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
            auto* v = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
            info_->width = v->bmiHeader.biWidth;
            info_->height = std::abs(v->bmiHeader.biHeight);
            info_->bitRate = int32_t(v->dwBitRate);
            info_->frameDuration = v->AvgTimePerFrame;
            if (info_->still != 1) info_->bitsPerPixel = v->bmiHeader.biBitCount * v->bmiHeader.biPlanes;
            // An MPEG-2 block shares this header but does not reach these lines, so its aspect
            // stays at the default and its field order at 0.
            if (mt.formattype == FORMAT_VideoInfo2) {
                info_->aspectX = int32_t(v->dwPictAspectRatioX);
                info_->aspectY = int32_t(v->dwPictAspectRatioY);
                // Without the interlaced flag the picture stays progressive, 0; with it, the
                // field-1-first flag chooses between 1 and 2.
                if (v->dwInterlaceFlags & AMINTERLACE_IsInterlaced)
                    info_->fieldOrder = (v->dwInterlaceFlags & AMINTERLACE_Field1First) ? 1 : 2;
            }
        }
    }
    FreeMediaType(mt);
    if (!info_->isCameraBmp && info_->aspectX == 0 && info_->aspectY == 0 && info_->hasVideo == 1 &&
        info_->height > 0) {
        info_->aspectY = 100;
        // The aspect is derived from the pixel size against a fixed 100 and cut to a whole number:
        // 1920 by 1080 gives 177 to 100.
        info_->aspectX = int32_t(float(info_->width) / float(info_->height) * 100.0f);
    }
}

// Takes out each sound renderer in turn, noting the pin that fed it and the format there, and then
// ends the last of those pins in a null renderer. With several sound streams the last one looked
// at decides the reported format.
bool MediaInfoReader::ReadAudioFormat() {
    // Counted before the loop, because each pass removes a renderer. For the same reason the loop
    // asks for index 0 each time.
    int n = CountRenderers(builder_.Get(), &MEDIATYPE_Audio);
    ComPtr<IPin> last;
    AM_MEDIA_TYPE format{};
    for (int i = 0; i < n; ++i) {
        IBaseFilter* found = nullptr;
        GetRenderer(0, builder_.Get(), &MEDIATYPE_Audio, &found);
        if (!found) break;
        ComPtr<IBaseFilter> renderer = ComPtr<IBaseFilter>::Adopt(found);
        IPin* in = GetInputPin(renderer.Get(), 0);
        ComPtr<IPin> upstream;
        if (in) {
            in->ConnectedTo(upstream.Out());
            // Frees the format of the previous pass, which the next call would otherwise overwrite
            // and leak.
            FreeMediaType(format);
            in->ConnectionMediaType(&format);
            // Automatic rendering may have put the resampler before the renderer: the file's format is before it.
            PIN_INFO pinInfo{};
            if (upstream && SUCCEEDED(upstream->QueryPinInfo(&pinInfo)) && pinInfo.pFilter) {
                CLSID clsid{};
                ComPtr<IPersist> persist = QueryAs<IPersist>(pinInfo.pFilter);
                IPin* before = GetInputPin(pinInfo.pFilter, 0);
                // The resampler is recognised by its class id, and the format on its input
                // replaces the one just read.
                if (persist && SUCCEEDED(persist->GetClassID(&clsid)) && clsid == CLSID_QResampler && before) {
                    FreeMediaType(format);
                    before->ConnectionMediaType(&format);
                }
                // QueryPinInfo hands out a counted reference to the filter, which has to be given
                // back here.
                pinInfo.pFilter->Release();
            }
        }
        builder_->RemoveFilter(renderer.Get());
        if (upstream) last = upstream;
    }
    if (!last) {
        // A file without sound is a valid result, so this returns true.
        info_->hasAudio = 0;
        FreeMediaType(format);
        return true;
    }
    info_->hasAudio = 1;
    if (IBaseFilter* renderer = Add(CLSID_NullRenderer, L"Null Renderer")) Intelligent(last.Get(), GetInputPin(renderer, 0));
    // The fields read below end at byte 16, so a format block without the trailing size field of
    // WAVEFORMATEX is accepted too.
    if (format.formattype == FORMAT_WaveFormatEx && format.pbFormat && format.cbFormat >= 16) {
        auto* wave = reinterpret_cast<const WAVEFORMATEX*>(format.pbFormat);
        info_->channels = wave->nChannels;
        info_->sampleRate = int32_t(wave->nSamplesPerSec);
        info_->bitsPerSample = wave->wBitsPerSample;
    }
    FreeMediaType(format);
    if (mxf_ && info_->channels > 2 && g_AppConfig.m_MainConfig.useOnlyStereo) info_->channels = 2;
    return true;
}

void MediaInfoReader::DropUnconnectedRenderers() {
    for (auto it = held_.begin(); it != held_.end();) {
        ULONG inputs = 0, outputs = 0;
        CountFilterPins(it->Get(), &inputs, &outputs);
        ComPtr<IPin> peer;
        // An input and no output marks a renderer. Decoders and splitters have outputs, so they
        // stay even when nothing is connected to them.
        IPin* in = inputs > 0 && outputs == 0 ? GetInputPin(it->Get(), 0) : nullptr;
        if (in && FAILED(in->ConnectedTo(peer.Out()))) {
            builder_->RemoveFilter(it->Get());
            // erase returns the next element, which is why the loop header does not advance the
            // iterator.
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

void MediaInfoReader::Release() {
    // Makes a second call harmless: Read releases the graph on success and the destructor calls
    // this again.
    if (!builder_) return;
    // The graph is stopped before its filters are removed. RemoveAllFilters then takes those the
    // graph manager inserted by itself, which held_ does not know.
    if (ComPtr<IMediaControl> control = QueryAs<IMediaControl>(builder_.Get())) control->Stop();
    for (ComPtr<IBaseFilter>& f : held_) builder_->RemoveFilter(f.Get());
    held_.clear();
    RemoveAllFilters(builder_.Get());
    builder_.Reset();
}

void MediaInfoReader::Read(MediaInfoRequest& request) {
    request_ = &request;
    info_ = &request.info;
    // Failure is assumed from the start, so an early return reports -1 unless the result was set
    // to 0 before it.
    request.result = -1;
    const char* path = request.path.c_str();
    category_ = GetMediaFileCategory(path);
    if (category_ == MEDIA_NONE) return;
    path_ = WideText(request.path).substr(0, 260);

    // A still does not return here: it goes on through the graph below, which can also grab its
    // picture.
    if (category_ == MEDIA_STILL) {
        info_->hasVideo = 1;
        info_->still = 1;
        info_->reserved3 = 0;
        int width = 0, height = 0, bits = 0;
        if (ReadStillImageInfo(path, &width, &height, &bits)) {
            info_->width = width;
            info_->height = height;
            info_->bitsPerPixel = bits;
        }
        // Success is recorded as soon as the depth is known, so a still whose graph cannot be
        // built afterwards is still reported with its size.
        if (info_->bitsPerPixel != 0) request.result = 0;
    } else if (category_ == MEDIA_DMX) {
        info_->still = 0;
        info_->hasVideo = 0;
        info_->isDmx = 1;
        request.result = 0;
        // A file of this kind holds nothing a filter graph could read, so no graph is built; the
        // two kinds below return early likewise.
        return;
    } else if (category_ == MEDIA_PAGE) {
        info_->still = 0;
        info_->hasVideo = 1;
        info_->isDmx = 0;
        info_->isPage = 1;
        request.result = 0;
        return;
    } else if (category_ == MEDIA_EFFECT) {
        info_->still = 0;
        info_->hasVideo = 0;
        info_->isEffect = 1;
        request.result = 0;
        return;
    }

    mxf_ = IsMxfFile(path);
    dps_ = IsDpsFile(path);
    mpeg_ = IsMpegFile(path);
    mts_ = IsMtsFile(path);
    mkv_ = IsMkvFile(path);
    mov_ = IsMovFile(path);
    mp4_ = IsMp4File(path);
    avi_ = IsAviFile(path);
    blt_ = IsBltFile(path);
    info_->isMxf = mxf_;
    info_->isDps = dps_;
    info_->isMpeg = mpeg_;
    info_->isMts = mts_;
    info_->isMov = mov_;
    info_->isCameraBmp = IsCameraBmpFile(path) ? 1 : 0;

    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(builder_.Out()))))
        return;
    // A request given up by the caller is noticed between stages, not inside one, so a stage under
    // way runs to its end.
    if (!Probe() || request.abandoned) return;
    // Must come before GrabFrame and ReadAudioFormat, which search the graph for renderers.
    DropUnconnectedRenderers();
    ComPtr<IMediaSeeking> seeking = QueryAs<IMediaSeeking>(builder_.Get());
    LONGLONG duration = 0;
    if (!seeking || FAILED(seeking->GetDuration(&duration))) return;
    if (info_->still == 1) {
        // A still has no time line, so the caller's wanted time is replaced and the duration is
        // reported as 0.
        info_->grabTime = 1.0;
        info_->duration = 0;
    } else {
        // Converts 100-ns units to whole milliseconds by integer division, dropping the rest:
        // 12345678 gives 1234.
        info_->duration = double(duration / 10000);
    }
    seeking.Reset();
    if (request.abandoned || !GrabFrame()) return;
    if (request.abandoned || !ReadAudioFormat()) return;
    Release();
    request.result = 0;
}

} // namespace

// Starts the worker and waits for it. On a time-out or a failed start the caller's info is left as
// it was; once the worker finishes, info is overwritten even when the result is -1, so it then
// holds whatever was found.
int ReadMediaFileInfoWithin(const char* path, MediaFileInfo* info, int grab, uint8_t longWait, DWORD timeoutMs) {
    if (!path || !info) return -1;
    auto request = std::make_shared<MediaInfoRequest>();
    // A longer path is cut to 259 characters, which with the end mark fills a 260-character
    // Windows path.
    request->path = std::string(path).substr(0, 259);
    // The wanted picture time is the one field of the caller's info that serves as input; the
    // others start at their defaults.
    request->info.grabTime = info->grabTime;
    request->grab = grab;
    request->longWait = longWait;
    try {
        // The lambda copies the shared pointer, so the request outlives this function if the wait
        // runs out.
        std::thread([request] {
            {
                // This inner scope destroys the reader, and with it the graph, before done is set,
                // so the caller does not get its answer while the graph still stands.
                MediaInfoReader reader;
                reader.Read(*request);
            }
            // Setting done under the lock keeps the notification from falling between the caller's
            // test and its wait.
            std::lock_guard<std::mutex> guard(request->lock);
            request->done = true;
            request->doneChanged.notify_all();
        }).detach();
    } catch (...) {
        return -1;
    }
    std::unique_lock<std::mutex> lk(request->lock);
    // The predicate covers a worker that finished before the wait began, as well as wake-ups
    // without a cause.
    if (!request->doneChanged.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return request->done; })) {
        // The worker finishes on its own and frees the request with its last reference.
        request->abandoned = true;
        return -1;
    }
    *info = request->info;
    // Replaces the copy made by the assignment with the worker's own picture; it is null when none
    // was grabbed.
    info->picture = std::move(request->info.picture);
    return request->result;
}

int ReadMediaFileInfo(const char* path, MediaFileInfo* info, int grab, uint8_t longWait) {
    // The wait is one hour with longWait and five minutes without.
    return ReadMediaFileInfoWithin(path, info, grab, longWait, longWait ? 3600000 : 300000);
}
