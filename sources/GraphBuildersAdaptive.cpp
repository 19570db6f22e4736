// Builders whose chain follows the streams found: MXF by each source pin, AVI
// by its first stream; the choice of builder by the file's extension.

#include "sources/GraphBuilders.h"

#include "model/AppConfig.h"
#include "platform/com/WideText.h"
#include "sources/DShowHelpers.h"
#include "sources/GraphBuilderTails.h"
#include "sources/MediaFileInfo.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

CMainConfig& Config() { return g_AppConfig.m_MainConfig; }

// The output pin connected to the filter's input pin 0, with a reference.
ComPtr<IPin> UpstreamOf(IBaseFilter* filter) {
    ComPtr<IPin> upstream;
    // ConnectedTo hands out a reference, which the ComPtr takes over. An unconnected pin leaves
    // the result null, and callers test for that.
    if (IPin* in = GetInputPin(filter, 0)) in->ConnectedTo(upstream.Out());
    return upstream;
}

ComPtr<IPin> DownstreamOf(IBaseFilter* filter) {
    ComPtr<IPin> downstream;
    if (IPin* out = GetOutputPin(filter, 0)) out->ConnectedTo(downstream.Out());
    return downstream;
}

// Compares the name of the filter that owns the pin, not of the pin itself. QueryPinInfo gives a
// reference to the filter and QueryFilterInfo one to the graph, so both are released before
// returning.
bool IsNamed(IPin* pin, const char* name) {
    PIN_INFO info{};
    if (!pin || FAILED(pin->QueryPinInfo(&info)) || !info.pFilter) return false;
    FILTER_INFO finfo{};
    bool same = false;
    if (SUCCEEDED(info.pFilter->QueryFilterInfo(&finfo))) {
        same = NarrowText(finfo.achName) == name;
        if (finfo.pGraph) finfo.pGraph->Release();
    }
    info.pFilter->Release();
    return same;
}

// The reference that QueryPinInfo adds to the filter passes to the caller, who must release it.
IBaseFilter* OwnerOf(IPin* pin) {
    PIN_INFO info{};
    if (!pin || FAILED(pin->QueryPinInfo(&info))) return nullptr;
    return info.pFilter;
}

// Takes the default video renderer and the converters inserted for it out of
// the graph; V is the output that fed the first of them. -10 when the search fails.
int ReplaceVideoRenderer(IGraphBuilder* builder, ComPtr<IPin>& v) {
    IBaseFilter* renderer = nullptr;
    if (FAILED(FindVideoRenderer(builder, &renderer))) return -10;
    // A graph without a video renderer is no error: V stays null and the caller makes no video
    // tail.
    if (!renderer) return 0;
    std::vector<IBaseFilter*> doomed{renderer};
    v = UpstreamOf(renderer);
    // Walks upstream past the helper filters. For splitter, AVI Decompressor, Color Space
    // Converter and renderer, V ends as the splitter's output and the other three are removed. The
    // walk finishes before the first removal, because taking a filter out breaks its connections
    // and UpstreamOf would then find nothing.
    while (v && (IsNamed(v.Get(), "Color Space Converter") || IsNamed(v.Get(), "AVI Decompressor"))) {
        IBaseFilter* converter = OwnerOf(v.Get());
        if (!converter) break;
        doomed.push_back(converter);
        v = UpstreamOf(converter);
    }
    // Every entry holds one reference, from FindVideoRenderer or OwnerOf, and it is dropped here.
    for (IBaseFilter* f : doomed) {
        builder->RemoveFilter(f);
        f->Release();
    }
    return 0;
}

// The platform's wave parser swapped for ours, when asked and present.
void ReplaceWaveParser(DecSubgraph& s, IGraphBuilder* builder) {
    if (!Config().iUseWaveParser) return;
    IBaseFilter* old = FindFilterByName(s.graph, "Wave Parser");
    if (!old) return;
    // Both neighbours are noted while the old parser is still connected; after RemoveFilter they
    // could no longer be found through it.
    ComPtr<IPin> feed = UpstreamOf(old);
    ComPtr<IPin> fed = DownstreamOf(old);
    builder->RemoveFilter(old);
    old->Release();
    s.waveParser = AddFilterNamed(builder, CLSID_QWaveParser, L"qor Wave Parser");
    if (!s.waveParser) return;
    Join(builder, feed.Get(), GetInputPin(s.waveParser, 0), Link::Intelligent);
    Join(builder, GetOutputPin(s.waveParser, 0), fed.Get(), Link::Intelligent);
}

