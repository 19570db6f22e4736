// What the media sources rely on in a running graph: preroll, seeking with
// negative times before the target, prompt stops, the audio grabber's one
// type, automatic rendering into free inputs, enumeration order, missing classes.

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <gtest/gtest.h>

using namespace harness;
using Clock = std::chrono::steady_clock;

namespace {

// A key frame every 12 pictures at 25 per second falls at 0, 0.48 and 0.96 s. The seek test picks
// its target between two of these, so changing -g here moves its numbers too.
std::string Mp4() { return testmedia::Make("avc.mp4", "160x120", "-c:v libx264 -g 12 -c:a aac"); }

// Reader, MPEG-4 splitter, H.264 decoder and both tails, as the MP4 builder makes them.
struct Mp4Graph {
    Counter video, audio;   // outlive the graph, whose threads call into them
    // Members are destroyed in reverse order: the splitter reference goes first, then the graph,
    // and the counters last. Moving the counters below this line would let a streaming thread call
    // into destroyed ones.
    Graph g;
    ComPtr<IBaseFilter> splitter;
    // With tails false both splitter outputs stay unconnected, for tests that let the graph render
    // them itself. Fatal assertions cannot be used in a constructor, so a failed step is recorded
    // and building goes on.
    explicit Mp4Graph(bool tails = true) {
        auto reader = g.Add(CLSID_AsyncReader, L"MPG File Source");
        EXPECT_EQ(g.Load(reader.Get(), Mp4()), S_OK);
        splitter = g.Add(CLSID_QMpeg4Splitter, L"QOR MPEG4 Splitter PRO");
        EXPECT_EQ(g.Direct(Out(reader.Get()).Get(), In(splitter.Get()).Get()), S_OK);
        if (!tails) return;
        auto decoder = g.Add(CLSID_QH264Decoder, L"H264 Decoder");
        EXPECT_EQ(g.Direct(Out(splitter.Get(), 0).Get(), In(decoder.Get()).Get()), S_OK);
        EXPECT_EQ(g.VideoTail(Out(decoder.Get()).Get(), video), S_OK);
        EXPECT_EQ(g.AudioTail(Out(splitter.Get(), 1).Get(), audio), S_OK);
    }
    // Pausing finishes asynchronously. GetState blocks for at most ms and gives S_OK only once the
    // renderers have their preroll samples; on time-out it gives another success code, so callers
    // compare with S_OK exactly.
    HRESULT WaitPaused(LONG ms = 3000) {
        OAFilterState s;
        return g.control->GetState(ms, &s);
    }
};

// Lists the filter names in enumeration order, which the order test relies on. Next hands over a
// reference with each filter, released at the end of each round.
std::vector<std::wstring> Names(IGraphBuilder* graph) {
    std::vector<std::wstring> names;
    ComPtr<IEnumFilters> e;
    graph->EnumFilters(e.Out());
    IBaseFilter* f = nullptr;
    ULONG got = 0;
    while (e->Next(1, &f, &got) == S_OK) {
        FILTER_INFO info;
        f->QueryFilterInfo(&info);
        // QueryFilterInfo adds a reference to the graph it reports. Left unreleased, it would keep
        // the graph alive after its owner let go.
        if (info.pGraph) info.pGraph->Release();
        names.push_back(info.achName);
        f->Release();
    }
    return names;
}

} // namespace

TEST(GraphBehaviour, PauseHoldsOneSamplePerBranchUntilRun) {
    Mp4Graph m;
    m.g.control->Pause();
    ASSERT_EQ(m.WaitPaused(), S_OK);
    // Leaves time for a second sample to slip through, which would show that the renderers do not
    // block while paused.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(m.video.samples.load(), 1);
    EXPECT_EQ(m.audio.samples.load(), 1);
    LONG code;
    // A zero time-out only polls: E_ABORT means no completion has been signalled, as a paused
    // graph has not played to its end.
    EXPECT_EQ(m.g.events->WaitForCompletion(0, &code), E_ABORT);
    ASSERT_TRUE(m.g.RunToEnd());
    // One second at 25 pictures. The prerolled picture is part of the total: 1 before the run and
    // 24 after it, not delivered a second time.
    EXPECT_EQ(m.video.samples.load(), 25);
    EXPECT_EQ(m.video.ends.load(), 1);
    EXPECT_EQ(m.audio.ends.load(), 1);
}

