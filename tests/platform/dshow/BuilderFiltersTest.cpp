// Every filter the media sources' graph builders create, by the class id and
// under the name they use: it creates, joins a graph, offers the interfaces the
// builders ask it for and the pins they take before anything is loaded; marked
// not installed, its creation is refused cleanly.

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <gtest/gtest.h>
#include <vector>

using namespace harness;

namespace {

// One row of the table: a class id with the name it is added under and what a fresh instance must
// offer.
struct BuilderFilter {
    GUID clsid;
    const wchar_t* name;
    int inputs, outputs;          // before any file is loaded or connected
    std::vector<GUID> interfaces;  // asked for by the builders
};

// Asks for pins by rising index until none comes back, so the first missing index is the count.
int PinCount(IBaseFilter* filter, PIN_DIRECTION dir) {
    int n = 0;
    while (Pin(filter, dir, n)) ++n;
    return n;
}

// A class id may stand in several rows under different names, as CLSID_QGrabber does for pictures
// and for sound. Splitters have an input but no outputs yet, because their outputs depend on the
// file; file sources start with no pins at all.
std::vector<BuilderFilter> Filters() {
    return {
        {CLSID_QGrabber, L"Video Frame Grabber", 1, 1, {IID_IQGrabber}},
        {CLSID_QGrabber, L"Audio Sample Grabber", 1, 1, {IID_IQGrabber}},
        {CLSID_QResampler, L"QOR Audio Resampler", 1, 1, {IID_IQResamplerFrame, IID_IQResamplerOptions}},
        {CLSID_QFieldSwap, L"DV Field Swap", 1, 1, {IID_IQFieldSwap}},
        {CLSID_NullRenderer, L"Null Renderer", 1, 0, {}},
        {CLSID_NullRenderer, L"Null Audio Renderer", 1, 0, {}},
        {CLSID_AsyncReader, L"MPG File Source", 0, 0, {IID_IFileSourceFilter}},
        {CLSID_AviSplitter, L"Avi Splitter", 1, 0, {IID_IMediaSeeking}},
        {CLSID_QAviSplitter, L"qor Avi Splitter", 1, 0, {IID_IMediaSeeking}},
        {CLSID_WAVEParser, L"Wave Parser", 1, 0, {}},
        {CLSID_QWaveParser, L"qor Wave Parser", 1, 0, {}},
        {CLSID_DVSplitter, L"DV Splitter", 1, 0, {}},
        {CLSID_QDvSplitter, L"qor DV Splitter", 1, 0, {IID_IQDvSplitterMode}},
        {CLSID_DVVideoCodec, L"DV Decoder", 1, 1, {}},
        {CLSID_QDvDecoder, L"qor DV Decoder", 1, 1, {}},
        {CLSID_QTgaSource, L"qor TGA Source", 0, 0, {IID_IFileSourceFilter, IID_IQImageInfo}},
        {CLSID_QBmpSource, L"qor BMP Source", 0, 0, {IID_IFileSourceFilter, IID_IQImageInfo}},
        {CLSID_QJpgSource, L"qor JPG Source", 0, 0, {IID_IFileSourceFilter, IID_IQImageInfo}},
        {CLSID_QMpeg2Splitter, L"QOR MPEG2 Splitter PRO", 1, 0, {IID_IQSplitterIndex, IID_IMediaSeeking}},
        {CLSID_QMpgDecoder, L"qor MPG Decoder Pro", 1, 1, {IID_IQMpegDecoderSetup}},
        {CLSID_QH264Decoder, L"QOR H264 Decoder", 1, 1, {}},
        {CLSID_QH264Decoder, L"ML H264 Decoder", 1, 1, {}},
        {CLSID_QAc3Decoder, L"QOR AC3 Decoder", 1, 1, {}},
        {CLSID_QMp3Decoder, L"QOR MP3 Decoder", 1, 1, {}},
        {CLSID_QMpeg4Splitter, L"QOR MPEG4 Splitter PRO", 1, 0, {IID_IMediaSeeking}},
        {CLSID_MlMpeg4Splitter, L"MLMpeg4Splitter", 1, 0, {IID_IMediaSeeking}},
        {CLSID_MlMp4Decoder, L"ML MP4 Decoder", 1, 1, {}},
        {CLSID_MlMjpgDecoder, L"CoMjpegDecoder", 1, 1, {}},
        {CLSID_BltSource, L"BLT Source", 0, 0, {IID_IFileSourceFilter}},
        {CLSID_BltDecoder, L"MainConcept MJ2 Decoder", 1, 1, {}},
        {CLSID_Mj2Decoder, L"MJ2 Decoder", 1, 1, {}},
        {CLSID_DpsSource, L"DPS Source", 0, 0, {IID_IFileSourceFilter, IID_IQSourceInfo}},
        {CLSID_MpegDemultiplexer, L"MainConcept MPEG Demultiplexer", 1, 0, {IID_IMediaSeeking}},
        {CLSID_TsH264Decoder, L"H264 Decoder", 1, 1, {}},
        {CLSID_MxfSource, L"MXF Source", 0, 0, {IID_IFileSourceFilter, IID_IQMxfSource, IID_IMediaSeeking}},
    };
}

}  // namespace