// Removes every audio renderer; the pin that fed the last one removed.
ComPtr<IPin> StripAudioRenderers(DecSubgraph& s, IGraphBuilder* builder) {
    ComPtr<IPin> a;
    // Counted once before the loop, since the number of renderers falls with each removal.
    int n = CountRenderers(builder, &MEDIATYPE_Audio);
    for (int i = 0; i < n; ++i) {
        IBaseFilter* audio = nullptr;
        // The index stays 0 because the renderer just removed is no longer in the graph and
        // another has taken its place.
        GetRenderer(0, builder, &MEDIATYPE_Audio, &audio);
        if (!audio) break;
        ComPtr<IPin> feed = UpstreamOf(audio);
        builder->RemoveFilter(audio);
        // The member holds one renderer, so the one kept before it is released; after the loop it
        // is the last one removed.
        if (s.removedAudioRenderer) s.removedAudioRenderer->Release();
        s.removedAudioRenderer = audio;
        // A renderer that nothing fed does not wipe out a pin found earlier.
        if (feed) a = feed;
    }
    return a;
}

// The DV splitter (kind 1) and the DV decoder for a DV pin; V the decoder's output.
int AddDvChain(DecSubgraph& s, IGraphBuilder* builder, IPin* pin, int kind, IPin*& v) {
    bool ours = Config().iUseDvFilters != 0;
    if (kind == 1) {
        s.splitter = AddFilterNamed(builder, ours ? CLSID_QDvSplitter : CLSID_DVSplitter,
                                    ours ? L"qor DV Splitter" : L"DV Splitter");
        if (!s.splitter) return -4;
        if (ours)
            if (ComPtr<IQDvSplitterMode> mode = QueryAs<IQDvSplitterMode>(s.splitter)) mode->SetMode(3);
    }
    s.videoDecoder = AddFilterNamed(builder, ours ? CLSID_QDvDecoder : CLSID_DVVideoCodec,
                                    ours ? L"qor DV Decoder" : L"DV Decoder");
    if (!s.videoDecoder) return -5;
    if (kind == 1) {
        Join(builder, pin, GetInputPin(s.splitter, 0), Link::Direct);
        // Output 0 of the splitter feeds the decoder; BuildAviGraph takes output 1 as the sound.
        Join(builder, GetOutputPin(s.splitter, 0), GetInputPin(s.videoDecoder, 0), Link::Direct);
    } else {
        Join(builder, pin, GetInputPin(s.videoDecoder, 0), Link::Direct);
    }
    v = GetOutputPin(s.videoDecoder, 0);
    return 0;
}

// Releases what a builder left, so another can start on an empty graph.
void EmptyGraph(DecSubgraph& s) {
    // The members are cleared as well as released, because later code tests them: a stale
    // resampler pointer, for example, would be used again instead of a new one being created.
    for (IBaseFilter** f : {&s.fileSource, &s.vendorSource, &s.splitter, &s.aviSplitter, &s.mp3Splitter,
                            &s.videoDecoder, &s.audioDecoder, &s.waveParser, &s.fieldSwap, &s.resampler,
                            &s.videoGrabber, &s.audioGrabber, &s.nullVideoRenderer, &s.nullAudioRenderer,
                            &s.removedAudioRenderer}) {
        if (*f) (*f)->Release();
        *f = nullptr;
    }
    RemoveAllFilters(s.graph);
    // The counts must return to zero with the filters, since each tail adds to them and they tell
    // whether a branch exists.
    s.m_VideoStreamCount = 0;
    s.m_AudioStreamCount = 0;
    s.isDpsSource = 0;
}

} // namespace