TEST(GraphBehaviour, SeekWhilePausedPrerollsThePictureAtTheTarget) {
    Mp4Graph m;
    m.g.control->Pause();
    ASSERT_EQ(m.WaitPaused(), S_OK);
    // Both counts are taken after the first preroll has settled, so what follows can be put down
    // to the seek alone.
    size_t before = m.video.starts.size();
    int droppedBefore = m.video.dropped;
    LONGLONG target = 5200000;  // 0.52 s, between key frames at 0.48 and 0.96
    ASSERT_EQ(m.g.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
              S_OK);
    // The seek flushes the held preroll and the graph has to preroll again; without this second
    // wait the checks could see the state before the seek.
    ASSERT_EQ(m.WaitPaused(), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard<std::mutex> guard(m.video.lock);
        ASSERT_EQ(m.video.starts.size(), before + 1);
        // Sample times restart at the seek target while media times stay absolute in the file, so
        // the same picture reads 0 here and 5200000 below, in units of 100 ns.
        EXPECT_NEAR(double(m.video.starts.back()), 0.0, 1.0);
        EXPECT_NEAR(double(m.video.mediaStarts.back()), double(target), 1.0);
    }
    // The key frame at 0.48 s was decoded on the way to the target but, wholly
    // before it, dropped by the decoder unconverted: nothing before the target came through.
    EXPECT_EQ(m.video.dropped.load(), droppedBefore);
    ASSERT_TRUE(m.g.RunToEnd());
    // Pictures are 0.04 s apart, so 0.52 s is picture 13. Pictures 13 to 24 remain, which makes 12
    // with the prerolled one counted.
    EXPECT_EQ(int(m.video.starts.size() - before), 12);
    LONGLONG current = 0;
    m.g.seeking->GetCurrentPosition(&current);
    // The position is reported on the file's time line, not from the restarted sample times, so
    // after playing on it lies beyond the target.
    EXPECT_GT(current, target);
}

TEST(GraphBehaviour, StopAndReleaseEndStreamingPromptly) {
    const int holds[] = {0, 60};  // blocked in the held preroll, or in a slow callback
    for (int hold : holds) {
        SCOPED_TRACE(hold);
        // Held by pointer so that the graph's destruction can be timed by itself further down.
        auto m = std::make_unique<Mp4Graph>();
        m->video.holdMs = hold;
        m->audio.holdMs = hold;
        // With no hold the graph is paused and its threads wait in the renderers; with 60 ms it
        // runs and Stop is likely to arrive while a callback sleeps. Stop has to get out of both.
        if (hold) m->g.control->Run();
        else m->g.control->Pause();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        auto start = Clock::now();
        EXPECT_EQ(m->g.control->Stop(), S_OK);
        OAFilterState s;
        // Stop should have finished the change itself, so a short wait is enough to see the
        // stopped state.
        EXPECT_EQ(m->g.control->GetState(50, &s), S_OK);
        EXPECT_EQ(s, State_Stopped);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
        // Running again after a stop continues, and releasing a running graph stops it.
        m->g.control->Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        start = Clock::now();
        // Destroys the graph while it is running. Its streaming threads have to end within this
        // call, because the counters they write to are destroyed right after it.
        m.reset();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    }
}

