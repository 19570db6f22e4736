/*
 * Checks what CImageConverter instances promise beyond single pictures: reuse through the pool,
 * aligned and zeroed buffers, and results that do not depend on the number of threads. The pool
 * test runs between InitConverterLib and ReleaseConverterLib, and gives its instances back before
 * the library goes. The threading tests compute a picture once with a plain instance and demand
 * exactly the same pixels from instances set up for four threads.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "PictureFixtures.h"

TEST(ImageLibrary, InstancesComeFromThePoolAndGoBack) {
    ASSERT_EQ(InitConverterLib(), 0);
    EXPECT_EQ(IsConverterGpuEnabled(), 1);
    CImageConverter* a = GetConvInstance(-1, 1, nullptr, 720, 576, 0, 0);
    CImageConverter* b = GetConvInstance(-2, 4, nullptr, 1920, 1080, 0, 1);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->isGpuEnabled());
    EXPECT_TRUE(b->isGpuEnabled());
    EXPECT_EQ(b->ThreadCount(), 4);
    ReleaseConvInstance(a);
    // Instance b is still in use, so the one just given back is free to be handed out again. It
    // takes on this call's settings: -2 turns the GPU flag on where -1 had left it off.
    CImageConverter* again = GetConvInstance(-2, 1, nullptr, 720, 576, 0, 0);
    EXPECT_EQ(again, a) << "a released instance is reused";
    EXPECT_TRUE(again->isGpuEnabled()) << "and set up for its new user";
    ReleaseConvInstance(again);
    ReleaseConvInstance(b);
    ReleaseConvInstance(nullptr);
    ConverterPoolReleaseUnused();
    ReleaseConverterLib();
}

TEST(ImageLibrary, BuffersAreAlignedZeroedTakeMemoryAsWrittenAndRefuseBadSizes) {
    CImageConverter conv;
    uint8_t* block = conv.AllocBuffersRGBA(33, 7, 33 * 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
    for (int i = 0; i < 33 * 7 * 4; ++i) ASSERT_EQ(block[i], 0) << i;
    conv.FreeBuffers(block);
    conv.FreeBuffers(nullptr);
    // A frame's block takes memory only where it is written: a layer never drawn into costs nothing.
    const size_t bytes = 1920 * 1080 * 4, page = size_t(sysconf(_SC_PAGESIZE));
    uint8_t* frame = conv.AllocBuffersRGBA(1920, 1080, 1920 * 4);
    ASSERT_NE(frame, nullptr);
    // Counts the pages of the block that are in memory. mincore fills one byte per page, of which
    // only the lowest bit has a defined meaning, and it fails unless the address starts a page, so
    // the block has to be page-aligned.
    auto resident = [&] {
        std::vector<unsigned char> pages((bytes + page - 1) / page);
        EXPECT_EQ(mincore(frame, bytes, pages.data()), 0);
        size_t n = 0;
        for (unsigned char p : pages) n += p & 1;
        return n;
    };
    EXPECT_EQ(resident(), 0u);
    std::memset(frame + bytes / 2, 9, 10 * 1920 * 4);
    // With 4096-byte pages the ten rows are 76800 bytes: 18 whole pages, plus 2 for the partly
    // covered ends, allows 20. The first and last byte are read after the counts, because a read
    // can bring a page in too.
    EXPECT_LE(resident(), 10 * 1920 * 4 / page + 2);
    EXPECT_EQ(frame[0], 0);
    EXPECT_EQ(frame[bytes - 1], 0);
    conv.FreeBuffers(frame);
    EXPECT_EQ(conv.AllocBuffersRGBA(0, 10, 0), nullptr);
    EXPECT_EQ(conv.AllocBuffersRGBA(10, -1, 40), nullptr);
}

TEST(ImageLibrary, ThreadedInstancesComputeWhatOneThreadDoes) {
    const int w = 97, h = 61;  // sizes that do not split evenly into bands
    Picture a = TestCard(w, h), b = ColourRamp(w, h);
    // 37 shares no factor with 256, so 256 pixels in a row carry each alpha value once.
    for (size_t i = 0; i < a.pixels.size(); ++i) a.pixels[i] = (a.pixels[i] & 0x00FFFFFFu) | uint32_t(i * 37 % 256) << 24;
    tagPicProps p = a.Props();
    CImageConverter one, four;
    one.Img_InitConverter(-1, 1, nullptr, w, h, 0);
    four.Img_InitConverter(-1, 4, nullptr, w, h, 0);
    // Each slot of out holds one operation's result, and its index is the number reported on a
    // mismatch. Slot 2 holds the trip to YUY2 and back.
    auto runAll = [&](CImageConverter& c) {
        std::vector<Picture> out(8, Picture(w, h));
        c.Img_MixARGB(a.Data(), b.Data(), out[0].Data(), &p, &p, &p, nullptr, nullptr);
        c.Img_BlurARGB(a.Data(), out[1].Data(), &p, &p, 0, 0, 7, 0, 50, 50);
        std::vector<uint8_t> yuv(size_t(w + 1) * h * 2);
        // YUY2 shares chroma between two neighbouring pixels, so the width goes down from 97 to
        // 96.
        tagPicProps yp{PICFMT_YUY2, w - 1, h, 0};
        c.Img_Convert2(a.Data(), yuv.data(), &p, &yp, nullptr, nullptr, 0, nullptr);
        c.Img_Convert2(yuv.data(), out[2].Data(), &yp, &p, nullptr, nullptr, 0, nullptr);
        const int k[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
        c.Img_ApplyEffectRGB32(a.Data(), out[3].Data(), &p, &p, {3, 3}, {1, 1}, k, 16, 0, 1);
        // One resize shrinks and the other enlarges. The 41 by 29 descriptor is laid over a buffer
        // of 97 by 61 pixels, which has room for it.
        tagPicProps small{PICFMT_ARGB32, 41, 29, 0};
        c.Img_ResizeARGB(a.Data(), out[4].Data(), &small, &p, nullptr, nullptr, 1, 2);
        c.Img_ResizeARGB(a.Data(), out[5].Data(), &p, &small, nullptr, nullptr, 0, 4);
        VM_CHROMA_KEY3 key{};
        key.mode = 1;
        key.keyColorA = 0x00FF00;
        key.tolerance = 60;
        key.softness = 40;
        key.edgeShrink = 2;
        c.Img_CK_MakeARGBImage(&p, a.Data(), out[6].Data(), &key, nullptr);
        PerspectiveParams pp{};
        for (int i = 0; i < 2; ++i) {
            pp.zoom[i] = 0.9;
            pp.scaleX[i] = pp.scaleY[i] = 1.0;
            pp.rotation[i] = 0.4 + i * 0.1;
            pp.tiltY[i] = 0.003;
        }
        c.Img_PerspectiveCoeffARGB(a.Data(), &p, nullptr, 1, 1, 3, out[7].Data(), &p, nullptr, &pp);
        return out;
    };
    std::vector<Picture> single = runAll(one), banded = runAll(four);
    for (size_t i = 0; i < single.size(); ++i) EXPECT_EQ(MaxDiff(single[i], banded[i]), 0) << "operation " << i;
}

TEST(ImageLibrary, InstancesRunSideBySide) {
    // Several sources mix on their own threads through the one worker pool
    // (a picture large enough for the mix to split into bands).
    const int w = 1024, h = 1024;
    Picture a = TestCard(w, h), b = ColourRamp(w, h), want(w, h);
    tagPicProps p = a.Props();
    CImageConverter reference;
    reference.Img_MixARGB(a.Data(), b.Data(), want.Data(), &p, &p, &p, nullptr, nullptr);
    std::vector<std::thread> threads;
    // The value -1 would fail the final check if a thread left no result. Each thread writes its
    // own element, and the elements are read after the joins, so no lock is needed.
    std::vector<int> diffs(4, -1);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            CImageConverter conv;
            conv.Img_InitConverter(-1, 4, nullptr, w, h, 0);
            Picture out(w, h);
            int worst = 0;
            for (int i = 0; i < 8; ++i) {
                conv.Img_MixARGB(a.Data(), b.Data(), out.Data(), &p, &p, &p, nullptr, nullptr);
                worst = std::max(worst, MaxDiff(out, want));
            }
            diffs[t] = worst;
        });
    for (auto& t : threads) t.join();
    for (int d : diffs) EXPECT_EQ(d, 0);
}
