// The envelope writer in the graph the waveform server builds: the file
// rendered with the resampler in the graph, the audio renderers replaced by
// the writer, the video removed, run to completion; the ".wfm" holds the
// minimum and maximum of every channel for every step of a known tone.

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

using namespace harness;

namespace {

// Tells what a filter is being fed. GUID_NULL comes back both for a filter without inputs and for
// one whose first input is not connected, so such filters match neither sound nor pictures below.
GUID FirstInputMajor(IBaseFilter* filter) {
    ComPtr<IPin> in = In(filter);
    AM_MEDIA_TYPE mt{};
    if (!in || FAILED(in->ConnectionMediaType(&mt))) return GUID_NULL;
    GUID major = mt.majortype;
    // The connection type comes with a format block of its own that must be freed; the major type
    // is copied out before that.
    dshow::ClearMediaType(mt);
    return major;
}

// Takes a list of the filters rather than walking the enumerator directly, because the callers
// remove filters as they go. The list holds a reference to each one, so a removed filter stays
// valid until the list is gone.
std::vector<ComPtr<IBaseFilter>> FiltersOf(IGraphBuilder* graph) {
    std::vector<ComPtr<IBaseFilter>> all;
    ComPtr<IEnumFilters> e;
    graph->EnumFilters(e.Out());
    IBaseFilter* f = nullptr;
    ULONG got = 0;
    while (e->Next(1, &f, &got) == S_OK) all.push_back(ComPtr<IBaseFilter>::Adopt(f));
    return all;
}

// Builds and runs the envelope graph; the wait's event code, or -1 when the graph did not build.
// Without the resampler the writer takes the sound as the file holds it.
LONG BuildEnvelope(const std::string& media, const std::string& wfm, bool resampler = true) {
    Graph g;
    // Added before the file is rendered, so that rendering finds it in the graph and can put it in
    // the sound path.
    if (resampler && !g.Add(CLSID_QResampler, L"Qor Audio Resampler")) return -1;
    std::wstring wide = testmedia::Wide(media);
    if (FAILED(g.builder->RenderFile(wide.c_str(), nullptr))) return -1;
    ComPtr<IPin> kept;
    for (auto& f : FiltersOf(g.builder.Get()))
        if (In(f.Get()) && !Out(f.Get()) && FirstInputMajor(f.Get()) == MEDIATYPE_Audio) {
            ComPtr<IPin> in = In(f.Get());
            // Emptied before it is filled again. If there are several audio renderers each one is
            // removed, and the pin that fed the last of them is kept.
            kept = ComPtr<IPin>();
            in->ConnectedTo(kept.Out());
            // Disconnect acts on one pin only, so both ends are named. The peer has to be asked
            // for first, since a disconnected pin no longer knows it.
            g.builder->Disconnect(kept.Get());
            g.builder->Disconnect(in.Get());
            g.builder->RemoveFilter(f.Get());
        }
    // Nothing fed an audio renderer, so there is no sound to write.
    if (!kept) return -1;
    ComPtr<IFileSinkFilter> sink;
    if (FAILED(CoCreateInstance(CLSID_QEnvelopeWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSinkFilter,
                                reinterpret_cast<void**>(sink.Out()))))
        return -1;
    std::wstring target = testmedia::Wide(wfm);
    if (FAILED(sink->SetFileName(target.c_str(), nullptr))) return -1;
    auto writer = QueryAs<IBaseFilter>(sink.Get());
    if (FAILED(g.builder->AddFilter(writer.Get(), nullptr))) return -1;
    if (FAILED(g.Direct(kept.Get(), In(writer.Get()).Get()))) return -1;
    // Removing a filter changes its neighbours' connections, so the list is taken afresh after
    // each removal. The loop ends when a pass finds no filter with a connected video input.
    for (bool removed = true; removed;) {
        removed = false;
        for (auto& f : FiltersOf(g.builder.Get()))
            if (In(f.Get()) && FirstInputMajor(f.Get()) == MEDIATYPE_Video) {
                g.builder->RemoveFilter(f.Get());
                removed = true;
                break;
            }
    }
    if (FAILED(g.control->Run())) return -1;
    LONG code = 0;
    // Waits up to 100000 ms. An event code is returned even when the run was aborted; -1 stands
    // for a timeout or a failed wait.
    if (g.events->WaitForCompletion(100000, &code) != S_OK) return -1;
    g.control->Stop();
    return code;
}

// The header values the tests need and the peaks that follow them. The body goes step by step,
// with a minimum and maximum pair per channel: with 2 channels, step 3 of channel 1 has its
// minimum at (3 * 2 + 1) * 2 = 14 and its maximum at 15.
struct Envelope {
    uint32_t channels = 0, bits = 0;
    float stepsPerSecond = 0;
    std::vector<int16_t> body;   // per step, per channel: min, max
    int16_t Min(size_t step, int c) const { return body[(step * channels + size_t(c)) * 2]; }
    int16_t Max(size_t step, int c) const { return body[(step * channels + size_t(c)) * 2 + 1]; }
    // Only whole steps are counted, and a header without channels gives 0 instead of a division by
    // zero.
    size_t Steps() const { return channels ? body.size() / (channels * 2) : 0; }
};

bool ReadEnvelope(const std::string& path, Envelope& out) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header takes 312 bytes, so a shorter file is refused before any field is read from it.
    if (bytes.size() < 312 || bytes.compare(0, 4, "ENVL") != 0) return false;
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + 4, 4);
    std::memcpy(&out.channels, bytes.data() + 8, 4);
    std::memcpy(&out.bits, bytes.data() + 12, 4);
    std::memcpy(&out.stepsPerSecond, bytes.data() + 24, 4);
    // What follows the header is 16-bit values; an odd last byte would be dropped.
    out.body.resize((bytes.size() - 312) / 2);
    std::memcpy(out.body.data(), bytes.data() + 312, out.body.size() * 2);
    // The header also states its own length. The caller's structure is already filled when this
    // check fails, so it is to be used only after true.
    return size == 312;
}

}  // namespace

