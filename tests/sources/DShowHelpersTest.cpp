/*
 * Runs the DirectShow helper functions on real filter graphs: finding pins, filters and renderers,
 * disconnecting and removing filters, freeing media types and saving a graph. Most tests build a
 * ProbeGraph, which loads a small MP4 file and connects it through to one video and one audio null
 * renderer, so the expected pins and counts are known. Others use a bare graph or a hand-made
 * media type. Where a helper hands out a counted reference, the test releases it after comparing
 * the pointer.
 */
#include "sources/DShowHelpers.h"

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace harness;

namespace {

// One H.264 and one AAC stream, so the splitter ends up with a video output at index 0 and an
// audio output at index 1.
std::string Mp4() { return testmedia::Make("avc.mp4", "160x120", "-c:v libx264 -g 12 -c:a aac"); }

// Reader and splitter of an MP4 file; optionally an unconnected null renderer
// first, then decoded video into "Null RendererV" and the audio into "Null RendererA".
struct ProbeGraph {
    // Declared before the filter pointers, so it is destroyed after them.
    Graph g;
    ComPtr<IBaseFilter> stray, reader, splitter, decoder, videoRenderer, audioRenderer;
    // The graph is built from the source downwards: the reader has no pins until its file is
    // loaded, so Load has to come before the first connection. Failures are recorded with EXPECT
    // because the ASSERT macros cannot be used in a constructor.
    explicit ProbeGraph(bool strayFirst = false) {
        if (strayFirst) stray = g.Add(CLSID_NullRenderer, L"Null Renderer");
        reader = g.Add(CLSID_AsyncReader, L"MPG File Source");
        EXPECT_EQ(g.Load(reader.Get(), Mp4()), S_OK);
        splitter = g.Add(CLSID_QMpeg4Splitter, L"QOR MPEG4 Splitter PRO");
        EXPECT_EQ(g.Direct(Out(reader.Get()).Get(), In(splitter.Get()).Get()), S_OK);
        decoder = g.Add(CLSID_QH264Decoder, L"QOR H264 Decoder");
        EXPECT_EQ(g.Direct(Out(splitter.Get(), 0).Get(), In(decoder.Get()).Get()), S_OK);
        videoRenderer = g.Add(CLSID_NullRenderer, L"Null RendererV");
        EXPECT_EQ(g.Direct(Out(decoder.Get()).Get(), In(videoRenderer.Get()).Get()), S_OK);
        audioRenderer = g.Add(CLSID_NullRenderer, L"Null RendererA");
        EXPECT_EQ(g.Direct(Out(splitter.Get(), 1).Get(), In(audioRenderer.Get()).Get()), S_OK);
    }
    IFilterGraph* graph() { return g.builder.Get(); }
};

int FilterCount(IFilterGraph* graph) {
    ComPtr<IEnumFilters> e;
    graph->EnumFilters(e.Out());
    int n = 0;
    IBaseFilter* f = nullptr;
    ULONG got = 0;
    // Next hands out each filter with a reference of its own, which is given back right after
    // counting.
    while (e->Next(1, &f, &got) == S_OK) {
        ++n;
        f->Release();
    }
    return n;
}

// A missing pin counts as not connected, so the result of a pin lookup can be passed in directly.
bool Connected(IPin* pin) {
    ComPtr<IPin> peer;
    return pin && SUCCEEDED(pin->ConnectedTo(peer.Out()));
}

// Lives on the stack, so Release counts down without deleting. A count that returns to 1 after an
// extra AddRef shows that the reference was released exactly once.
struct CountedUnknown : IUnknown {
    int refs = 1;
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
};

} // namespace