// The filters gather in one graph, so a class must also join beside those added before it,
// including another instance of its own class.
TEST(BuilderFilters, EachClassIdCreatesWithItsInterfacesAndPins) {
    Graph g;
    for (const BuilderFilter& f : Filters()) {
        // Narrows the name one character at a time for the trace message, which is enough because
        // the names in the table are ASCII.
        std::string name(f.name, f.name + wcslen(f.name));
        SCOPED_TRACE(name);
        auto filter = g.Add(f.clsid, f.name);
        // A class that cannot be created ends the whole test here, since the checks below need the
        // filter; the later rows are then not reached.
        ASSERT_TRUE(filter);
        CLSID clsid{};
        EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
        // Compared as text so that a mismatch prints two readable GUIDs.
        EXPECT_EQ(GuidToString(clsid), GuidToString(f.clsid));
        EXPECT_EQ(PinCount(filter.Get(), PINDIR_INPUT), f.inputs);
        EXPECT_EQ(PinCount(filter.Get(), PINDIR_OUTPUT), f.outputs);
        for (const GUID& iid : f.interfaces) {
            // Any COM interface can be held as IUnknown, and only the result code matters here.
            // The pointer is declared inside the loop, so each interface is let go before the next
            // one is asked for.
            ComPtr<IUnknown> itf;
            EXPECT_EQ(filter->QueryInterface(iid, reinterpret_cast<void**>(itf.Out())), S_OK) << GuidToString(iid);
        }
    }
    // The graph keeps the names the builders later search for.
    ComPtr<IBaseFilter> found;
    EXPECT_EQ(g.builder->FindFilterByName(L"QOR MPEG2 Splitter PRO", found.Out()), S_OK);
}

TEST(BuilderFilters, AClassMarkedNotInstalledIsRefusedCleanly) {
    for (const BuilderFilter& f : Filters()) {
        // The mark goes by class id, not by name. It is taken back at the end of each pass, so a
        // later row with the same class id starts unmarked, and so do the tests that run
        // afterwards.
        CoMarkClassNotInstalled(f.clsid, true);
        ComPtr<IBaseFilter> filter;
        // Created directly rather than through the graph, so that the exact error code can be
        // compared.
        EXPECT_EQ(CoCreateInstance(f.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(filter.Out())),
                  REGDB_E_CLASSNOTREG);
        // The refusal must also leave the pointer empty, so a builder that tests only the pointer
        // sees the failure too.
        EXPECT_FALSE(filter);
        CoMarkClassNotInstalled(f.clsid, false);
    }
}

// The vendors' own containers exist only where their makers' filters do: the
// sources load what libavformat reads and refuse anything else with an error.
TEST(BuilderFilters, VendorSourcesRefuseWhatTheyCannotRead) {
    std::string dps = testmedia::Bytes("clip.dps", 65536, 11);
    std::string blt = testmedia::Bytes("clip.blt", 65536, 12);
    // Pairs each source with the file made for it, so that both go through the same checks.
    for (const auto& [clsid, path] : {std::pair{CLSID_DpsSource, dps}, std::pair{CLSID_BltSource, blt}}) {
        // A fresh graph per source keeps what one refused load leaves behind away from the next.
        Graph g;
        auto source = g.Add(clsid, L"Vendor Source");
        // The class itself must exist: the refusal under test comes from loading the file, not
        // from creating the filter.
        ASSERT_TRUE(source);
        EXPECT_EQ(g.Load(source.Get(), path), VFW_E_UNSUPPORTED_STREAM) << path;
        // A refused file must not leave an output pin that a builder could go on to connect.
        EXPECT_FALSE(Out(source.Get()));
    }
}