TEST(EnvelopeWriter, ToneEnvelopeHoldsEachChannelsPeaksForEveryStep) {
    using testmedia::Ffmpeg;
    // The channels differ in pitch and loudness, so swapped or mixed channels cannot pass.
    const std::string tone = "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*1000*t):s=44100:d=1\" ";
    struct Case { std::string media; double tolerance; bool resampler = true; };
    const Case cases[] = {
        {Ffmpeg("envelope-tone.wav", tone + "-c:a pcm_s16le"), 0.01},
        {Ffmpeg("envelope-tone24.wav", tone + "-c:a pcm_s24le"), 0.01, false},
        // Behind a picture, through a decoder: the video is taken out of the graph.
        {Ffmpeg("envelope-tone.mp4", "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 " + tone +
                                         "-c:v libx264 -c:a aac -b:a 192k"),
         0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        ASSERT_TRUE(testmedia::Exists(c.media));
        std::string wfm = c.media + ".wfm";
        // A file from an earlier run must not pass for the result of this one.
        std::remove(wfm.c_str());
        ASSERT_EQ(BuildEnvelope(c.media, wfm, c.resampler), EC_COMPLETE);
        Envelope env;
        ASSERT_TRUE(ReadEnvelope(wfm, env));
        EXPECT_FALSE(testmedia::Exists(wfm + ".tmp"));
        EXPECT_EQ(env.channels, 2u);
        EXPECT_EQ(env.bits, 16u);
        ASSERT_GT(env.stepsPerSecond, 0.0f);
        // One second of sound; an encoder pads a little at either end.
        EXPECT_NEAR(double(env.Steps()), env.stepsPerSecond, env.stepsPerSecond * 0.05);
        // Half and a quarter of full scale, 16383.5 and 8191.75. A tolerance of 0.01 allows about
        // 328 either way.
        const double peaks[2] = {0.5 * 32767, 0.25 * 32767};
        // Counts the wrong values, but only the first is described, so a bad file does not flood
        // the output.
        int wrong = 0;
        // Whole steps inside the second of tone (a coded stream fades in and out at its edges).
        size_t toneSteps = std::min(env.Steps(), size_t(env.stepsPerSecond));
        // Leaves out four steps at each end, where the tone may not be at full strength.
        for (size_t s = 4; s + 4 < toneSteps; ++s)
            for (int ch = 0; ch < 2; ++ch) {
                double tolerance = c.tolerance * 32767;
                if (std::abs(env.Max(s, ch) - peaks[ch]) > tolerance || std::abs(env.Min(s, ch) + peaks[ch]) > tolerance)
                    if (!wrong++)
                        ADD_FAILURE() << "step " << s << " channel " << ch << ": " << env.Min(s, ch) << " .. "
                                      << env.Max(s, ch);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(EnvelopeWriter, AFailedWriteAbortsAndLeavesNoFile) {
    std::string media = testmedia::Ffmpeg(
        "envelope-short.wav", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 -ac 2 -c:a pcm_s16le");
    // The folder is missing, yet the graph still builds. The failure has to come out of the run as
    // EC_ERRORABORT, not as the -1 of a graph that could not be set up.
    std::string wfm = testmedia::WorkFolder() + "/no-such-folder/short.wfm";
    EXPECT_EQ(BuildEnvelope(media, wfm), EC_ERRORABORT);
    EXPECT_FALSE(testmedia::Exists(wfm));
    EXPECT_FALSE(testmedia::Exists(wfm + ".tmp"));
}

TEST(EnvelopeWriter, TakesItsNameOnlyWhileStopped) {
    ComPtr<IFileSinkFilter> sink;
    ASSERT_EQ(CoCreateInstance(CLSID_QEnvelopeWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSinkFilter,
                               reinterpret_cast<void**>(sink.Out())),
              S_OK);
    EXPECT_EQ(sink->SetFileName(nullptr, nullptr), E_POINTER);
    LPOLESTR name = nullptr;
    // With no name set there is nothing to return, and the refused null name above must not have
    // counted as one.
    EXPECT_EQ(sink->GetCurFile(&name, nullptr), E_FAIL);
    EXPECT_EQ(sink->SetFileName(L"/tmp/a.wfm", nullptr), S_OK);
    ASSERT_EQ(sink->GetCurFile(&name, nullptr), S_OK);
    EXPECT_STREQ(name, L"/tmp/a.wfm");
    // The returned name is a copy that belongs to the caller.
    CoTaskMemFree(name);
    auto filter = QueryAs<IBaseFilter>(sink.Get());
    // Pausing is enough to lock the name, even with no graph and nothing connected.
    filter->Pause();
    EXPECT_EQ(sink->SetFileName(L"/tmp/b.wfm", nullptr), VFW_E_NOT_STOPPED);
    filter->Stop();
}