TEST(DShowHelpers, GetPinCountsPinsOfOneDirection) {
    ProbeGraph p;
    struct Case { PIN_DIRECTION dir; int index; HRESULT result; };
    const Case cases[] = {
        {PINDIR_INPUT, 0, S_OK}, {PINDIR_INPUT, 1, E_FAIL}, {PINDIR_OUTPUT, 0, S_OK}, {PINDIR_OUTPUT, 1, E_FAIL},
    };
    for (const Case& c : cases) {
        // The pointer starts as a non-null dummy, so a null afterwards proves that GetPin clears
        // its output on failure as well.
        IPin* pin = reinterpret_cast<IPin*>(1);
        EXPECT_EQ(GetPin(p.decoder.Get(), c.dir, c.index, &pin), c.result) << c.dir << " " << c.index;
        EXPECT_EQ(pin != nullptr, c.result == S_OK);
        if (pin) {
            PIN_DIRECTION d;
            pin->QueryDirection(&d);
            EXPECT_EQ(d, c.dir);
            pin->Release();
        }
    }
    IPin* pin = reinterpret_cast<IPin*>(1);
    EXPECT_EQ(GetPin(nullptr, PINDIR_INPUT, 0, &pin), E_POINTER);
    EXPECT_EQ(pin, nullptr);
    EXPECT_EQ(GetInputPin(p.decoder.Get(), 1), nullptr);
    // Pointers from GetInputPin and GetOutputPin are compared and passed on in these tests without
    // a Release, unlike the one from GetPin above.
    EXPECT_EQ(GetOutputPin(p.splitter.Get(), 1), Out(p.splitter.Get(), 1).Get());
}

TEST(DShowHelpers, CountFilterPinsAndPinKinds) {
    ProbeGraph p;
    // Starting at 9 makes sure that the zeros of the pinless reader are really written.
    ULONG in = 9, out = 9;
    ComPtr<IBaseFilter> empty = p.g.Add(CLSID_AsyncReader, L"Unloaded");  // a reader has no pins before Load
    EXPECT_EQ(CountFilterPins(empty.Get(), &in, &out), S_OK);
    EXPECT_EQ(in + out, 0u);
    EXPECT_EQ(CountFilterPins(p.splitter.Get(), &in, &out), S_OK);
    EXPECT_EQ(in, 1u);
    EXPECT_EQ(out, 2u);
    EXPECT_EQ(CountFilterPins(p.splitter.Get(), nullptr, &out), E_POINTER);

    EXPECT_TRUE(IsVideoPin(GetOutputPin(p.splitter.Get(), 0)));
    EXPECT_FALSE(IsAudioPin(GetOutputPin(p.splitter.Get(), 0)));
    EXPECT_TRUE(IsAudioPin(GetOutputPin(p.splitter.Get(), 1)));
    EXPECT_FALSE(IsVideoPin(nullptr));
    EXPECT_FALSE(IsAudioPin(GetInputPin(p.videoRenderer.Get(), 0)));  // a renderer offers no types
}

TEST(DShowHelpers, FindFilterByNameTakesTheFirstExactMatch) {
    Graph g;
    auto first = g.Add(CLSID_NullRenderer, L"DV Splitter");
    // Two filters share the name, so the pointer comparison shows which one wins. The lower-case
    // search further down shows that case matters.
    auto second = g.Add(CLSID_NullRenderer, L"DV Splitter");
    IBaseFilter* found = FindFilterByName(g.builder.Get(), "DV Splitter");
    EXPECT_EQ(found, first.Get());
    if (found) found->Release();
    EXPECT_EQ(FindFilterByName(g.builder.Get(), "dv splitter"), nullptr);
    EXPECT_EQ(FindFilterByName(nullptr, "DV Splitter"), nullptr);
    EXPECT_TRUE(HasDvSplitter(g.builder.Get()));
    Graph none;
    EXPECT_FALSE(HasDvSplitter(none.builder.Get()));
}

TEST(DShowHelpers, RenderersAreFoundByWhatFlowsIntoThem) {
    ProbeGraph p;
    IBaseFilter* found = nullptr;
    EXPECT_EQ(FindVideoRenderer(p.graph(), &found), S_OK);
    EXPECT_EQ(found, p.videoRenderer.Get());
    if (found) found->Release();
    EXPECT_EQ(FindAudioRenderer(p.graph(), &found), S_OK);
    EXPECT_EQ(found, p.audioRenderer.Get());
    if (found) found->Release();
    // Index 1 asks for a second video renderer where there is one. That counts as success with a
    // null result, so callers have to look at the pointer and not just at the return code.
    EXPECT_EQ(GetRenderer(1, p.graph(), &MEDIATYPE_Video, &found), S_OK);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(CountRenderers(p.graph(), &MEDIATYPE_Video), 1);
    EXPECT_EQ(CountRenderers(p.graph(), &MEDIATYPE_Audio), 1);
    EXPECT_EQ(CountRenderers(p.graph(), nullptr), 0);
    // The two missing arguments are told apart: no graph gives E_NOINTERFACE, no media type gives
    // E_POINTER.
    EXPECT_EQ(FindRenderer(nullptr, &MEDIATYPE_Video, &found), E_NOINTERFACE);
    EXPECT_EQ(FindRenderer(p.graph(), nullptr, &found), E_POINTER);
}

