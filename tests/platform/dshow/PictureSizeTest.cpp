// Pictures of sizes whose rows are not a multiple of the scaler's blocks: the
// decoder's bottom-up RGB32 picture, or its unconverted picture converted once
// by its consumer, matches the ffmpeg program's own conversion in every
// column and row; a picture converted from YUV is marked opaque.

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"
#include "platform/imageconverter/ImageConverter.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace harness;

namespace {

// Filled by the streaming thread with either a copied RGB32 picture or a kept sample, never both,
// and read by the test once the graph is gone.
struct FirstPicture {
    std::mutex lock;
    std::vector<uint8_t> bytes;
    IMediaSample* unconverted = nullptr;   // kept, its planes converted once the graph is gone
    bool opaque = false;
    ~FirstPicture() {
        if (unconverted) unconverted->Release();
    }
    // The picture bottom-up BGRA: the RGB32 one as it came, an unconverted one converted as the mixer does.
    void Convert(int& width) {
        // On failure the width stays as it was and the bytes stay empty, so the caller's size
        // checks catch it.
        PlanarPicture planes;
        ComPtr<IQPictureSample> picture = QueryAs<IQPictureSample>(unconverted);
        if (!picture || picture->GetPlanes(&planes) != S_OK) return;
        width = planes.width;
        bytes.resize(size_t(planes.width) * planes.height * 4);
        CImageConverter converter;
        tagPicProps props{PICFMT_ARGB32, planes.width, planes.height, 0};
        // A failed conversion empties the buffer, so that a half-written picture is not compared.
        if (converter.Img_ConvertPlanes(&planes, bytes.data(), &props, nullptr) != 0) bytes.clear();
    }
};

int KeepFirst(IMediaSample* sample, int, void* context) {
    auto* keep = static_cast<FirstPicture*>(context);
    BYTE* data = nullptr;
    // A null sample is the end of the stream and has nothing to keep.
    if (!sample || FAILED(sample->GetPointer(&data))) return 0;
    std::lock_guard<std::mutex> guard(keep->lock);
    // Later pictures are ignored, whichever form the first one was kept in.
    if (!keep->bytes.empty() || keep->unconverted) return 0;
    PlanarPicture planes;
    ComPtr<IQPictureSample> picture = QueryAs<IQPictureSample>(sample);
    keep->opaque = picture && picture->IsOpaque() == S_OK;
    if (picture && picture->GetPlanes(&planes) == S_OK) {
        // The extra reference keeps the sample and its planes past this callback and past the
        // graph; the destructor gives it back.
        sample->AddRef();
        keep->unconverted = sample;
    } else {
        // Copied, because the sample's buffer goes back for reuse after the callback.
        keep->bytes.assign(data, data + sample->GetActualDataLength());
    }
    return 0;
}

// The first picture as the ffmpeg program converts it, top-down BGRA.
std::vector<uint8_t> Reference(const std::string& path) {
    std::string raw = path + ".bgra";
    // Bilinear scaling is named so that the chroma is enlarged in a known way. The empty standard
    // input keeps ffmpeg from reading the test's own.
    std::string command = "ffmpeg -y -v error -i '" + path + "' -frames:v 1 -sws_flags bilinear -pix_fmt bgra -f rawvideo '" +
                          raw + "' < /dev/null";
    // An empty result fails the caller's size check, so a missing or failing ffmpeg is reported
    // and not skipped.
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(raw, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct SizeCase {
    int w, h;
    const char* codec;   // ffmpeg output options
    const char* file;
    GUID splitter, decoder;
};

}  // namespace

TEST(PictureSize, OddWidthsAndHeightsDecodeIntoEveryColumn) {
    const SizeCase cases[] = {
        {854, 480, "-c:v libx264 -pix_fmt yuv420p", "w854.mp4", CLSID_QMpeg4Splitter, CLSID_QH264Decoder},
        {1366, 768, "-c:v libx264 -pix_fmt yuv420p", "w1366.mp4", CLSID_QMpeg4Splitter, CLSID_QH264Decoder},
        {1278, 720, "-c:v libx264 -pix_fmt yuv420p", "w1278.mp4", CLSID_QMpeg4Splitter, CLSID_QH264Decoder},
        {1278, 719, "-c:v mjpeg -pix_fmt yuvj422p", "w1278h719.avi", CLSID_AviSplitter, CLSID_MlMjpgDecoder},
        {18, 10, "-c:v libx264 -pix_fmt yuv420p", "w18.mp4", CLSID_QMpeg4Splitter, CLSID_QH264Decoder},
        {1920, 1080, "-c:v libx264 -pix_fmt yuv420p", "w1920.mp4", CLSID_QMpeg4Splitter, CLSID_QH264Decoder},
    };
    // Each size runs twice, once with the decoder converting to RGB32 and once with the planes
    // converted afterwards. Both are held to the same reference.
    for (const SizeCase& c : cases)
    for (bool unconverted : {false, true}) {
        std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(size + (unconverted ? " unconverted" : " RGB32"));
        // 0.12 s at 25 pictures a second is three pictures, of which only the first is compared.
        std::string path = testmedia::Ffmpeg(c.file, "-f lavfi -i testsrc=size=" + size + ":rate=25:duration=0.12 " +
                                                         c.codec);
        ASSERT_TRUE(testmedia::Exists(path));
        std::vector<uint8_t> reference = Reference(path);
        size_t stride = size_t(c.w) * 4;
        // The reference rows are packed without padding: 18 by 10 has to give 72 times 10, or 720
        // bytes. The row arithmetic below depends on it.
        ASSERT_EQ(reference.size(), stride * c.h);
        FirstPicture first;
        {
            // The inner scope destroys the graph before the picture is used, which checks that a
            // kept sample outlives the filters that made it.
            Graph g;
            auto reader = g.Add(CLSID_AsyncReader, L"File Source");
            ASSERT_EQ(g.Load(reader.Get(), path), S_OK);
            auto splitter = g.Add(c.splitter, L"Splitter");
            ASSERT_EQ(g.Direct(Out(reader.Get()).Get(), In(splitter.Get()).Get()), S_OK);
            auto decoder = g.Add(c.decoder, L"Video Decoder");
            ASSERT_EQ(g.Direct(Out(splitter.Get()).Get(), In(decoder.Get()).Get()), S_OK);
            // Asked for before the decoder's output is connected.
            if (unconverted) QueryAs<IQDecoderOutput>(decoder.Get())->SetPlanarOutput(TRUE);
            auto grabber = g.Add(CLSID_QGrabber, L"Video Frame Grabber");
            auto renderer = g.Add(CLSID_NullRenderer, L"Null Renderer");
            QueryAs<IQGrabber>(grabber.Get())->SetCallback(KeepFirst, &first);
            ASSERT_EQ(g.Smart(Out(decoder.Get()).Get(), In(grabber.Get()).Get()), S_OK);
            ASSERT_EQ(g.Smart(Out(grabber.Get()).Get(), In(renderer.Get()).Get()), S_OK);
            // Pausing is enough: the preroll brings one picture through the grabber, and GetState
            // returns S_OK once it has reached the renderer.
            g.control->Pause();
            OAFilterState state;
            ASSERT_EQ(g.control->GetState(5000, &state), S_OK);
            g.control->Stop();
        }
        // Makes sure that the intended route was taken, since a decoder that ignored the planar
        // request would still give a matching picture.
        EXPECT_EQ(first.unconverted != nullptr, unconverted);
        int width = 0;
        if (unconverted) {
            first.Convert(width);
            EXPECT_EQ(width, c.w);
        } else {
            EXPECT_TRUE(first.opaque) << "converted from YUV, yet not marked opaque";
        }
        ASSERT_EQ(first.bytes.size(), stride * c.h);
        // Bottom-up: memory row r is the picture's row h-1-r.
        int worstColumn = -1, worstRow = -1, worst = 0;
        for (int r = 0; r < c.h; ++r) {
            const uint8_t* ours = first.bytes.data() + stride * r;
            // For a height of 10, memory row 0 is compared with row 9 of the reference and memory
            // row 9 with row 0.
            const uint8_t* theirs = reference.data() + stride * (c.h - 1 - r);
            for (size_t i = 0; i < stride; ++i) {
                int d = std::abs(int(ours[i]) - int(theirs[i]));
                // Byte 3 of each pixel is alpha and is left out. Only a larger difference replaces
                // the last one, so the position reported is the first with the worst error.
                if ((i & 3) != 3 && d > worst) {
                    worst = d;
                    worstColumn = int(i / 4);
                    worstRow = r;
                }
            }
        }
        // Two steps per channel are allowed for rounding. A column left out or shifted at the end
        // of a row would differ by far more.
        EXPECT_LE(worst, 2) << "column " << worstColumn << " of memory row " << worstRow;
    }
}