// Works in two passes: the first looks at every output pin of the source, builds a decoder for the
// picture and notes which filter carries the sound; the second finds the audio pin on that filter.
// The two tails are then added, video first.
int BuildMxfGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category) {
    if (!path) return E_POINTER;
    s.fileSource = AddFilterNamed(builder, CLSID_MxfSource, L"MXF Source");
    if (!s.fileSource) return -5;
    ComPtr<IFileSourceFilter> load = QueryAs<IFileSourceFilter>(s.fileSource);
    if (!load) {
        ReportBuildError("MXF Source Filter cannot open File!", s.filePathA);
        return E_NOINTERFACE;
    }
    // The answer is 0 with both stream counts still zero, which makes BuildGraphForFile try
    // automatic rendering.
    if (FAILED(load->Load(path, nullptr))) return 0;
    // Channels are mapped one to one, in the order the file holds them; the
    // information reader reports the same channels.
    if (ComPtr<IQMxfSource> mxf = QueryAs<IQMxfSource>(s.fileSource)) {
        int count = 0;
        if (mxf->GetChannelCount(&count) == S_OK || count != 0) {
            // Static because addresses of its entries are handed to the source and so stay valid
            // after this function returns. Channels 5 to 8 use entries 0 to 3 again.
            static BYTE channelMap[4] = {};
            mxf->EnableChannelMap(1);
            for (int channel = 1; channel <= 8; ++channel) mxf->SetChannelMap(channel, &channelMap[(channel - 1) % 4]);
        }
    }
    IPin* v = nullptr;
    IBaseFilter* soundFilter = nullptr;
    for (int i = 0;; ++i) {
        IPin* pin = GetOutputPin(s.fileSource, i);
        if (!pin) break;
        int dv = GetDvPinKind(pin);
        // The codec is looked up when the pin is not DV. The tests below form one chain, so a pin
        // is handled by the first kind it matches.
        int codec = dv == 0 ? GetVideoCodecKind(pin) : 0;
        if (dv == 1 || dv == 2) {
            int r = AddDvChain(s, builder, pin, dv, v);
            if (r < 0) return r;
            // With interleaved DV the sound leaves the splitter, so the audio search must look
            // there instead of at the source.
            if (dv == 1) soundFilter = s.splitter;
        } else if (codec == 6 || codec == 1) {
            // Both H.264 subtypes decode: AVC angles show their picture.
            s.videoDecoder = AddFilterNamed(builder, CLSID_QH264Decoder, L"QOR H264 Decoder");
            if (!s.videoDecoder) return -5;
            Join(builder, pin, GetInputPin(s.videoDecoder, 0), Link::Intelligent);
            v = GetOutputPin(s.videoDecoder, 0);
        } else if (IsMj2Pin(pin)) {
            s.videoDecoder = AddFilterNamed(builder, CLSID_Mj2Decoder, L"MainConcept MJ2 Decoder");
            if (!s.videoDecoder) return -5;
            Join(builder, pin, GetInputPin(s.videoDecoder, 0), Link::Intelligent);
            v = GetOutputPin(s.videoDecoder, 0);
        } else if (IsMpeg2VideoPin(pin)) {
            s.videoDecoder = AddFilterNamed(builder, CLSID_QMpgDecoder, L"qor MPG Decoder Pro");
            if (!s.videoDecoder) return -5;
            if (ComPtr<IQMpegDecoderSetup> setup = QueryAs<IQMpegDecoderSetup>(s.videoDecoder)) {
                int options = 0;
                setup->SetMode(1);
                setup->SetOptions(&options);
            }
            Join(builder, pin, GetInputPin(s.videoDecoder, 0), Link::Intelligent);
            v = GetOutputPin(s.videoDecoder, 0);
        } else if (IsAudioPin(pin)) {
            soundFilter = s.fileSource;
        }
    }
    IPin* a = nullptr;
    // A separate pass, since the splitter that may carry the sound does not exist until the first
    // one has created it. The first audio pin is taken, and without a sound filter the loop does
    // not run.
    for (int i = 0; soundFilter; ++i) {
        IPin* pin = GetOutputPin(soundFilter, i);
        if (!pin) break;
        if (IsAudioPin(pin)) {
            a = pin;
            break;
        }
    }
    if (v) {
        int r = RunVideoTail(s, builder, v, category, {Link::Intelligent, true, true});
        if (r < 0) return r;
    }
    if (a) {
        // Sound already 48 kHz stereo goes to the grabber unchanged; any other passes the resampler.
        if (!s.resampler && s.CreateResampler(builder) != 0) return -5;
        bool direct = false;
        // With useOnlyStereo set the direct attempt is skipped, and the sound goes through the
        // resampler in RunAudioTail.
        if (!Config().useOnlyStereo) {
            s.nullAudioRenderer = AddFilterNamed(builder, CLSID_NullRenderer, L"Null Audio Renderer");
            s.audioGrabber = AddFilterNamed(builder, CLSID_QGrabber, L"Audio Sample Grabber");
            if (!s.nullAudioRenderer || !s.audioGrabber) return -5;
            if (ComPtr<IQGrabber> grabber = QueryAs<IQGrabber>(s.audioGrabber)) {
                grabber->SetCallback(AudioSampleCallback, &s);
                AM_MEDIA_TYPE mt{};
                WAVEFORMATEX wave{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
                mt.majortype = MEDIATYPE_Audio;
                mt.subtype = MEDIASUBTYPE_PCM;
                mt.bFixedSizeSamples = TRUE;
                mt.lSampleSize = 4;
                mt.formattype = FORMAT_WaveFormatEx;
                mt.cbFormat = sizeof(wave);
                mt.pbFormat = reinterpret_cast<BYTE*>(&wave);
                // Set before linking: the attempt below is a test of whether the pin can deliver
                // this format, and a direct link inserts no converter to help it.
                grabber->SetMediaType(&mt);
            }
            direct = SUCCEEDED(Join(builder, a, GetInputPin(s.audioGrabber, 0), Link::Direct)) &&
                     SUCCEEDED(Join(builder, GetOutputPin(s.audioGrabber, 0), GetInputPin(s.nullAudioRenderer, 0),
                                    Link::Intelligent));
            if (direct) {
                // This path does not pass through RunAudioTail, so the stream is counted here.
                s.m_AudioStreamCount = s.m_AudioStreamCount + 1;
            } else {
                // RunAudioTail creates filters of its own in these same members, so the pair is
                // taken out and cleared first. If the first link had succeeded and the second
                // failed, removing the grabber also frees the source's pin for the resampler.
                for (IBaseFilter** f : {&s.audioGrabber, &s.nullAudioRenderer}) {
                    DisconnectOutputPins(builder, *f);
                    builder->RemoveFilter(*f);
                    (*f)->Release();
                    *f = nullptr;
                }
            }
        }
        if (!direct) {
            int r = RunAudioTail(s, builder, a, Link::Intelligent, false);
            if (r < 0) return r;
        }
    }
    return 0;
}

// The first stream decides the chain: Xvid and MJPG get a fixed decoder, DV goes to AddDvChain,
// and anything else is rendered automatically and has its renderers replaced by the grabber tails.
// Stream 1 is taken as the sound, except for interleaved DV, where the sound lies inside stream 0.
int BuildAviGraph(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category) {
    if (!path) return E_POINTER;
    s.fileSource = AddFilterNamed(builder, CLSID_AsyncReader, L"Avi Source");
    ComPtr<IFileSourceFilter> load;
    if (s.fileSource) load = QueryAs<IFileSourceFilter>(s.fileSource);
    if (!load) {
        ReportBuildError("IID_IFileSourceFilter Filter Not found", s.filePathA);
        // Tells a source filter that could not be created from one that lacks the file interface.
        return s.fileSource ? E_NOINTERFACE : REGDB_E_CLASSNOTREG;
    }
    if (FAILED(load->Load(path, nullptr))) return -2;
    bool ours = Config().iUseAviSplitter != 0;
    s.aviSplitter = AddFilterNamed(builder, ours ? CLSID_QAviSplitter : CLSID_AviSplitter,
                                   ours ? L"qor Avi Splitter" : L"Avi Splitter");
    if (!s.aviSplitter) return -3;
    Join(builder, GetOutputPin(s.fileSource, 0), GetInputPin(s.aviSplitter, 0), Link::Direct);
    // Asked for after the link, because an AVI splitter offers its output pins once it has read
    // the file through its input.
    IPin* s0 = GetOutputPin(s.aviSplitter, 0);
    IPin* s1 = GetOutputPin(s.aviSplitter, 1);
    IPin* v = nullptr;
    ComPtr<IPin> a;
    int dv = GetDvPinKind(s0);
    if (IsXvidPin(s0) || IsMjpgPin(s0)) {
        bool xvid = IsXvidPin(s0);
        s.videoDecoder = AddFilterNamed(builder, xvid ? CLSID_MlMp4Decoder : CLSID_MlMjpgDecoder,
                                        xvid ? L"ML MP4 Decoder" : L"ML MJPG Decoder");
        if (!s.videoDecoder) return -5;
        Join(builder, s0, GetInputPin(s.videoDecoder, 0), Link::Direct);
        v = GetOutputPin(s.videoDecoder, 0);
        // Compressed sound beside Xvid gets a decoder here: AC3 has its own, and whatever else is
        // not PCM goes to the MP3 decoder. PCM, and any sound beside MJPG, passes on as it is.
        if (xvid && s1 && !IsPcmAudioPin(s1)) {
            bool ac3 = IsAc3AudioPin(s1);
            s.audioDecoder = AddFilterNamed(builder, ac3 ? CLSID_QAc3Decoder : CLSID_QMp3Decoder,
                                            ac3 ? L"QOR AC3 Decoder" : L"QOR MP3 Decoder");
            if (!s.audioDecoder) return -5;
            Join(builder, s1, GetInputPin(s.audioDecoder, 0), Link::Intelligent);
            a = GetOutputPin(s.audioDecoder, 0);
        } else {
            a = s1;
        }
    } else if (dv == 1 || dv == 2) {
        int r = AddDvChain(s, builder, s0, dv, v);
        if (r < 0) return r;
        a = dv == 1 ? GetOutputPin(s.splitter, 1) : s1;
    } else {
        // The order matters. Stream 0 is rendered and its video renderer taken out before stream 1
        // is rendered. The wave parser is swapped while it still has both neighbours, and the
        // audio renderers are removed last, which gives the pin for the audio tail.
        if (s0) builder->Render(s0);
        ComPtr<IPin> rendered;
        int r = ReplaceVideoRenderer(builder, rendered);
        if (r < 0) return r;
        if (s1) builder->Render(s1);
        ReplaceWaveParser(s, builder);
        a = StripAudioRenderers(s, builder);
        // The tail runs inside this block because the ComPtr holding the pin ends with it; V stays
        // null, so the video tail below is not run a second time.
        if (rendered) {
            r = RunVideoTail(s, builder, rendered.Get(), category, {Link::Intelligent, true, true});
            if (r < 0) return r;
        }
        v = nullptr;
    }
    if (v) {
        int r = RunVideoTail(s, builder, v, category, {Link::Intelligent, true, true});
        if (r < 0) return r;
    }
    // Without a sound pin the file plays as picture alone, and no audio count is raised.
    if (a) {
        int r = RunAudioTail(s, builder, a.Get(), Link::Intelligent, false);
        if (r < 0) return r;
    }
    return 0;
}

GraphBuilderKind ChooseGraphBuilder(const char* path) {
    if (!path) return BUILDER_RENDERED;
    const char* name = path;
    // Both separators count, so a dot in a folder is not taken for the extension: "a.mov/readme"
    // has no dot in its name and is rendered automatically, while "a.b\clip.Avi" gives "AVI".
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    const char* dot = std::strrchr(name, '.');
    if (!dot) return BUILDER_RENDERED;
    std::string ext(dot + 1);
    // The cast is needed because toupper is undefined for negative values, which a plain char can
    // hold in names outside ASCII.
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const struct {
        const char* ext;
        GraphBuilderKind kind;
    } table[] = {{"DPS", BUILDER_DPS}, {"DVA", BUILDER_DPS},   {"TGA", BUILDER_TGA},  {"BMP", BUILDER_BMP},
                 {"JPG", BUILDER_JPG}, {"BLT", BUILDER_BLT},   {"MTS", BUILDER_MTS},  {"MKV", BUILDER_MTS},
                 {"MOV", BUILDER_MOV}, {"MPEG", BUILDER_MPEG}, {"MPG", BUILDER_MPEG}, {"M2T", BUILDER_MPEG},
                 {"TS", BUILDER_MPEG}, {"MPV", BUILDER_MPEG},  {"VOB", BUILDER_MPEG}, {"MP4", BUILDER_MP4},
                 {"AVI", BUILDER_AVI}, {"MXF", BUILDER_MXF},   {"WAV", BUILDER_WAV},  {"MP3", BUILDER_MP3}};
    // The whole extension must match: "JPG" has a row, while "JPEG" has none and falls to
    // automatic rendering, as does a name ending in a dot.
    for (const auto& row : table)
        if (ext == row.ext) return row.kind;
    return BUILDER_RENDERED;
}

const char* GraphBuilderName(GraphBuilderKind kind) {
    // The names stand in the order of GraphBuilderKind, so a new kind needs its name at the same
    // position. The unsigned comparison also catches negative values, which answer "?".
    static const char* const names[] = {"Rendered", "Dps", "Tga", "Bmp", "Jpg", "Blt", "Mts",
                                        "Mov",      "Mpeg", "Mp4", "Avi", "Mxf", "Wav", "Mp3"};
    return unsigned(kind) < sizeof(names) / sizeof(names[0]) ? names[kind] : "?";
}

int BuildGraphForFile(DecSubgraph& s, const wchar_t* path, IGraphBuilder* builder, int category) {
    // The choice is made from the narrow path in the source, while the builders open the wide one,
    // so both must name the same file.
    GraphBuilderKind kind = ChooseGraphBuilder(s.filePathA);
    int result;
    switch (kind) {
    case BUILDER_DPS: result = BuildDpsGraph(s, path, builder, category); break;
    case BUILDER_TGA: result = s.BuildStillGraph(path, builder, category, CLSID_QTgaSource); break;
    case BUILDER_BMP: result = s.BuildStillGraph(path, builder, category, CLSID_QBmpSource); break;
    case BUILDER_JPG: result = s.BuildStillGraph(path, builder, category, CLSID_QJpgSource); break;
    case BUILDER_BLT: result = BuildBltGraph(s, path, builder, category); break;
    case BUILDER_MTS: result = BuildMtsGraph(s, path, builder, category); break;
    case BUILDER_MOV: result = BuildMovGraph(s, path, builder, category); break;
    case BUILDER_MPEG: result = BuildMpegGraph(s, path, builder, category); break;
    case BUILDER_MP4: result = BuildMp4Graph(s, path, builder, category); break;
    case BUILDER_AVI: result = BuildAviGraph(s, path, builder, category); break;
    case BUILDER_MXF: result = BuildMxfGraph(s, path, builder, category); break;
    case BUILDER_WAV: result = BuildWavGraph(s, path, builder, category); break;
    case BUILDER_MP3: result = BuildMp3Graph(s, path, builder, category); break;
    // Returns at once, because the retry below would only repeat the same automatic rendering.
    default: return s.BuildRenderedGraph(path, builder, category);
    }
    // Content that is not what its extension says: automatic rendering gets
    // one try on an empty graph; the vendors' own kinds have no other reader.
    bool vendor = kind == BUILDER_DPS || kind == BUILDER_BLT;
    // The stream counts decide, not the builder's answer. An MXF file that fails to load answers 0
    // with no streams and is tried again, whereas a builder that fails after its video branch was
    // counted keeps its graph and its negative code. After a retry, the second answer replaces the
    // first.
    if (!vendor && s.m_VideoStreamCount == 0 && s.m_AudioStreamCount == 0) {
        EmptyGraph(s);
        result = s.BuildRenderedGraph(path, builder, category);
    }
    return result;
}
