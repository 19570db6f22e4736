// Builders whose chain follows from the kind of file alone: stills, DPS, BLT,
// WAV, MP3, the MPEG family, transport streams and Matroska, MOV and MP4.

#include "sources/GraphBuilders.h"

#include "model/AppConfig.h"
#include "platform/com/WideText.h"
#include "sources/DShowHelpers.h"
#include "sources/GraphBuilderTails.h"
#include "sources/MediaFileInfo.h"

#include <cstring>

namespace {

CMainConfig& Config() { return g_AppConfig.m_MainConfig; }

// Queries the filter for IFileSourceFilter on each call, so a source without it yields
// E_NOINTERFACE. The null media type leaves it to the filter to work out the type of the file.
HRESULT LoadInto(IBaseFilter* source, const wchar_t* path) {
    ComPtr<IFileSourceFilter> load = QueryAs<IFileSourceFilter>(source);
    if (!load) return E_NOINTERFACE;
    return load->Load(path, nullptr);
}

// Output pins 0 and 1 of a vendor source sorted into video and audio (pin 1 wins a tie).
void SortPins(IBaseFilter* source, IPin*& v, IPin*& a) {
    // v and a are written only when a matching pin turns up, so callers set both to null first and
    // read null afterwards as a missing stream.
    for (int i = 0; i < 2; ++i) {
        IPin* pin = GetOutputPin(source, i);
        if (!pin) continue;
        if (IsVideoPin(pin)) v = pin;
        else if (IsAudioPin(pin)) a = pin;
    }
}

void LoadMpegIndex(DecSubgraph& s) {
    // The lookup goes by the name given to AddFilterNamed, so this string must stay equal to the
    // splitter name in BuildMpegGraph and BuildMp3Graph. Without such a filter, or without
    // IQSplitterIndex on it, the build goes on with no index and no report.
    IBaseFilter* splitter = FindFilterByName(s.graph, "QOR MPEG2 Splitter PRO");
    if (!splitter) return;
    if (ComPtr<IQSplitterIndex> index = QueryAs<IQSplitterIndex>(splitter)) {
        try {
            std::wstring wide = WideText(MpegIndexPath(s.filePathA).c_str());
            // Caps the path at 259 characters, which with the closing null makes 260, the classic
            // MAX_PATH.
            if (wide.size() > 259) wide.resize(259);
            index->LoadIndex(wide.c_str());
        } catch (...) {
            // An exception from building the path or loading the index is reported and goes no
            // further, so the Release below still runs and the build carries on.
            ReportBuildError("LoadIndexFile: Unhandled Exception!", s.filePathA);
        }
    }
    splitter->Release();
}

// The audio decoder for a pin of the MPEG family: AC-3, none for PCM, else MPEG audio.
int AddAudioDecoderFor(DecSubgraph& s, IGraphBuilder* builder, IPin* pin) {
    // PCM returns success with s.audioDecoder untouched; AudioThroughResampler later reads that
    // member to decide whether a decoder stands in the chain.
    if (IsPcmAudioPin(pin)) return 0;
    bool ac3 = IsAc3AudioPin(pin);
    s.audioDecoder = AddFilterNamed(builder, ac3 ? CLSID_QAc3Decoder : CLSID_QMp3Decoder,
                                    ac3 ? L"QOR AC3 Decoder" : L"QOR MP3 Decoder");
    return s.audioDecoder ? 0 : -5;
}

// pin → (decoder →) resampler; the resampler's output, or null.
IPin* AudioThroughResampler(DecSubgraph& s, IGraphBuilder* builder, IPin* pin, Link link) {
    // Needs s.resampler to exist already, so callers run CreateResampler first. The join results
    // are not checked: the caller learns only whether the resampler has an output pin.
    if (s.audioDecoder) {
        Join(builder, pin, GetInputPin(s.audioDecoder, 0), link);
        pin = GetOutputPin(s.audioDecoder, 0);
    }
    Join(builder, pin, GetInputPin(s.resampler, 0), link);
    return GetOutputPin(s.resampler, 0);
}

// MPEG family and transport streams share their shape; they differ in the
// splitter, the decoder, the link kind, and whether a failing load ends at once.
int BuildSplitGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category, REFCLSID splitterId,
                    const wchar_t* splitterName, REFCLSID decoderId, const wchar_t* decoderName, Link link,
                    bool index) {
    if (!path) return E_POINTER;
    s.fileSource = AddFilterNamed(builder, CLSID_AsyncReader, L"MPG File Source");
    if (!s.fileSource) return -5;
    s.splitter = AddFilterNamed(builder, splitterId, splitterName);
    s.videoDecoder = AddFilterNamed(builder, decoderId, decoderName);
    if (!s.videoDecoder) return -5;
    // Checked ahead of the load because LoadInto's own E_NOINTERFACE would be folded into the 0
    // returned below; here the lack of the interface is reported and ends the build as an error.
    if (!QueryAs<IFileSourceFilter>(s.fileSource)) {
        ReportBuildError("MPG Source Filter cannot open File!", s.filePathA);
        return E_NOINTERFACE;
    }
    // A file that will not load, or a missing splitter, ends the build with 0 before any pin is
    // joined, whereas a missing video decoder has already returned -5.
    if (FAILED(LoadInto(s.fileSource, path)) || !s.splitter) return 0;
    // The joins run from the source downwards, since splitters commonly create their output pins
    // only once their input is connected and they can read the stream.
    Join(builder, GetOutputPin(s.fileSource, 0), GetInputPin(s.splitter, 0), link);
    Join(builder, GetOutputPin(s.splitter, 0), GetInputPin(s.videoDecoder, 0), link);
    IPin* v = GetOutputPin(s.videoDecoder, 0);
    IPin* a = nullptr;
    if (IPin* sound = GetOutputPin(s.splitter, 1)) {
        // Output 1 is taken as the sound. Its decoder is chosen and the resampler made before
        // AudioThroughResampler links them; without that pin neither is created, and the null a
        // skips the audio tail.
        if (AddAudioDecoderFor(s, builder, sound) != 0) return -5;
        if (s.CreateResampler(builder) != 0) return -5;
        a = AudioThroughResampler(s, builder, sound, link);
    }
    if (index && Config().iUseMpegIndex) LoadMpegIndex(s);
    if (v) {
        int r = RunVideoTail(s, builder, v, category, {link, true, true});
        // Only a negative result stops the build; zero and positive ones go on to the audio.
        if (r < 0) return r;
    }
    if (a) {
        int r = RunAudioTail(s, builder, a, link, true);
        if (r < 0) return r;
    }
    return 0;
}

} // namespace

