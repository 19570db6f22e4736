// The private interfaces the media sources call on the installed filters.

#include "platform/dshow/FieldSwapFilter.h"
#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <gtest/gtest.h>

#include <vector>

using namespace harness;

TEST(PrivateInterfaces, FieldSwapExchangesEachPairOfRows) {
    // Each row is filled with its own number, so after the swap the first byte tells where the row
    // came from.
    uint8_t rows[5][8];
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) rows[y][x] = uint8_t(y);
    dshow::SwapFields(&rows[0][0], 8, 5);
    const uint8_t expected[5] = {1, 0, 3, 2, 4};   // an odd last row stays
    for (int y = 0; y < 5; ++y) EXPECT_EQ(rows[y][0], expected[y]) << y;

    Graph g;
    // The pointer Add returns is a temporary, released at the end of this statement; the graph and
    // the new interface pointer keep the filter alive.
    auto swap = QueryAs<IQFieldSwap>(g.Add(CLSID_QFieldSwap, L"DV Field Swap").Get());
    ASSERT_TRUE(swap);
    // Starts at a value that was never set, so GetSwap has to write it to pass.
    int value = -1;
    EXPECT_EQ(swap->SetSwap(1), S_OK);
    EXPECT_EQ(swap->GetSwap(&value), S_OK);
    EXPECT_EQ(value, 1);
}

TEST(PrivateInterfaces, EachFilterAnswersOnlyItsOwnInterfaces) {
    struct Case { GUID clsid; GUID iid; bool offered; };
    const Case cases[] = {
        {CLSID_QResampler, IID_IQResamplerFrame, true},
        {CLSID_QResampler, IID_IQResamplerOptions, true},
        {CLSID_QAc3Decoder, IID_IQResamplerFrame, false},
        {CLSID_QGrabber, IID_IQGrabber, true},
        {CLSID_QMpgDecoder, IID_IQMpegDecoderSetup, true},
        {CLSID_QMpeg2Splitter, IID_IQSplitterIndex, true},
        {CLSID_QMpeg2Splitter, IID_IFileSourceFilter, false},
        {CLSID_MxfSource, IID_IQMxfSource, true},
        {CLSID_MxfSource, IID_IFileSourceFilter, true},
        {CLSID_QBmpSource, IID_IQImageInfo, true},
        {CLSID_NullRenderer, IID_IQGrabber, false},
        {CLSID_AsyncReader, IID_IQSourceInfo, true},
    };
    for (const Case& c : cases) {
        // Created through IUnknown, which any COM object has, so that a refusal comes from the
        // query below and not from creating the object.
        ComPtr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(object.Out())),
                  S_OK);
        void* p = nullptr;
        HRESULT hr = object->QueryInterface(c.iid, &p);
        EXPECT_EQ(SUCCEEDED(hr), c.offered) << GuidToString(c.clsid) << " " << GuidToString(c.iid);
        // A successful query hands over a reference that has to be released, including one that
        // was not expected.
        if (p) static_cast<IUnknown*>(p)->Release();
    }
}

TEST(PrivateInterfaces, SplitterIndexFilesAreWrittenAndRecognised) {
    Graph g;
    auto reader = g.Add(CLSID_AsyncReader, L"MPG File Source");
    ASSERT_EQ(g.Load(reader.Get(), testmedia::Make("mpeg2.mpg", "160x120", "-c:v mpeg2video -c:a mp2 -f vob")), S_OK);
    auto splitter = g.Add(CLSID_QMpeg2Splitter, L"QOR MPEG2 Splitter PRO");
    ASSERT_EQ(g.Direct(Out(reader.Get()).Get(), In(splitter.Get()).Get()), S_OK);
    auto index = QueryAs<IQSplitterIndex>(splitter.Get());
    std::wstring path = testmedia::Wide(testmedia::WorkFolder() + "/mpeg2_mpg.indexing");
    // An index left by an earlier run would make the first LoadIndex succeed.
    std::remove(testmedia::WorkFolder().append("/mpeg2_mpg.indexing").c_str());
    // S_FALSE is a success code meaning that there is no index to use, so SUCCEEDED would not tell
    // it from a loaded one.
    EXPECT_EQ(index->LoadIndex(path.c_str()), S_FALSE);
    int run = 0, progress = 0;
    // The caller's run flag is 0, so indexing gives up with E_ABORT. The same call with the flag
    // at 1 completes.
    EXPECT_EQ(index->CreateIndex(path.c_str(), &run, &progress, 0), E_ABORT);
    run = 1;
    EXPECT_EQ(index->CreateIndex(path.c_str(), &run, &progress, 0), S_OK);
    EXPECT_EQ(progress, 100);
    // The same path that gave S_FALSE above is now accepted, so what was written can be read back.
    EXPECT_EQ(index->LoadIndex(path.c_str()), S_OK);
}