// The stray renderer is added ahead of the connected ones and has no media type to compare. The
// search stops there with an error instead of moving on, and for the same reason the count is 0
// although a connected video renderer follows.
TEST(DShowHelpers, AnUnconnectedRendererFirstEndsTheSearch) {
    ProbeGraph p(true);
    IBaseFilter* found = reinterpret_cast<IBaseFilter*>(1);
    EXPECT_EQ(FindVideoRenderer(p.graph(), &found), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(CountRenderers(p.graph(), &MEDIATYPE_Video), 0);
}

TEST(DShowHelpers, DisconnectOutputPinsIsNotRecursive) {
    ProbeGraph p;
    // Both ends of the splitter's output links are cut, while the link from decoder to renderer
    // and the one from reader to splitter stay. All five filters remain in the graph.
    DisconnectOutputPins(p.graph(), p.splitter.Get());
    EXPECT_FALSE(Connected(GetOutputPin(p.splitter.Get(), 0)));
    EXPECT_FALSE(Connected(GetOutputPin(p.splitter.Get(), 1)));
    EXPECT_FALSE(Connected(GetInputPin(p.decoder.Get(), 0)));
    EXPECT_TRUE(Connected(GetOutputPin(p.decoder.Get(), 0)));
    EXPECT_TRUE(Connected(GetInputPin(p.splitter.Get(), 0)));
    EXPECT_EQ(FilterCount(p.graph()), 5);
}

TEST(DShowHelpers, RemoveAllFiltersEmptiesTheGraph) {
    Graph empty;
    EXPECT_EQ(RemoveAllFilters(empty.builder.Get()), 0);
    ProbeGraph p;
    EXPECT_EQ(RemoveAllFilters(p.graph()), 0);
    EXPECT_EQ(FilterCount(p.graph()), 0);
    // The graph has let go of the decoder, but the ProbeGraph still holds a reference, so its pins
    // can be asked whether they were disconnected.
    EXPECT_FALSE(Connected(GetOutputPin(p.decoder.Get(), 0)));
    EXPECT_EQ(RemoveAllFilters(nullptr), -1);
}

TEST(DShowHelpers, MediaTypesAreFreedWithTheirFormatAndObject) {
    CountedUnknown unk;
    // The record and its format block come from CoTaskMemAlloc, the allocator that media types are
    // freed with.
    auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    std::memset(mt, 0, sizeof *mt);
    mt->cbFormat = 18;
    mt->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(18));
    mt->pUnk = &unk;
    // The media type gets a reference of its own, raising the count to 2. FreeMediaType must bring
    // it back to 1.
    unk.AddRef();
    FreeMediaType(*mt);
    EXPECT_EQ(mt->cbFormat, 0u);
    EXPECT_EQ(mt->pbFormat, nullptr);
    EXPECT_EQ(mt->pUnk, nullptr);
    EXPECT_EQ(unk.refs, 1);
    DeleteMediaType(mt);  // no format block left: only the record goes
    DeleteMediaType(nullptr);
}

TEST(DShowHelpers, SaveGraphFileWritesTheDumpOrNothing) {
    ProbeGraph p;
    std::string path = testmedia::WorkFolder() + "/probe.grf";
    // Removes a file left by an earlier run, so the text read below can only come from this save.
    std::remove(path.c_str());
    ASSERT_EQ(SaveGraphFile(p.graph(), testmedia::Wide(path).c_str()), S_OK);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("ActiveMovieGraph"), std::string::npos);
    EXPECT_NE(text.str().find("\"Null RendererV\""), std::string::npos);
    auto persist = QueryAs<IPersistStream>(p.graph());
    // S_FALSE means no unsaved changes: the save also cleared the graph's dirty state.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    std::string missing = testmedia::WorkFolder() + "/no-such-folder/probe.grf";
    EXPECT_EQ(SaveGraphFile(p.graph(), testmedia::Wide(missing).c_str()), STG_E_PATHNOTFOUND);
    EXPECT_FALSE(std::ifstream(missing).good());
}