// Turns the last dot into an underscore, so the extension stays part of the name: "clip.v2.mpg"
// gives "clip.v2_mpg.indexing", and clip.mpg and clip.mp3 get separate index files. A dot in first
// place is left alone, so ".mpg" gives ".mpg.indexing"; a null path gives just ".indexing".
std::string MpegIndexPath(const char* path) {
    std::string name = path ? path : "";
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot >= 1) name[dot] = '_';
    return name + ".indexing";
}

// The vendor source both reads the file and offers the streams, so no splitter stands before the
// tails. A file that fails to load is no error here: both pins stay null, both stream counts
// become 0 and the result is 0.
int BuildDpsGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category) {
    if (!path) return E_POINTER;
    s.isDpsSource = 1;
    s.vendorSource = AddFilterNamed(builder, CLSID_DpsSource, L"DPS Source");
    if (!s.vendorSource) {
        ReportBuildError("DPS Source Filter cannot be created!", s.filePathA);
        return REGDB_E_CLASSNOTREG;
    }
    if (!QueryAs<IFileSourceFilter>(s.vendorSource)) {
        ReportBuildError("DPS Source Filter Not found (register it)!", s.filePathA);
        return E_NOINTERFACE;
    }
    IPin* v = nullptr;
    IPin* a = nullptr;
    if (SUCCEEDED(LoadInto(s.vendorSource, path))) SortPins(s.vendorSource, v, a);
    // A stream switched off by noVideo is treated like one the file lacks: its pin gets no tail
    // and the count is cleared. The audio below follows the same rule.
    if (v && !s.noVideo) {
        int r = RunVideoTail(s, builder, v, category, {Link::Direct, true, false});
        if (r < 0) return r;
    } else {
        s.m_VideoStreamCount = 0;
    }
    if (a && !s.noAudio) {
        int r = RunAudioTail(s, builder, a, Link::Direct, false);
        if (r < 0) return r;
    } else {
        s.m_AudioStreamCount = 0;
    }
    return 0;
}

int BuildBltGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category) {
    if (!path) return E_POINTER;
    s.vendorSource = AddFilterNamed(builder, CLSID_BltSource, L"BLT Source");
    if (!s.vendorSource || !QueryAs<IFileSourceFilter>(s.vendorSource)) {
        ReportBuildError("BLT Source Filter Not found (register it)!", s.filePathA);
        return s.vendorSource ? E_NOINTERFACE : REGDB_E_CLASSNOTREG;
    }
    if (FAILED(LoadInto(s.vendorSource, path))) return 0;
    IPin* v = nullptr;
    IPin* a = nullptr;
    SortPins(s.vendorSource, v, a);
    if (v) {
        // The BLT graph keeps its video decoder in the audio decoder's member.
        s.audioDecoder = AddFilterNamed(builder, CLSID_BltDecoder, L"BLT Decoder");
        if (!s.audioDecoder) return -5;
        if (category != MEDIA_STILL) {
            // The field swap is left out for stills and optional otherwise: if it cannot be
            // created, v remains the source's pin and feeds the decoder directly.
            s.fieldSwap = AddFilterNamed(builder, CLSID_QFieldSwap, L"DV Field Swap");
            if (s.fieldSwap) {
                Join(builder, v, GetInputPin(s.fieldSwap, 0), Link::Direct);
                v = GetOutputPin(s.fieldSwap, 0);
            }
        }
        // The null renderer ends the chain and discards what it gets; the pictures are picked up
        // by the grabber's callback ahead of it.
        s.nullVideoRenderer = AddFilterNamed(builder, CLSID_NullRenderer, L"Null Renderer");
        if (!s.nullVideoRenderer) return -5;
        s.videoGrabber = AddFilterNamed(builder, CLSID_QGrabber, L"Video Frame Grabber");
        if (!s.videoGrabber) return -5;
        // The grabber is given the plain address of s along with the callback, so s has to stay
        // alive and in place for as long as the graph can deliver samples.
        if (ComPtr<IQGrabber> grabber = QueryAs<IQGrabber>(s.videoGrabber))
            grabber->SetCallback(VideoSampleCallback, &s);
        // The only join of this chain whose result is checked: without it no picture reaches the
        // decoder, so the build fails with -5.
        if (FAILED(Join(builder, v, GetInputPin(s.audioDecoder, 0), Link::Direct))) return -5;
        Join(builder, GetOutputPin(s.audioDecoder, 0), GetInputPin(s.videoGrabber, 0), Link::Direct);
        Join(builder, GetOutputPin(s.videoGrabber, 0), GetInputPin(s.nullVideoRenderer, 0), Link::Direct);
        // This chain does not pass through RunVideoTail, so the stream is counted here.
        s.m_VideoStreamCount = s.m_VideoStreamCount + 1;
    }
    if (a) {
        int r = RunAudioTail(s, builder, a, Link::Direct, false);
        if (r < 0) return r;
    }
    return 0;
}

int BuildWavGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int) {
    if (!path) return E_POINTER;
    s.fileSource = AddFilterNamed(builder, CLSID_AsyncReader, L"Wave Source");
    if (!s.fileSource || !QueryAs<IFileSourceFilter>(s.fileSource)) {
        ReportBuildError("IID_IFileSourceFilter Filter Not found", s.filePathA);
        return s.fileSource ? E_NOINTERFACE : REGDB_E_CLASSNOTREG;
    }
    // A failed load is an error here and in BuildMp3Graph, while the DPS, BLT, MPEG and MP4
    // builders return 0 for it.
    if (FAILED(LoadInto(s.fileSource, path))) return -5;
    // The setting picks one of two parsers for the same place in the chain. Either one's output
    // goes to the tail without a decoder or resampler; a missing parser or output pin ends the
    // build with 0.
    bool ours = Config().iUseWaveParser != 0;
    s.waveParser = AddFilterNamed(builder, ours ? CLSID_QWaveParser : CLSID_WAVEParser,
                                  ours ? L"qor Wave Parser" : L"Wave Parser");
    if (!s.waveParser) return 0;
    Join(builder, GetOutputPin(s.fileSource, 0), GetInputPin(s.waveParser, 0), Link::Direct);
    IPin* a = GetOutputPin(s.waveParser, 0);
    if (!a) return 0;
    return RunAudioTail(s, builder, a, Link::Direct, false);
}