TEST(PrivateInterfaces, MxfSourceCountsItsAudioChannels) {
    Graph g;
    auto source = g.Add(CLSID_MxfSource, L"MXF Source");
    ASSERT_EQ(g.Load(source.Get(), testmedia::Make("mpeg2.mxf", "720x576",
                                                   "-c:v mpeg2video -b:v 5M -pix_fmt yuv420p -c:a pcm_s16le")),
              S_OK);
    auto mxf = QueryAs<IQMxfSource>(source.Get());
    int count = 0;
    ASSERT_EQ(mxf->GetChannelCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    BYTE zero = 0;
    EXPECT_EQ(mxf->EnableChannelMap(1), S_OK);
    // Channels are numbered from 1, and all eight can be mapped although this file has only two.
    for (int channel = 1; channel <= 8; ++channel) EXPECT_EQ(mxf->SetChannelMap(channel, &zero), S_OK);
    EXPECT_EQ(mxf->SetChannelMap(9, &zero), E_INVALIDARG);
    // Filled with nines so that zeros in the result must have been written by the call.
    BYTE tc[4] = {9, 9, 9, 9};
    EXPECT_EQ(mxf->GetStartTimecode(&tc[0], &tc[1], &tc[2], &tc[3]), S_OK);
    EXPECT_EQ(tc[0] + tc[1] + tc[2] + tc[3], 0);   // ffmpeg writes a zero start timecode
}

TEST(PrivateInterfaces, DecoderThreadLimitIsClamped) {
    // The limit is shared by all decoders, so it is put back at the end. The checks are non-fatal
    // so that this is reached.
    int before = dshow::DecoderThreadLimit();
    dshow::SetDecoderThreadLimit(-3);
    EXPECT_EQ(dshow::DecoderThreadLimit(), 0);
    dshow::SetDecoderThreadLimit(500);
    EXPECT_EQ(dshow::DecoderThreadLimit(), 64);
    dshow::SetDecoderThreadLimit(2);
    EXPECT_EQ(dshow::DecoderThreadLimit(), 2);
    EXPECT_EQ(dshow::NextDecoderThreads(), 2) << "a set limit holds however many decoders run";
    dshow::SetDecoderThreadLimit(before);
}

// Decoders side by side share the cores: up to four threads each while each can
// have two, then two threads each, one from twice as many decoders as cores.
TEST(PrivateInterfaces, DecoderThreadsFollowTheDecodersAndCores) {
    struct Case { int decoders, cores, threads; };
    // With 15 cores, 4 decoders get 15 / 4 = 3 threads each, while a single one is capped at 4.
    // Five on 8 cores would come to 1 but are raised to 2; 16 on 8 reach twice the cores and drop
    // to 1. A core count of 0 still gives 2.
    for (const Case& c : std::vector<Case>{{1, 8, 4}, {1, 15, 4}, {3, 8, 2}, {4, 15, 3}, {4, 8, 2}, {5, 8, 2}, {9, 8, 2}, {15, 8, 2}, {16, 8, 1},
                                           {40, 8, 1}, {3, 1, 1}, {1, 0, 2}})
        EXPECT_EQ(dshow::DecoderThreadsFor(c.decoders, c.cores), c.threads) << c.decoders << " on " << c.cores;
    const int before = dshow::DecoderThreadLimit();
    // Zero means no fixed limit, so the count follows the decoders and cores; a limit left set
    // would hide the plan.
    dshow::SetDecoderThreadLimit(0);
    // A thousand is at least twice the cores of any machine with up to 500, so the answer is 1
    // before a single decoder has been created.
    dshow::SetPlannedDecoders(1000);
    EXPECT_EQ(dshow::NextDecoderThreads(), 1) << "the first of many planned decoders is capped";
    dshow::SetPlannedDecoders(0);
    dshow::SetDecoderThreadLimit(before);
}

TEST(PrivateInterfaces, ReaderAndSplitterReportTheContainersTitleAndTimecode) {
    std::string path = testmedia::Make("titled.mov", "160x120",
                                       "-c:v mjpeg -an -metadata title=Interview -timecode 01:02:03:04", false);
    Graph g;
    auto reader = g.Add(CLSID_AsyncReader, L"MPG File Source");
    ASSERT_EQ(g.Load(reader.Get(), path), S_OK);
    auto info = QueryAs<IQSourceInfo>(reader.Get());
    // Holds a letter beforehand, so the empty title has to be written and not just left alone.
    char text[100] = "x";
    EXPECT_EQ(info->GetSourceText(text, sizeof text), S_OK);
    EXPECT_STREQ(text, "");   // no splitter yet
    auto splitter = g.Add(CLSID_MlMpeg4Splitter, L"MLMpeg4Splitter");
    ASSERT_EQ(g.Direct(Out(reader.Get()).Get(), In(splitter.Get()).Get()), S_OK);
    // The same interface pointer of the reader now answers with the title: connecting the splitter
    // is what makes it known.
    EXPECT_EQ(info->GetSourceText(text, sizeof text), S_OK);
    EXPECT_STREQ(text, "Interview");
    char small[4];
    // A short buffer is not an error: four bytes take three letters and the terminator.
    EXPECT_EQ(QueryAs<IQSourceInfo>(splitter.Get())->GetSourceText(small, sizeof small), S_OK);
    EXPECT_STREQ(small, "Int");
    BYTE tc[4] = {};
    EXPECT_EQ(info->GetStartTimecode(&tc[0], &tc[1], &tc[2], &tc[3]), S_OK);
    // The timecode 01:02:03:04 comes back as plain numbers, hours first and frames last.
    EXPECT_EQ(tc[0], 1);
    EXPECT_EQ(tc[1], 2);
    EXPECT_EQ(tc[2], 3);
    EXPECT_EQ(tc[3], 4);
}
