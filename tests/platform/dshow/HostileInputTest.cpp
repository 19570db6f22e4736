// Damaged, truncated and made-up files: the graph fails to build with an error,
// or runs and ends early; it never crashes or hangs. Run under the ASan build too.

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <functional>
#include <gtest/gtest.h>

using namespace harness;

namespace {

// One damaged file and the filters to open it with. A splitter of GUID_NULL means that the source
// itself has the stream outputs.
struct HostileCase {
    const char* label;
    // Called only when the case's turn comes, so each file is made inside that case's trace.
    std::function<std::string()> make;
    GUID source;    // CLSID_AsyncReader (then `splitter`) or a file source
    GUID splitter;
};

std::vector<HostileCase> Cases() {
    using namespace testmedia;
    // Faststart puts the index ahead of the media data, so the cut files keep the beginning of
    // their description and get further than a file that is refused at once.
    auto mp4 = [] { return Make("faststart.mp4", "160x120", "-c:v libx264 -c:a aac -movflags +faststart"); };
    auto avi = [] { return Make("mjpg.avi", "160x120", "-c:v mjpeg -c:a pcm_s16le"); };
    auto mpg = [] { return Make("mpeg2.mpg", "160x120", "-c:v mpeg2video -c:a mp2 -f vob"); };
    auto mxf = [] { return Make("mpeg2.mxf", "720x576", "-c:v mpeg2video -b:v 5M -pix_fmt yuv420p -c:a pcm_s16le"); };
    // The makers are locals of this function but are called after it has returned, so the cases
    // capture them by copy; a capture by reference would dangle.
    return {
        {"MP4 cut in half", [=] { return Truncated(mp4(), "half.mp4", 0.5); }, CLSID_AsyncReader, CLSID_QMpeg4Splitter},
        {"MP4 cut after its header", [=] { return Truncated(mp4(), "head.mp4", 0.1); }, CLSID_AsyncReader,
         CLSID_QMpeg4Splitter},
        {"AVI cut in half", [=] { return Truncated(avi(), "half.avi", 0.5); }, CLSID_AsyncReader, CLSID_AviSplitter},
        {"program stream cut in half", [=] { return Truncated(mpg(), "half.mpg", 0.5); }, CLSID_AsyncReader,
         CLSID_QMpeg2Splitter},
        {"MXF cut in half", [=] { return Truncated(mxf(), "half.mxf", 0.5); }, CLSID_MxfSource, GUID_NULL},
        {"zero bytes", [] { return Bytes("empty.mp4", 0, 1); }, CLSID_AsyncReader, CLSID_QMpeg4Splitter},
        {"random bytes as MP4", [] { return Bytes("random.mp4", 65536, 2); }, CLSID_AsyncReader, CLSID_QMpeg4Splitter},
        {"random bytes as AVI", [] { return Bytes("random.avi", 65536, 3); }, CLSID_AsyncReader, CLSID_AviSplitter},
        {"random bytes as MPEG", [] { return Bytes("random.mpg", 65536, 4); }, CLSID_AsyncReader,
         CLSID_QMpeg2Splitter},
        {"random bytes as transport stream", [] { return Bytes("random.ts", 188 * 400, 5); }, CLSID_AsyncReader,
         CLSID_MpegDemultiplexer},
        {"random bytes as WAV", [] { return Bytes("random.wav", 4096, 6); }, CLSID_AsyncReader, CLSID_WAVEParser},
        {"random bytes as MXF", [] { return Bytes("random.mxf", 65536, 7); }, CLSID_MxfSource, GUID_NULL},
        {"random bytes as BMP", [] { return Bytes("random.bmp", 4096, 8); }, CLSID_QBmpSource, GUID_NULL},
        {"random bytes as JPG", [] { return Bytes("random.jpg", 4096, 9); }, CLSID_QJpgSource, GUID_NULL},
        {"PNG cut in half", [] { return Truncated(Still("still.png"), "half.png", 0.5); }, CLSID_QTgaSource,
         GUID_NULL},
    };
}

// Builds whatever chain the file allows: every output decoded (video) or
// resampled (audio) into a grabber. False when nothing could be built.
bool BuildAll(Graph& g, IBaseFilter* streams, Counter& video, Counter& audio) {
    bool any = false;
    // Has no fixed bound: it ends at the first index for which the filter has no output pin.
    for (int i = 0;; ++i) {
        ComPtr<IPin> out = Out(streams, i);
        if (!out) break;
        ComPtr<IEnumMediaTypes> e;
        AM_MEDIA_TYPE* mt = nullptr;
        ULONG got = 0;
        out->EnumMediaTypes(e.Out());
        // An output that offers no type is passed over, and the ones after it still get their
        // chance.
        if (!e || e->Next(1, &mt, &got) != S_OK) continue;
        // The first type offered decides the branch; everything that is not video is tried as
        // audio. It is read before the type is freed on the next line.
        bool isVideo = mt->majortype == MEDIATYPE_Video;
        dshow::DestroyMediaType(mt);
        // The operator does not short-circuit, so each output is attempted even after one has
        // worked, and a branch that fails does not take back the others.
        if (isVideo) any |= SUCCEEDED(g.VideoTail(out.Get(), video));
        else any |= SUCCEEDED(g.AudioTail(out.Get(), audio));
    }
    return any;
}

} // namespace

TEST(HostileInput, DamagedFilesFailCleanlyOrEndEarly) {
    // Each way out of a round is an accepted result: the load fails, the splitter refuses, no
    // branch can be built, or the graph runs to its end. Only a wrong state or a time-out counts
    // against it.
    for (const HostileCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        std::string path = c.make();
        // Declared before the graph so that they are still there when its threads end.
        Counter video, audio;
        Graph g;
        auto source = g.Add(c.source, L"Source");
        // A missing source class would otherwise look like a file that was refused, and the case
        // would pass without testing anything.
        ASSERT_TRUE(source);
        HRESULT hr = g.Load(source.Get(), path);
        if (FAILED(hr)) continue;   // a clear "cannot load"
        ComPtr<IBaseFilter> streams = source;
        if (c.splitter != GUID_NULL) {
            streams = g.Add(c.splitter, L"Splitter");
            hr = g.Direct(Out(source.Get()).Get(), In(streams.Get()).Get());
            if (FAILED(hr)) {
                // A splitter that refused the file must not offer outputs from a half-finished
                // parse, or a caller could go on building on them.
                EXPECT_EQ(Out(streams.Get()).Get(), nullptr);
                continue;
            }
        }
        if (!BuildAll(g, streams.Get(), video, audio)) continue;
        // However early the data gives out, each connected branch must still get its end of
        // stream. One that does not would keep the graph waiting, and this would time out after 20
        // s.
        EXPECT_TRUE(g.RunToEnd(20000));
        EXPECT_EQ(g.control->Stop(), S_OK);
    }
}

TEST(HostileInput, MissingFilesAreReportedAsNotFound) {
    const GUID sources[] = {CLSID_AsyncReader, CLSID_MxfSource, CLSID_QBmpSource};
    for (const GUID& clsid : sources) {
        Graph g;
        auto source = g.Add(clsid, L"Source");
        // Load itself has to report the missing file, with Win32 error 2, and not leave it to a
        // later connection to fail.
        EXPECT_EQ(g.Load(source.Get(), testmedia::WorkFolder() + "/missing.file"), HRESULT_FROM_WIN32(2));
    }
}