int BuildMp3Graph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int) {
    if (!path) return E_POINTER;
    s.fileSource = AddFilterNamed(builder, CLSID_AsyncReader, L"File Source");
    if (!s.fileSource || !QueryAs<IFileSourceFilter>(s.fileSource)) {
        ReportBuildError("IID_IFileSourceFilter Filter Not found", s.filePathA);
        return s.fileSource ? E_NOINTERFACE : REGDB_E_CLASSNOTREG;
    }
    if (FAILED(LoadInto(s.fileSource, path))) return -5;
    // Kept in mp3Splitter, not splitter, but under the name LoadMpegIndex searches for. Its
    // absence is tested only after the decoder and resampler exist, so a failure of those two, -5,
    // wins over the plain 0.
    s.mp3Splitter = AddFilterNamed(builder, CLSID_QMpeg2Splitter, L"QOR MPEG2 Splitter PRO");
    s.audioDecoder = AddFilterNamed(builder, CLSID_QMp3Decoder, L"QOR MP3 Decoder");
    if (!s.audioDecoder) return -5;
    if (s.CreateResampler(builder) != 0) return -5;
    if (!s.mp3Splitter) return 0;
    Join(builder, GetOutputPin(s.fileSource, 0), GetInputPin(s.mp3Splitter, 0), Link::Direct);
    Join(builder, GetOutputPin(s.mp3Splitter, 0), GetInputPin(s.audioDecoder, 0), Link::Direct);
    // Holds the result of this join alone. It decides further down whether the index is loaded, so
    // a decoder that did not reach the resampler means no index.
    HRESULT last = Join(builder, GetOutputPin(s.audioDecoder, 0), GetInputPin(s.resampler, 0), Link::Direct);
    if (IPin* a = GetOutputPin(s.resampler, 0)) {
        // The final argument is true in the builders that put a resampler before the tail (this
        // one, BuildSplitGraph and BuildMovGraph) and false in the others.
        int r = RunAudioTail(s, builder, a, Link::Direct, true);
        if (r < 0) return r;
    }
    if (Config().iUseMpegIndex && SUCCEEDED(last)) LoadMpegIndex(s);
    return 0;
}

int BuildMpegGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category) {
    return BuildSplitGraph(s, path, builder, category, CLSID_QMpeg2Splitter, L"QOR MPEG2 Splitter PRO",
                           CLSID_QMpgDecoder, L"qor MPG Decoder Pro", Link::Direct, true);
}

// The index stays off: LoadMpegIndex looks for the QOR splitter by name, and this graph holds a
// different demultiplexer.
int BuildMtsGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category) {
    return BuildSplitGraph(s, path, builder, category, CLSID_MpegDemultiplexer, L"MainConcept MPEG Demultiplexer",
                           CLSID_TsH264Decoder, L"H264 Decoder", Link::Intelligent, false);
}

int BuildMovGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category) {
    if (!path) return E_POINTER;
    s.fileSource = AddFilterNamed(builder, CLSID_AsyncReader, L"MPG File Source");
    if (!s.fileSource) return -5;
    s.splitter = AddFilterNamed(builder, CLSID_MlMpeg4Splitter, L"MLMpeg4Splitter");
    if (!s.splitter || !QueryAs<IFileSourceFilter>(s.fileSource)) {
        ReportBuildError("MPG Source Filter cannot open File!", s.filePathA);
        return s.splitter ? E_NOINTERFACE : REGDB_E_CLASSNOTREG;
    }
    LoadInto(s.fileSource, path);
    // The result of the load is not looked at; the build goes on only if this join succeeds, and
    // no other join in the function can end it.
    if (FAILED(Join(builder, GetOutputPin(s.fileSource, 0), GetInputPin(s.splitter, 0), Link::Intelligent)))
        return -5;
    IPin* s0 = GetOutputPin(s.splitter, 0);
    // Stays null for a codec kind not listed below. That is no error: the video part is skipped
    // and the sound can still be built.
    const GUID* decoder = nullptr;
    const wchar_t* name = nullptr;
    switch (GetVideoCodecKind(s0)) {
    case 1: case 6: case 8: case 9: decoder = &CLSID_QH264Decoder; name = L"H264 Decoder"; break;
    case 2: decoder = &CLSID_QMpgDecoder; name = L"qor MPG Decoder Pro"; break;
    case 4: decoder = &CLSID_QDvDecoder; name = L"qor DV Decoder"; break;
    case 5: decoder = &CLSID_MlMjpgDecoder; name = L"CoMjpegDecoder"; break;
    case 7: decoder = &CLSID_BltDecoder; name = L"BltMjpegDecoder"; break;
    default: break;
    }
    IPin* v = nullptr;
    if (decoder) {
        s.videoDecoder = AddFilterNamed(builder, *decoder, name);
        if (!s.videoDecoder) return -5;
        Join(builder, s0, GetInputPin(s.videoDecoder, 0), Link::Intelligent);
        v = GetOutputPin(s.videoDecoder, 0);
    }
    IPin* a = nullptr;
    // Without a video decoder the sound may stand on output 0.
    IPin* sound = GetOutputPin(s.splitter, 1);
    // Output 0 is reused only when no video decoder was chosen for it, since an output pin can
    // feed just one connection.
    if (!sound && !decoder && IsAudioPin(s0)) sound = s0;
    if (sound) {
        int kind = GetAudioCodecKind(sound);
        // Kinds 2 and 3 get a decoder; sound of another kind leaves s.audioDecoder as it was, and
        // with none set it goes straight into the resampler.
        if (kind == 2 || kind == 3) {
            s.audioDecoder = AddFilterNamed(builder, kind == 2 ? CLSID_QAc3Decoder : CLSID_QMp3Decoder,
                                            kind == 2 ? L"QOR AC3 Decoder" : L"QOR MP3 Decoder");
            if (!s.audioDecoder) return -5;
        }
        if (s.CreateResampler(builder) != 0) return -5;
        a = AudioThroughResampler(s, builder, sound, Link::Intelligent);
    }
    if (v) {
        int r = RunVideoTail(s, builder, v, category, {Link::Intelligent, true, true});
        if (r < 0) return r;
    }
    if (a) {
        int r = RunAudioTail(s, builder, a, Link::Intelligent, true);
        if (r < 0) return r;
    }
    return 0;
}

int BuildMp4Graph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category) {
    if (!path) return E_POINTER;
    s.fileSource = AddFilterNamed(builder, CLSID_AsyncReader, L"MPG File Source");
    if (!s.fileSource) return -5;
    bool ml = Config().iUseMlMp4Mp4Splitter != 0;
    s.splitter = AddFilterNamed(builder, ml ? CLSID_MlMpeg4Splitter : CLSID_QMpeg4Splitter,
                                ml ? L"ML MPEG4 Splitter PRO" : L"QOR MPEG4 Splitter PRO");
    if (!s.splitter || !QueryAs<IFileSourceFilter>(s.fileSource)) {
        ReportBuildError("MPG Source Filter cannot open File!", s.filePathA);
        return s.splitter ? E_NOINTERFACE : REGDB_E_CLASSNOTREG;
    }
    if (FAILED(LoadInto(s.fileSource, path))) return 0;
    Join(builder, GetOutputPin(s.fileSource, 0), GetInputPin(s.splitter, 0), Link::Intelligent);
    IPin* s0 = GetOutputPin(s.splitter, 0);
    int kind = GetVideoCodecKind(s0);
    IPin* v = nullptr;
    // A shorter list than in BuildMovGraph: with a kind other than 1 or 2, v stays null and only
    // the sound is built.
    if (kind == 1 || kind == 2) {
        s.videoDecoder = AddFilterNamed(builder, kind == 1 ? CLSID_QH264Decoder : CLSID_QMpgDecoder,
                                        kind == 1 ? L"ML H264 Decoder" : L"qor MPG Decoder Pro");
        if (!s.videoDecoder) return -5;
        Join(builder, s0, GetInputPin(s.videoDecoder, 0), Link::Intelligent);
        v = GetOutputPin(s.videoDecoder, 0);
    }
    IPin* a = GetOutputPin(s.splitter, 1);
    if (!a && !v && IsAudioPin(s0)) a = s0;
    if (v) {
        int r = RunVideoTail(s, builder, v, category, {Link::Intelligent, true, true});
        if (r < 0) return r;
    }
    if (a) {
        // The splitter's sound pin goes to the tail as it is, with no decoder or resampler added
        // here.
        int r = RunAudioTail(s, builder, a, Link::Intelligent, false);
        if (r < 0) return r;
    }
    return 0;
}
