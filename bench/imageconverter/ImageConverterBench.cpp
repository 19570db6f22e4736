// Megapixels per second of the picture operations the playback side runs
// every frame, beside a plain copy of the same picture as the memory yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/imageconverter/ImageConverter.h"

namespace {

// Times image conversion, mixing, scaling, blur, keying and perspective calls against memcpy. Each
// benchmark takes an index into kSizes as its first argument and fills a Pictures set before the
// timed loop, so allocation and pattern making stay out of the figures. The loop then repeats its
// work on the same buffers, and Report turns the picture size into a rate. The converter
// benchmarks share two long-lived converters from Converter. The second argument is a thread
// count, except in BM_Resize, where it is the quality.
struct Size {
    int width, height;
};
// Benchmarks are registered with indexes 0 to 2 into this table, so a size added here also needs
// the registration ranges widened.
const Size kSizes[] = {{720, 576}, {1920, 1080}, {3840, 2160}};

// Pictures with real content, so no operation finds a shortcut.
struct Pictures {
    // Declared ahead of the vectors because members are initialised in declaration order and the
    // buffer sizes are computed from w and h.
    int w, h;
    std::vector<uint32_t> a, b, out;
    // Two bytes per pixel fills a YUY2 picture exactly; I420 needs one and a half, so it reads
    // only the first three quarters.
    std::vector<uint8_t> yuv;
    tagPicProps props;
    explicit Pictures(const Size& s)
        : w(s.width), h(s.height), a(size_t(w) * h), b(size_t(w) * h), out(size_t(w) * h), yuv(size_t(w) * h * 2) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // As 7 is odd, any 256 neighbouring pixels of a row take each alpha value once, so
                // blending meets clear, partial and opaque pixels. At x = 10, y = 5 alpha is 85.
                uint32_t alpha = uint32_t((x * 7 + y * 3) & 0xFF);
                a[size_t(y) * w + x] = alpha << 24 | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x40;
                b[size_t(y) * w + x] = 0xFF000000u | uint32_t((x + y) & 0xFF) << 8 | (uint32_t(x ^ y) & 0xFFu);
            }
        for (size_t i = 0; i < yuv.size(); ++i) yuv[i] = uint8_t(i * 13);
        props = tagPicProps{PICFMT_ARGB32, w, h, 0};
    }
};

void Report(benchmark::State& state, const Pictures& p) {
    // The library multiplies an iteration-invariant rate by the iteration count and divides by the
    // time. A 1920 x 1080 picture counts 2.0736, so 2 ms per iteration reports about 1037 MPix/s.
    state.counters["MPix/s"] = benchmark::Counter(double(p.w) * p.h / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::to_string(p.w) + "x" + std::to_string(p.h));
}

// Returns the four-thread converter for 4 and the single-thread one for any other value. Both are
// set up on the first call, which the benchmarks make before their timed loop. The ready flag has
// no lock, which holds as long as no benchmark is registered to run on several threads.
CImageConverter& Converter(int threads) {
    static CImageConverter one, four;
    static bool ready = false;
    if (!ready) {
        one.Img_InitConverter(-1, 1, nullptr, 1920, 1080, 0);
        four.Img_InitConverter(-1, 4, nullptr, 1920, 1080, 0);
        ready = true;
    }
    return threads == 4 ? four : one;
}

// The yardstick: one copy of one picture.
void BM_Memcpy(benchmark::State& state) {
    Pictures p(kSizes[state.range(0)]);
    for (auto _ : state) {
        std::memcpy(p.out.data(), p.a.data(), p.a.size() * 4);
        // Makes the compiler treat the written memory as observed, so it can't drop the copy whose
        // result nobody reads.
        benchmark::ClobberMemory();
    }
    Report(state, p);
}

// The mix reads two pictures and writes one; copying both sources once is its floor.
void BM_MemcpyTwo(benchmark::State& state) {
    Pictures p(kSizes[state.range(0)]);
    std::vector<uint32_t> out2(p.a.size());
    for (auto _ : state) {
        std::memcpy(p.out.data(), p.a.data(), p.a.size() * 4);
        std::memcpy(out2.data(), p.b.data(), p.b.size() * 4);
        benchmark::ClobberMemory();
    }
    Report(state, p);
}