TEST(GraphBehaviour, AudioGrabberTakesOnlyItsTypeButConnectInsertsAConverter) {
    Counter audio;
    Graph g;
    auto reader = g.Add(CLSID_AsyncReader, L"Wave Source");
    ASSERT_EQ(g.Load(reader.Get(), testmedia::Audio("tone.wav", "-c:a pcm_s16le")), S_OK);
    auto parser = g.Add(CLSID_WAVEParser, L"Wave Parser");
    ASSERT_EQ(g.Direct(Out(reader.Get()).Get(), In(parser.Get()).Get()), S_OK);
    auto grabber = g.Add(CLSID_QGrabber, L"Audio Sample Grabber");
    auto renderer = g.Add(CLSID_NullRenderer, L"Null Audio Renderer");
    auto iface = QueryAs<IQGrabber>(grabber.Get());
    iface->SetCallback(CountingCallback, &audio);
    // The type must be set before the grabber's input is connected, since it decides which
    // connections the grabber accepts.
    AM_MEDIA_TYPE wanted = StereoPcm48k();
    iface->SetMediaType(&wanted);

    // A direct connection may not add filters. The parser offers the file's own 44100 Hz and the
    // grabber accepts only 48000 Hz, so the two have no type in common.
    EXPECT_TRUE(FAILED(g.Direct(Out(parser.Get()).Get(), In(grabber.Get()).Get())));  // 44100 Hz
    ASSERT_EQ(g.Smart(Out(parser.Get()).Get(), In(grabber.Get()).Get()), S_OK);
    ComPtr<IBaseFilter> inserted;
    // Nothing in this test adds a filter of this name, so finding it proves that Connect put one
    // in between.
    EXPECT_EQ(g.builder->FindFilterByName(L"Audio Resampler", inserted.Out()), S_OK);
    AM_MEDIA_TYPE connected{};
    ASSERT_EQ(iface->GetConnectedMediaType(&connected), S_OK);
    EXPECT_EQ(dshow::WaveFormat(connected)->nSamplesPerSec, 48000u);
    // GetConnectedMediaType fills in a copy with its own format block, which the caller has to
    // free.
    dshow::ClearMediaType(connected);
    ASSERT_EQ(g.Smart(Out(grabber.Get()).Get(), In(renderer.Get()).Get()), S_OK);
    ASSERT_TRUE(g.RunToEnd());
    // One second of 48000 frames at 4 bytes is 192000 bytes. The 4000 bytes of tolerance are 1000
    // frames, about 21 ms, for what the conversion gains or loses at the edges.
    EXPECT_NEAR(double(audio.bytes.load()), 192000.0, 4000.0);
}

TEST(GraphBehaviour, RenderUsesFreeInputsInTheGraphBeforeAddingRenderers) {
    Mp4Graph m(false);
    auto nullAudio = m.g.Add(CLSID_NullRenderer, L"Null RendererA");
    // The null renderer takes the compressed audio as it is, so the splitter's output must end up
    // connected straight to it with no decoder between.
    ASSERT_EQ(m.g.builder->Render(Out(m.splitter.Get(), 1).Get()), S_OK);
    ComPtr<IPin> peer;
    ASSERT_EQ(Out(m.splitter.Get(), 1)->ConnectedTo(peer.Out()), S_OK);
    PIN_INFO info;
    peer->QueryPinInfo(&info);
    EXPECT_EQ(info.pFilter, nullAudio.Get());
    // QueryPinInfo adds a reference to the filter it reports, so it has to be released here.
    info.pFilter->Release();

    // No free input takes compressed video: a decoder and a default renderer come in.
    ASSERT_EQ(m.g.builder->Render(Out(m.splitter.Get(), 0).Get()), S_OK);
    ComPtr<IBaseFilter> decoder, renderer;
    ASSERT_EQ(m.g.builder->FindFilterByName(L"Video Decoder", decoder.Out()), S_OK);
    ASSERT_EQ(m.g.builder->FindFilterByName(L"Video Renderer", renderer.Out()), S_OK);
    // Reader, splitter, null renderer, decoder and video renderer. A sixth filter would mean that
    // rendering left a failed attempt behind or added a needless converter.
    EXPECT_EQ(Names(m.g.builder.Get()).size(), 5u);
    ComPtr<IPin> feeding;
    ASSERT_EQ(In(renderer.Get())->ConnectedTo(feeding.Out()), S_OK);
    EXPECT_EQ(feeding.Get(), Out(decoder.Get()).Get());
    ASSERT_TRUE(m.g.RunToEnd());
}

