/*
 * Runs CImageConverter's conversion, plane, copy and resize calls on small pictures built in
 * memory and compares the pixels that come back. A test fills a source, describes both sides with
 * tagPicProps, makes the call, expects 0 for success or -1 for a refusal, and reads chosen pixels.
 * At(x, y) counts memory rows, so row 0 of a bottom-up picture is its lowest line, and many
 * expected values rest on that. The YUY2 tests at the end put the target between guard zones, so
 * that stray writes show as well as wrong pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "PictureFixtures.h"
#include "platform/imageconverter/PlanarPicture.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

// Bytes a YUV picture of w x h needs.
size_t YuvBytes(uint32_t format, int w, int h) {
    // The packed 4:2:2 formats take two bytes a pixel; everything else is counted as 4:2:0, so 8 x
    // 4 needs 64 or 48 bytes. The 4:2:0 size is exact for even w and h only, as chroma is not
    // rounded up.
    return format == PICFMT_YUY2 || format == PICFMT_UYVY ? size_t(w) * h * 2 : size_t(w) * h * 3 / 2;
}

}  // namespace

TEST(ImageConvert, ThirtyTwoBitCopiesKeepAlphaOnlyWhereTheSourceHasIt) {
    struct Case { uint32_t format; uint32_t in; uint32_t out; };
    const Case cases[] = {
        {PICFMT_ARGB32, Argb(0x40, 10, 20, 30), Argb(0x40, 10, 20, 30)},
        {PICFMT_RGB32, Argb(0x00, 10, 20, 30), Argb(0xFF, 10, 20, 30)},  // unused byte: opaque
    };
    CImageConverter conv;
    for (const auto& c : cases) {
        Picture src(4, 2, c.in), dst(4, 2, 0);
        tagPicProps sp = src.Props(c.format), dp = dst.Props();
        ASSERT_EQ(conv.Img_Convert2(src.Data(), dst.Data(), &sp, &dp, nullptr, nullptr, 0, nullptr), 0);
        // (3, 1) is the last pixel of the 4 x 2 picture, so a copy that stops short fails here.
        EXPECT_EQ(dst.At(3, 1), c.out) << std::hex << c.format;
    }
}

TEST(ImageConvert, YuvRoundTripsStayCloseToTheOriginal) {
    const uint32_t formats[] = {PICFMT_YUY2, PICFMT_UYVY, PICFMT_I420, PICFMT_YV12, PICFMT_NV12};
    Picture src = ColourRamp(64, 32);
    CImageConverter conv;
    for (uint32_t format : formats) {
        std::vector<uint8_t> yuv(YuvBytes(format, 64, 32));
        Picture back(64, 32);
        // The last field, the pitch, is 0 here, and the buffer holds rows without padding: 64 x 32
        // pixels are 4096 bytes in YUY2 and UYVY and 3072 in the three 4:2:0 formats.
        tagPicProps sp = src.Props(), yp{format, 64, 32, 0}, bp = back.Props();
        ASSERT_EQ(conv.Img_Convert2(src.Data(), yuv.data(), &sp, &yp, nullptr, nullptr, 0, nullptr), 0);
        ASSERT_EQ(conv.Img_Convert2(yuv.data(), back.Data(), &yp, &bp, nullptr, nullptr, 0, nullptr), 0);
        // Limited-range 8-bit YUV with shared chroma loses a few levels on smooth ramps.
        EXPECT_LE(MaxDiff(src, back), 12) << std::hex << format;
        EXPECT_EQ(back.At(10, 10) >> 24, 0xFFu) << std::hex << format;
    }
}

TEST(ImageConvert, PackedRgbRoundTripIsExactAndOpaque) {
    Picture src = ColourRamp(17, 9), back(17, 9);
    std::vector<uint8_t> rgb(52 * 9);  // rows of 51 bytes padded to 52
    tagPicProps sp = src.Props(), rp{PICFMT_RGB24, 17, 9, 0}, bp = back.Props();
    CImageConverter conv;
    ASSERT_EQ(conv.Img_Convert2(src.Data(), rgb.data(), &sp, &rp, nullptr, nullptr, 0, nullptr), 0);
    ASSERT_EQ(conv.Img_Convert2(rgb.data(), back.Data(), &rp, &bp, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(MaxDiff(src, back), 0);
    // Byte 51 is padding, so the second row's first blue byte is at 52; unpadded rows would have
    // it at 51. It is compared with memory row 1 of the source, so this conversion also has to
    // keep the row order.
    EXPECT_EQ(rgb[52], uint8_t(src.At(0, 1) & 0xFF)) << "the second row starts on a word";
}

TEST(ImageConvert, PlanarChromaOrderFollowsTheFormat) {
    // Pure red has a high V (Cr) and a low U (Cb): I420 stores U first, YV12 V first.
    Picture red(16, 16, Argb(255, 255, 0, 0));
    CImageConverter conv;
    for (uint32_t format : {PICFMT_I420, PICFMT_YV12}) {
        std::vector<uint8_t> yuv(YuvBytes(format, 16, 16));
        tagPicProps sp = red.Props(), yp{format, 16, 16, 0};
        ASSERT_EQ(conv.Img_Convert2(red.Data(), yuv.data(), &sp, &yp, nullptr, nullptr, 0, nullptr), 0);
        // Luma fills bytes 0 to 255 and each chroma plane has 8 x 8 = 64 samples, so the chroma
        // planes start at 256 and 320.
        uint8_t firstChroma = yuv[256], secondChroma = yuv[256 + 64];
        if (format == PICFMT_I420) {
            EXPECT_LT(firstChroma, 128);
            EXPECT_GT(secondChroma, 200);
        } else {
            EXPECT_GT(firstChroma, 200);
            EXPECT_LT(secondChroma, 128);
        }
    }
}

TEST(ImageConvert, TopDownYuvLandsUprightInABottomUpPicture) {
    // YUV rows run top-down; our pictures bottom-up: the first YUV row is the last memory row.
    const int w = 8, h = 4;
    std::vector<uint8_t> yuy2(size_t(w) * h * 2);
    // Each pixel has two bytes, luma at the even offset and chroma at the odd one. With all chroma
    // at the neutral 128, only luma decides the colour: 235 is limited-range white and 16 is
    // black.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            yuy2[(size_t(y) * w + x) * 2] = y == 0 ? 235 : 16;  // white top line, black below
            yuy2[(size_t(y) * w + x) * 2 + 1] = 128;
        }
    Picture out(w, h);
    tagPicProps sp{PICFMT_YUY2, w, h, 0}, dp = out.Props();
    CImageConverter conv;
    ASSERT_EQ(conv.Img_Convert2(yuy2.data(), out.Data(), &sp, &dp, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_GE(Channel(out.At(2, h - 1), 8), 250);
    EXPECT_LE(Channel(out.At(2, 0), 8), 5);
}

// A decoder's 4:2:0 picture, 16 x 8: the top half white, the bottom half
// black; the left half of the white a mid grey instead.
struct DecodedPicture {
    std::vector<uint8_t> y = std::vector<uint8_t>(16 * 8), u = std::vector<uint8_t>(8 * 4, 128),
                         v = std::vector<uint8_t>(8 * 4, 128);
    // Holds pointers into the three vectors above, so it is usable only while this object lives
    // and the vectors are not resized.
    PlanarPicture planes;
    DecodedPicture() {
        for (int row = 0; row < 8; ++row)
            for (int x = 0; x < 16; ++x) y[size_t(row) * 16 + x] = row >= 4 ? 16 : x < 8 ? 126 : 235;
        planes.pixelFormat = AV_PIX_FMT_YUV420P;
        planes.width = 16;
        planes.height = 8;
        planes.data[0] = y.data();
        planes.data[1] = u.data();
        planes.data[2] = v.data();
        planes.linesize[0] = 16;
        planes.linesize[1] = planes.linesize[2] = 8;
        planes.right = 16;
        planes.bottom = 8;
    }
};

TEST(ImageConvert, DecodedPlanesLandUprightScaledAndOpaqueInOnePass) {
    CImageConverter conv;
    // Limited-range luma expands by (luma - 16) * 255 / 219: 235 gives 255 and 126 gives 110 * 255
    // / 219 = 128.
    const int lumaWhite = 255, lumaGrey = 128;
    struct Case {
        const char* name;
        bool topDown;
        int left;          // the shown part starts here (the rest is cut off)
        RECT target;       // in memory rows of the 32 x 16 target
    };
    const Case cases[] = {
        {"enlarged into a bottom-up picture", false, 0, {0, 0, 32, 16}},
        {"into a top-down picture", true, 0, {0, 0, 32, 16}},
        {"its right half shown", false, 8, {0, 0, 32, 16}},
        {"into a part of the target", false, 0, {8, 4, 24, 12}},
    };
    for (const Case& c : cases) {
        DecodedPicture decoded;
        decoded.planes.left = c.left;
        // The fill has zero alpha, so a pixel the call left alone cannot pass for one it wrote,
        // which must be opaque.
        Picture out(32, 16, 0x00123456u);
        tagPicProps dp = out.Props(PICFMT_ARGB32, c.topDown);
        ASSERT_EQ(conv.Img_ConvertPlanes(&decoded.planes, out.Data(), &dp, &c.target), 0) << c.name;
        const RECT& t = c.target;
        // For the target {8, 4, 24, 12} in a bottom-up picture, w is 16, the top line lands in row
        // 11 and the bottom line in row 4.
        const int w = t.right - t.left;
        // The picture's top line is the target's last memory row unless the target is top-down.
        const int topRow = c.topDown ? t.top : t.bottom - 1, bottomRow = c.topDown ? t.bottom - 1 : t.top;
        EXPECT_EQ(out.At(t.left + w / 2, bottomRow), 0xFF000000u) << c.name;
        EXPECT_NEAR(Channel(out.At(t.right - 1, topRow), 8), lumaWhite, 2) << c.name;
        // With left at 8 the grey half is cut off, so white starts at once; otherwise the grey
        // shows here.
        const int topLeft = Channel(out.At(t.left, topRow), 8);
        EXPECT_NEAR(topLeft, c.left > 0 ? lumaWhite : lumaGrey, 2) << c.name;
        EXPECT_EQ(out.At(t.left, topRow) >> 24, 0xFFu) << c.name;
        if (w < 32) EXPECT_EQ(out.At(0, 0), 0x00123456u) << c.name << ": outside the target rectangle";
    }
    // -1 is FFmpeg's AV_PIX_FMT_NONE. The call must refuse it and leave the target's fill of 7 as
    // it was.
    DecodedPicture unknown;
    unknown.planes.pixelFormat = -1;
    Picture out(32, 16, 7);
    tagPicProps dp = out.Props();
    EXPECT_EQ(conv.Img_ConvertPlanes(&unknown.planes, out.Data(), &dp, nullptr), -1);
    EXPECT_EQ(out.At(0, 0), 7u);
}

TEST(ImageConvert, NegativeTargetHeightFlipsTheRows) {
    Picture src(3, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) src.At(x, y) = Argb(255, y * 60, x, 0);
    CImageConverter conv;
    Picture viaConvert(3, 4), viaCopy(3, 4), viaResize(3, 4);
    tagPicProps sp = src.Props(), dp = viaConvert.Props(PICFMT_ARGB32, true);
    conv.Img_Convert2(src.Data(), viaConvert.Data(), &sp, &dp, nullptr, nullptr, 0, nullptr);
    conv.Img_CopyARGB(src.Data(), viaCopy.Data(), &sp, &dp, nullptr, nullptr);
    // Source and target sizes are equal, so the bilinear resize has nothing to blend and must be
    // as exact as the plain copies.
    conv.Img_Resize(src.Data(), viaResize.Data(), &sp, &dp, nullptr, nullptr, RESIZE_BILINEAR, nullptr, 0);
    for (const Picture* p : {&viaConvert, &viaCopy, &viaResize})
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(p->At(x, y), src.At(x, 3 - y)) << x << "," << y;
}

TEST(ImageConvert, RectanglesCropTheSourceAndPlaceItInTheTarget) {
    Picture src = Checkerboard(8, 8, 1, 0xFF112233u, 0xFF445566u);
    Picture dst(8, 8, 0xFF000000u);
    // Both rectangles are 3 x 2 with exclusive right and bottom edges, so nothing is scaled:
    // target (4, 5) gets source (2, 1) and target (6, 6) gets source (4, 2).
    RECT sr{2, 1, 5, 3}, dr{4, 5, 7, 7};
    tagPicProps sp = src.Props(), dp = dst.Props();
    CImageConverter conv;
    ASSERT_EQ(conv.Img_Convert2(src.Data(), dst.Data(), &sp, &dp, &sr, &dr, 0, nullptr), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 4 && x < 7 && y >= 5 && y < 7;
            uint32_t want = inside ? src.At(x - 4 + 2, y - 5 + 1) : 0xFF000000u;
            EXPECT_EQ(dst.At(x, y), want) << x << "," << y;
        }
}

TEST(ImageResize, CheckerboardKeepsItsCellsAtEveryQuality) {
    const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
    Picture src = Checkerboard(16, 16, 4, black, white);
    struct Case { int quality; int tolerance; };
    const Case cases[] = {{1, 0}, {2, 8}, {4, 8}};
    CImageConverter conv;
    for (const auto& c : cases) {
        Picture dst(32, 32);
        tagPicProps sp = src.Props(), dp = dst.Props();
        ASSERT_EQ(conv.Img_ResizeARGB(src.Data(), dst.Data(), &sp, &dp, nullptr, nullptr, 0, c.quality), 0);
        // Cell centres (away from the edges the filters soften) keep their colour.
        for (int cy = 0; cy < 4; ++cy)
            for (int cx = 0; cx < 4; ++cx) {
                // The picture doubles, so cells are 8 pixels wide and (cx * 8 + 3, cy * 8 + 4) is
                // near the middle: cell (1, 0) is read at (11, 4) and is white.
                uint32_t want = ((cx + cy) & 1) ? white : black;
                EXPECT_LE(MaxChannelDiff(dst.At(cx * 8 + 3, cy * 8 + 4), want), c.tolerance)
                    << "quality " << c.quality << " cell " << cx << "," << cy;
            }
        if (c.quality == 1) {
            // Target column 7 comes from source column 3, the last of the first cell, and column 8
            // from column 4, the first of the next.
            EXPECT_EQ(dst.At(7, 0), black) << "nearest keeps hard edges";
            EXPECT_EQ(dst.At(8, 0), white) << "nearest keeps hard edges";
        }
    }
}

TEST(ImageResize, InterlacedScalingKeepsTheFieldsApart) {
    // Even rows white, odd rows black: scaling the whole picture mixes them to
    // grey, scaling per field keeps each field's colour.
    Picture src(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) src.At(x, y) = (y & 1) ? 0xFF000000u : 0xFFFFFFFFu;
    CImageConverter conv;
    Picture dst(8, 16);
    tagPicProps sp = src.Props(), dp = dst.Props();
    ASSERT_EQ(conv.Img_ResizeARGB(src.Data(), dst.Data(), &sp, &dp, nullptr, nullptr, 1, 2), 0);
    // Each field of 4 rows grows to 8 and goes back to every second row, so even rows stay white
    // and odd ones black. Rows 0 and 15 are left out of the check.
    for (int y = 1; y < 15; ++y) {
        int green = Channel(dst.At(4, y), 8);
        if (y & 1)
            EXPECT_LE(green, 8) << y;
        else
            EXPECT_GE(green, 247) << y;
    }
}

TEST(ImageCopy, FieldCopyTakesTheFieldOfTheTopLineFirst) {
    Picture full(2, 6);
    for (int y = 0; y < 6; ++y) full.At(0, y) = full.At(1, y) = 0xFF000000u | uint32_t(y);
    CImageConverter conv;
    // With first = 1 the copy must take the field that holds the top line. Bottom-up, that line is
    // row 5, so rows 1, 3 and 5 are taken; top-down it is row 0, so rows 0, 2 and 4.
    struct Case { bool topDown; int first; int firstRow; };
    const Case cases[] = {
        {false, 1, 1},  // bottom-up: the top line is memory row 5
        {false, 0, 0},
        {true, 1, 0},   // top-down: the top line is memory row 0
        {true, 0, 1},
    };
    for (const auto& c : cases) {
        Picture half(2, 3);
        tagPicProps fp = full.Props(PICFMT_ARGB32, c.topDown), hp = half.Props(PICFMT_ARGB32, c.topDown);
        ASSERT_EQ(conv.Img_CopyFieldRGB32(full.Data(), half.Data(), &fp, &hp, c.first), 0);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(half.At(1, y) & 0xFF, uint32_t(2 * y + c.firstRow)) << c.topDown << c.first;
    }
}

TEST(ImageConvert, RefusesWhatItCannotRead) {
    Picture src(4, 4), dst(4, 4, 0x12345678u);
    tagPicProps sp = src.Props(0x11111111u), dp = dst.Props(), empty{PICFMT_ARGB32, 0, 0, 0};
    CImageConverter conv;
    EXPECT_EQ(conv.Img_Convert2(src.Data(), dst.Data(), &sp, &dp, nullptr, nullptr, 0, nullptr), -1);
    EXPECT_EQ(conv.Img_Convert2(src.Data(), dst.Data(), &empty, &dp, nullptr, nullptr, 0, nullptr), -1);
    // dp is valid and describes the source here and in the copy below, so the null pointer or the
    // rectangle is the only thing wrong in those calls.
    EXPECT_EQ(conv.Img_Convert2(nullptr, dst.Data(), &dp, &dp, nullptr, nullptr, 0, nullptr), -1);
    RECT outside{10, 10, 20, 20};
    EXPECT_EQ(conv.Img_CopyARGB(src.Data(), dst.Data(), &dp, &dp, &outside, nullptr), -1);
    EXPECT_EQ(dst.At(0, 0), 0x12345678u);
}

TEST(ImageResize, FlatPicturesStayFlatAtEveryQualityAndSize) {
    struct Case { int quality; int w, h; };
    // 37 x 23 enlarges the 16 x 12 source and 7 x 5 shrinks it, both by ratios that are not whole,
    // so sample positions fall between source pixels.
    const Case cases[] = {{1, 37, 23}, {2, 37, 23}, {4, 37, 23}, {32, 37, 23}, {67, 37, 23},
                          {1, 7, 5}, {2, 7, 5}, {4, 7, 5}, {32, 7, 5}, {67, 7, 5}};
    const uint32_t colour = Argb(200, 13, 140, 250);
    Picture src(16, 12, colour);
    CImageConverter conv;
    for (const auto& c : cases) {
        Picture dst(c.w, c.h);
        tagPicProps sp = src.Props(), dp = dst.Props();
        ASSERT_EQ(conv.Img_Resize(src.Data(), dst.Data(), &sp, &dp, nullptr, nullptr, c.quality, nullptr, 0), 0);
        // Weights that add up to one return a flat colour unchanged whatever their shape. More
        // than the 1 allowed for rounding points to a wrong sum or to pixels taken from outside
        // the picture.
        EXPECT_LE(MaxDiff(dst, Picture(c.w, c.h, colour)), 1) << "quality " << c.quality << " to " << c.w << "x" << c.h;
    }
    // An RGB32 source carries no alpha: scaled, it is opaque.
    Picture noAlpha(16, 12, 0x00336699u), dst(20, 20);
    tagPicProps sp = noAlpha.Props(PICFMT_RGB32), dp = dst.Props();
    conv.Img_ResizeARGB(noAlpha.Data(), dst.Data(), &sp, &dp, nullptr, nullptr, 0, 2);
    EXPECT_EQ(dst.At(10, 10), 0xFF336699u);
}

TEST(ImageResize, ShrinkingAveragesInsteadOfSkipping) {
    // One-pixel stripes halved: a filter that only picked pixels would keep one colour.
    Picture stripes(32, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) stripes.At(x, y) = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    CImageConverter conv;
    for (int quality : {2, 4}) {
        Picture dst(16, 8);
        tagPicProps sp = stripes.Props(), dp = dst.Props();
        conv.Img_ResizeARGB(stripes.Data(), dst.Data(), &sp, &dp, nullptr, nullptr, 0, quality);
        // Each target pixel covers one black and one white column, so the average is near 255 / 2;
        // picking either column would give 0 or 255.
        EXPECT_NEAR(Channel(dst.At(8, 4), 8), 128, 12) << quality;
    }
}

namespace {

// Luma that differs along each row and between rows, so a row written over
// the start of its neighbour shows.
uint8_t TestLuma(int x, int y) { return uint8_t(16 + (x * 37 + y * 101) % 220); }

// The grey a limited-range luma shows as.
int GreyOf(uint8_t luma) { return std::clamp((int(luma) - 16) * 255 / 219, 0, 255); }

// YUY2 of neutral chroma carrying TestLuma.
std::vector<uint8_t> GreyYuy2(int w, int h) {
    // TestLuma stays within 16 to 235: it gives 16 at (0, 0), 53 at (1, 0) and 117 at (0, 1).
    // GreyOf turns 53 into 37 * 255 / 219 = 43.
    std::vector<uint8_t> yuy2(size_t(w) * h * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            yuy2[(size_t(y) * w + x) * 2] = TestLuma(x, y);
            yuy2[(size_t(y) * w + x) * 2 + 1] = 128;
        }
    return yuy2;
}

// Bytes that end where an unreadable page begins: a read past their end faults.
class FencedBytes {
public:
    // Rounds the size up to whole pages, maps one page more, makes that last page unreadable and
    // puts the bytes right up against it. With 4096-byte pages, 12 bytes take one page plus the
    // fence, start at offset 4084 and end at 4096, where the next read faults.
    explicit FencedBytes(const std::vector<uint8_t>& bytes) {
        size_t page = size_t(sysconf(_SC_PAGESIZE));
        size_t pages = (bytes.size() + page - 1) / page;
        m_size = (pages + 1) * page;
        m_map = static_cast<uint8_t*>(mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(m_map + pages * page, page, PROT_NONE);
        m_data = m_map + pages * page - bytes.size();
        std::memcpy(m_data, bytes.data(), bytes.size());
    }
    ~FencedBytes() { munmap(m_map, m_size); }
    // Each object owns its mapping; a copy would unmap the same memory a second time.
    FencedBytes(const FencedBytes&) = delete;
    FencedBytes& operator=(const FencedBytes&) = delete;
    const uint8_t* Data() const { return m_data; }

private:
    uint8_t* m_map = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// A bottom-up ARGB target with a guard zone on either side of it.
struct GuardedTarget {
    static constexpr size_t kGuard = 64;   // pixels
    // Its alpha byte is not 0xFF, so a picture pixel that was not written fails the opacity test
    // in FirstWrongPixel.
    static constexpr uint32_t kMark = 0xA5C3E1F7u;
    int w, h;
    std::vector<uint32_t> memory;
    GuardedTarget(int width, int height) : w(width), h(height), memory(size_t(width) * height + 2 * kGuard, kMark) {}
    uint32_t* Data() { return memory.data() + kGuard; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (memory[i] != kMark || memory[memory.size() - 1 - i] != kMark) return false;
        return true;
    }
    // The first pixel that is not the grey of the top-down luma, or -1.
    long FirstWrongPixel() {
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                uint32_t p = Data()[size_t(row) * w + x];
                // Memory row 0 is the bottom line, so it is compared with luma row h - 1. A
                // difference of 2 is allowed for rounding.
                int grey = GreyOf(TestLuma(x, h - 1 - row));
                if (p >> 24 != 0xFF || std::abs(Channel(p, 16) - grey) > 2 || std::abs(Channel(p, 8) - grey) > 2 ||
                    std::abs(Channel(p, 0) - grey) > 2)
                    return long(row) * w + x;
            }
        return -1;
    }
};

}  // namespace

// The scaler reads and writes whole blocks of a row; widths that are not a
// multiple of them once left columns unwritten, overwrote the start of the row
// before, wrote past the end of a bottom-up target and read past the source.
TEST(ImageConvert, Yuy2ToBottomUpArgbFillsEveryWidthExactly) {
    struct Size { int w, h; };
    std::vector<Size> sizes = {{854, 480}, {1278, 719}, {1278, 720}, {1366, 768}};
    // YUY2 shares chroma between two pixels, so the widths are even. Three rows give a first, a
    // middle and a last one, each with different luma, so a write that strays into a neighbour
    // changes its pixels.
    for (int w = 2; w <= 4096; w += 2) sizes.push_back({w, 3});
    CImageConverter one, four;
    four.Img_InitConverter(-1, 4, nullptr, 720, 576, 0);
    for (CImageConverter* conv : {&one, &four}) {
        for (const Size& s : sizes) {
            FencedBytes yuy2(GreyYuy2(s.w, s.h));
            GuardedTarget target(s.w, s.h);
            tagPicProps sp{PICFMT_YUY2, s.w, s.h, 0}, dp{PICFMT_ARGB32, s.w, s.h, 0};
            ASSERT_EQ(conv->Img_Convert2(yuy2.Data(), target.Data(), &sp, &dp, nullptr, nullptr, 0, nullptr), 0);
            ASSERT_TRUE(target.GuardsIntact()) << s.w << "x" << s.h;
            // The index splits back into row and column: 859 at width 854 is column 5 of memory
            // row 1.
            long wrong = target.FirstWrongPixel();
            ASSERT_EQ(wrong, -1) << s.w << "x" << s.h << " at column " << wrong % s.w << " of memory row "
                                 << wrong / s.w;
        }
    }
}

// Scaled and interlaced conversions go through the same writes.
TEST(ImageConvert, ScaledAndFieldConversionsStayInsideOddTargets) {
    struct Case { int sw, sh, dw, dh; BOOL interlaced; };
    const Case cases[] = {{1920, 1080, 854, 480, 0}, {720, 576, 1278, 719, 0}, {720, 576, 1278, 720, 1},
                          {64, 32, 3, 5, 0},         {640, 480, 1366, 767, 1}};
    CImageConverter conv;
    for (const Case& c : cases) {
        std::vector<uint8_t> yuy2(size_t(c.sw) * c.sh * 2);
        // One luma everywhere makes the expected result independent of scaling and fields: 120
        // becomes 104 * 255 / 219 = 121 at each pixel.
        for (size_t i = 0; i < yuy2.size(); i += 2) {
            yuy2[i] = 120;
            yuy2[i + 1] = 128;
        }
        GuardedTarget target(c.dw, c.dh);
        tagPicProps sp{PICFMT_YUY2, c.sw, c.sh, 0}, dp{PICFMT_ARGB32, c.dw, c.dh, 0};
        ASSERT_EQ(conv.Img_Convert2(yuy2.data(), target.Data(), &sp, &dp, nullptr, nullptr, c.interlaced, nullptr), 0);
        EXPECT_TRUE(target.GuardsIntact()) << c.dw << "x" << c.dh;
        int grey = GreyOf(120), wrong = 0;
        // An unwritten pixel counts as wrong too, since the green byte of kMark is 0xE1 = 225, far
        // from 121.
        for (int i = 0; i < c.dw * c.dh; ++i)
            if (std::abs(Channel(target.Data()[i], 8) - grey) > 2) ++wrong;
        EXPECT_EQ(wrong, 0) << c.dw << "x" << c.dh;
    }
}