void BM_MixARGB(benchmark::State& state) {
    Pictures p(kSizes[state.range(0)]);
    CImageConverter& conv = Converter(int(state.range(1)));
    for (auto _ : state) {
        conv.Img_MixARGB(p.a.data(), p.b.data(), p.out.data(), &p.props, &p.props, &p.props, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    Report(state, p);
}

void BM_ConvertYUY2(benchmark::State& state) {
    Pictures p(kSizes[state.range(0)]);
    CImageConverter& conv = Converter(int(state.range(1)));
    tagPicProps yp{PICFMT_YUY2, p.w, p.h, 0};
    for (auto _ : state) {
        conv.Img_Convert2(p.yuv.data(), p.out.data(), &yp, &p.props, nullptr, nullptr, 0, nullptr);
        benchmark::ClobberMemory();
    }
    Report(state, p);
}

void BM_ConvertI420(benchmark::State& state) {
    Pictures p(kSizes[state.range(0)]);
    CImageConverter& conv = Converter(int(state.range(1)));
    // The three planes lie one after another in I420: at 720 x 576 that is 414,720 bytes of luma
    // and two chroma planes of 103,680.
    tagPicProps yp{PICFMT_I420, p.w, p.h, 0};
    for (auto _ : state) {
        conv.Img_Convert2(p.yuv.data(), p.out.data(), &yp, &p.props, nullptr, nullptr, 0, nullptr);
        benchmark::ClobberMemory();
    }
    Report(state, p);
}

// Scaling from 720 x 576 up to the size under test, as the file source does.
void BM_Resize(benchmark::State& state) {
    Pictures p(kSizes[state.range(0)]);
    // Always the single-thread converter, since the second argument carries the quality here.
    CImageConverter& conv = Converter(1);
    std::vector<uint32_t> small(720 * 576, 0xFF808080u);
    // Takes pixels in memory order, not a scaled-down view: for 1920 x 1080 these are the first
    // 216 rows rewrapped to 720 wide. Alpha is forced to opaque. For index 0 source and target
    // have the same size.
    for (size_t i = 0; i < small.size(); ++i) small[i] = p.a[i % p.a.size()] | 0xFF000000u;
    tagPicProps sp{PICFMT_ARGB32, 720, 576, 0};
    int quality = int(state.range(1));
    for (auto _ : state) {
        conv.Img_ResizeARGB(small.data(), p.out.data(), &sp, &p.props, nullptr, nullptr, 0, quality);
        benchmark::ClobberMemory();
    }
    Report(state, p);
    // Replaces the label Report has just set, so it must come after that call; otherwise the
    // quality would be missing from the output.
    state.SetLabel(std::to_string(p.w) + "x" + std::to_string(p.h) + " q" + std::to_string(quality));
}

void BM_Blur(benchmark::State& state) {
    Pictures p(kSizes[state.range(0)]);
    CImageConverter& conv = Converter(int(state.range(1)));
    for (auto _ : state) {
        conv.Img_BlurARGB(p.a.data(), p.out.data(), &p.props, &p.props, 0, 0, 10, 0, 50, 50);
        benchmark::ClobberMemory();
    }
    Report(state, p);
}

void BM_ChromaKey(benchmark::State& state) {
    Pictures p(kSizes[state.range(0)]);
    CImageConverter& conv = Converter(int(state.range(1)));
    VM_CHROMA_KEY3 key{};
    key.mode = 1;
    key.version = 1;
    // The b picture has no red and varies green and blue, so it comes close to this key in places:
    // at x = y = 127 the pixel is 0xFF00FE00.
    key.keyColorA = 0x00FF00;  // green
    key.tolerance = 40;
    key.softness = 30;
    key.spillSuppress = 50;
    // The converter states how much working memory it needs for this picture; allocating it once
    // here keeps that cost out of the loop.
    std::vector<uint8_t> extra(size_t(conv.Img_CK_GetRequiredBufferSize(&p.props)));
    for (auto _ : state) {
        conv.Img_CK_MakeARGBImage(&p.props, p.b.data(), p.out.data(), &key, extra.data());
        benchmark::ClobberMemory();
    }
    Report(state, p);
}

void BM_Perspective(benchmark::State& state) {
    Pictures p(kSizes[state.range(0)]);
    CImageConverter& conv = Converter(int(state.range(1)));
    PerspectiveParams pp{};
    for (int i = 0; i < 2; ++i) {
        pp.zoom[i] = 0.8;
        pp.scaleX[i] = pp.scaleY[i] = 1.0;
        pp.rotation[i] = 0.3;
        pp.tiltX[i] = 0.0002;
    }
    // The cast avoids integer division, which would turn 1920 / 1080 into 1 instead of about 1.78.
    pp.aspect = float(p.w) / p.h;
    for (auto _ : state) {
        conv.Img_PerspectiveCoeffARGB(p.b.data(), &p.props, nullptr, 0, 0, 3, p.out.data(), &p.props, nullptr, &pp);
        benchmark::ClobberMemory();
    }
    Report(state, p);
}

// Registers six runs, each size index with one and with four threads, read back as range(0) and
// range(1).
void SizesAndThreads(benchmark::internal::Benchmark* b) {
    for (int s = 0; s < 3; ++s)
        for (int t : {1, 4}) b->Args({s, t});
}
void SizesAndQualities(benchmark::internal::Benchmark* b) {
    for (int s = 0; s < 3; ++s)
        for (int q : {1, 2, 4}) b->Args({s, q});
}

}  // namespace

// UseRealTime bases the rates on wall time. By default they rest on the CPU time of the
// benchmark's main thread, which would leave out work done on other threads and flatter the
// four-thread runs.
BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyTwo)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MixARGB)->Apply(SizesAndThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertYUY2)->Apply(SizesAndThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertI420)->Apply(SizesAndThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resize)->Apply(SizesAndQualities)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur)->Apply(SizesAndThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChromaKey)->Apply(SizesAndThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Perspective)->Apply(SizesAndThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