TEST(GraphBehaviour, RenderFileBuildsAPlaybackGraphThatRuns) {
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(testmedia::Wide(testmedia::Make("avc.mkv", "160x120", "-c:v libx264 -c:a ac3")).c_str(), nullptr),
              S_OK);
    std::vector<std::wstring> names = Names(g.builder.Get());
    // One name for each branch: finding both shows that the video and the audio stream were each
    // rendered to an end.
    EXPECT_NE(std::find(names.begin(), names.end(), L"Video Renderer"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), L"Default DirectSound Device"), names.end());
    ASSERT_TRUE(g.RunToEnd());
    g.control->Stop();
    // Win32 error 2 is "file not found". The missing file has to come back as this code rather
    // than as a general rendering failure.
    EXPECT_EQ(g.builder->RenderFile(L"/no/such/file.mkv", nullptr), HRESULT_FROM_WIN32(2));
}

TEST(GraphBehaviour, FiltersEnumerateInTheOrderAddedAndNamesStayUnique) {
    Graph g;
    auto a = g.Add(CLSID_NullRenderer, L"DV Splitter");
    ComPtr<IBaseFilter> b;
    CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(b.Out()));
    // The filter is added all the same: this is a success code saying that the name was changed.
    // The harness's Add would hide it, so the filter is created and added by hand here.
    EXPECT_EQ(g.builder->AddFilter(b.Get(), L"DV Splitter"), VFW_S_DUPLICATE_NAME);
    auto c = g.Add(CLSID_QGrabber, L"Video Frame Grabber");
    std::vector<std::wstring> names = Names(g.builder.Get());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], L"DV Splitter");
    EXPECT_EQ(names[1], L"DV Splitter 0001");
    EXPECT_EQ(names[2], L"Video Frame Grabber");
    ComPtr<IBaseFilter> found;
    ASSERT_EQ(g.builder->FindFilterByName(L"DV Splitter", found.Out()), S_OK);
    // The name as given still belongs to the filter that had it first.
    EXPECT_EQ(found.Get(), a.Get());
    EXPECT_EQ(g.builder->RemoveFilter(a.Get()), S_OK);
    // Removing the first holder frees its name, but the second filter keeps the one it was given.
    EXPECT_EQ(Names(g.builder.Get()).front(), L"DV Splitter 0001");
}

TEST(GraphBehaviour, AClassMarkedNotInstalledCannotBeCreated) {
    ComPtr<IBaseFilter> f;
    // The mark is not tied to an object of this test and has to be taken back below, or later
    // tests could not create the decoder. The checks in between are non-fatal so that this line is
    // always reached.
    CoMarkClassNotInstalled(CLSID_QH264Decoder, true);
    EXPECT_EQ(CoCreateInstance(CLSID_QH264Decoder, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(f.Out())),
              REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(f);
    CoMarkClassNotInstalled(CLSID_QH264Decoder, false);
    EXPECT_EQ(CoCreateInstance(CLSID_QH264Decoder, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(f.Out())),
              S_OK);
}

TEST(GraphBehaviour, SeekingReportsDurationAndRefusesReverse) {
    Mp4Graph m;
    LONGLONG duration = 0;
    ASSERT_EQ(m.g.seeking->GetDuration(&duration), S_OK);
    // One second in units of 100 ns, with 0.03 s of tolerance because the audio need not end
    // exactly with the last picture.
    EXPECT_NEAR(double(duration), 10000000.0, 300000.0);
    EXPECT_EQ(m.g.seeking->SetRate(-1.0), E_INVALIDARG);
    EXPECT_EQ(m.g.seeking->SetRate(1.0), S_OK);
    auto filter = QueryAs<IMediaFilter>(m.g.builder.Get());
    ASSERT_TRUE(filter);
    // A null clock is a valid setting, not an error: the graph then runs without pacing, as fast
    // as its filters allow.
    EXPECT_EQ(filter->SetSyncSource(nullptr), S_OK);
}

TEST(GraphBehaviour, ABranchThatStopsTakingSamplesDoesNotHoldTheOthersBack) {
    // Twenty seconds: far more video packets than one stream may queue ahead.
    std::string path = testmedia::Make("long.mp4", "64x48", "-c:v libx264 -c:a aac -t 20 -filter_complex "
                                       "\"testsrc=size=64x48:rate=25:duration=20[v];sine=duration=20[a]\" "
                                       "-map [v] -map [a]", false);
    Counter video, audio;
    Graph g;
    auto reader = g.Add(CLSID_AsyncReader, L"MPG File Source");
    ASSERT_EQ(g.Load(reader.Get(), path), S_OK);
    auto splitter = g.Add(CLSID_QMpeg4Splitter, L"QOR MPEG4 Splitter PRO");
    ASSERT_EQ(g.Direct(Out(reader.Get()).Get(), In(splitter.Get()).Get()), S_OK);
    auto renderer = g.Add(CLSID_NullRenderer, L"Null Renderer");
    ASSERT_EQ(g.Direct(Out(splitter.Get(), 0).Get(), In(renderer.Get()).Get()), S_OK);
    ASSERT_EQ(g.AudioTail(Out(splitter.Get(), 1).Get(), audio), S_OK);
    // The renderer is stopped only after the whole graph has paused. Stopped earlier, it would be
    // set going again by the graph's own state change.
    g.control->Pause();
    OAFilterState state;
    g.control->GetState(3000, &state);
    renderer->Stop();   // the video branch refuses every sample from now on
    g.control->Run();
    // Waits for the audio branch's own end, at most 200 times 50 ms or 10 s, so the result does
    // not depend on how the graph counts completion with one renderer stopped.
    for (int i = 0; i < 200 && audio.ends == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(audio.ends.load(), 1);
    // Twenty seconds make 3840000 bytes, within 3 percent. A splitter blocked by the dead video
    // branch would leave the audio far short of that.
    EXPECT_NEAR(double(audio.bytes.load()), 20 * 192000.0, 20 * 192000.0 * 0.03);
}

// A converter added before the file's own filters (as the waveform graph adds
// its resampler before rendering) is running before the splitter pushes into it.
TEST(GraphBehaviour, FiltersStartDownstreamFirstWhateverTheOrderTheyWereAdded) {
    std::string wav = testmedia::Audio("tone.wav", "-c:a pcm_s16le");
    // A wrong start order loses data only when the threads happen to run that way, so one good
    // round proves little.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Counter audio;
        Graph g;
        // The resampler goes in first and the parser last, the reverse of how data flows. Starting
        // filters in the order added, or in its reverse, would therefore not be right by luck for
        // every graph built here.
        auto resampler = g.Add(CLSID_QResampler, L"Qor Audio Resampler");
        auto grabber = g.Add(CLSID_QGrabber, L"Audio Sample Grabber");
        auto renderer = g.Add(CLSID_NullRenderer, L"Null Audio Renderer");
        auto reader = g.Add(CLSID_AsyncReader, L"Wave Source");
        ASSERT_EQ(g.Load(reader.Get(), wav), S_OK);
        auto parser = g.Add(CLSID_WAVEParser, L"Wave Parser");
        ASSERT_EQ(g.Direct(Out(reader.Get()).Get(), In(parser.Get()).Get()), S_OK);
        ASSERT_EQ(g.Direct(Out(parser.Get()).Get(), In(resampler.Get()).Get()), S_OK);
        QueryAs<IQGrabber>(grabber.Get())->SetCallback(CountingCallback, &audio);
        ASSERT_EQ(g.Smart(Out(resampler.Get()).Get(), In(grabber.Get()).Get()), S_OK);
        ASSERT_EQ(g.Smart(Out(grabber.Get()).Get(), In(renderer.Get()).Get()), S_OK);
        ASSERT_TRUE(g.RunToEnd(5000));
        // Two percent is 3840 bytes or 20 ms, so a buffer of any size worth noting that was
        // refused at the start shows up as a shortfall.
        EXPECT_NEAR(double(audio.bytes.load()), 192000.0, 192000.0 * 0.02);
    }
}
