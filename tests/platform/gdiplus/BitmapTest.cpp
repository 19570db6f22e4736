/*
 * Checks the GDI+ layer through its public classes: startup tokens, bitmaps over their own and the
 * caller's memory, pixel locks, loading, scaling, cloning and turning. Apart from the startup
 * test, each test declares a Session first, so that it is destroyed after the pictures that need
 * it. Input files and resources are mostly made with FreeImage from known pixels, and results are
 * read back through At, a lock or the caller's memory as 0xAARRGGBB values. Failures are expected
 * as a status or a null result, not as an exception.
 */
#include "GdiPlusSession.h"

#include "platform/ui/ResourceData.h"
#include "platform/ui/Resources.h"

#include <FreeImage.h>
#include <atomic>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

using namespace Gdiplus;
using gdiplus_test::At;
using gdiplus_test::Session;
using gdiplus_test::Wide;
using gdiplus_test::WorkFolder;

namespace {

// Uses no Session, because a token held elsewhere would keep the layer alive and hide the effect
// of the last shutdown.
TEST(GdiplusStartup, TokensKeepTheLayerAliveUntilTheLastShutdown)
{
    GdiplusStartupInput input;
    ULONG_PTR first = 0, second = 0;
    ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    EXPECT_NE(first, second);
    GdiplusShutdown(first);
    // The repeated token must not use up the second one's hold on the layer; the bitmap below
    // would fail if it did.
    GdiplusShutdown(first);   // twice: nothing
    {
        // The scope ends this bitmap while the layer is still up.
        Bitmap stillWorks(4, 4);
        EXPECT_EQ(stillWorks.GetLastStatus(), Ok);
    }
    GdiplusShutdown(second);
    // Construction without the layer must give an object that reports its state and has no size.
    Bitmap afterShutdown(4, 4);
    EXPECT_EQ(afterShutdown.GetLastStatus(), GdiplusNotInitialized);
    EXPECT_EQ(afterShutdown.GetWidth(), 0u);

    input.GdiplusVersion = 9;
    ULONG_PTR token = 0;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
    // The version is still 9 here, so the result also shows that a null token pointer is reported
    // ahead of a bad version.
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
}

TEST(Bitmap, BadSizesFormatsAndStridesGiveAStatus)
{
    Session gdi;
    std::vector<BYTE> memory(64 * 4 * 4);
    struct Case { INT width, height, stride; PixelFormat format; BYTE* scan0; const char* what; };
    // The figures behind some cases: 100000 x 100000 pixels at 4 bytes are 40000000000 bytes,
    // beyond 32 bits. Eight 32-bit pixels need 32 bytes a row, not 16. Three 24-bit pixels need 9
    // bytes and would fit in 10, but a stride must be a multiple of 4.
    const Case cases[] = {
        {0, 4, 0, PixelFormat32bppARGB, nullptr, "zero width"},
        {4, -1, 0, PixelFormat32bppARGB, nullptr, "negative height"},
        {4, 4, 0, PixelFormat8bppIndexed, nullptr, "indexed format"},
        {4, 4, 0, 0x12345, nullptr, "unknown format"},
        {100000, 100000, 0, PixelFormat32bppARGB, nullptr, "too large"},
        {8, 4, 16, PixelFormat32bppARGB, memory.data(), "stride shorter than a row"},
        {3, 4, 10, PixelFormat24bppRGB, memory.data(), "stride not a multiple of 4"},
        {4, 4, -16, PixelFormat32bppARGB, memory.data(), "negative stride"},
        {4, 4, 16, PixelFormat1bppIndexed, memory.data(), "indexed over memory"},
    };
    // A refused bitmap must stay harmless to use: locking it, drawing on it and asking for a
    // thumbnail each have to fail as well.
    for (const auto& c : cases) {
        Bitmap b(c.width, c.height, c.stride, c.format, c.scan0);
        EXPECT_NE(b.GetLastStatus(), Ok) << c.what;
        EXPECT_EQ(b.GetWidth(), 0u) << c.what;
        BitmapData data;
        EXPECT_NE(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok) << c.what;
        Graphics g(&b);
        EXPECT_NE(g.GetLastStatus(), Ok) << c.what;
        EXPECT_EQ(b.GetThumbnailImage(10, 10), nullptr) << c.what;
    }
}

TEST(Bitmap, OverCallerMemoryDrawsIntoThatMemory)
{
    Session gdi;
    // Six pixels take 24 of the 32 bytes in a row. A row is thus 8 words, pixel (x, y) is memory[y
    // * 8 + x], and words 6 and 7 are padding.
    const int w = 6, h = 3, stride = 32;   // padded rows
    std::vector<uint32_t> memory(stride / 4 * h, 0x11223344);
    Bitmap b(w, h, stride, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(memory.data()));
    ASSERT_EQ(b.GetLastStatus(), Ok);
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat32bppARGB);
    {
        Graphics g(&b);
        SolidBrush red(Color(255, 255, 0, 0));
        g.SetCompositingMode(CompositingModeSourceCopy);
        // Covers x 1 to 2 in row 1, which is words 9 and 10. Word 11 is the first pixel to the
        // right and must keep its value.
        ASSERT_EQ(g.FillRectangle(&red, 1, 1, 2, 1), Ok);
    }
    EXPECT_EQ(memory[1 * 8 + 1], 0xFFFF0000u);
    EXPECT_EQ(memory[1 * 8 + 2], 0xFFFF0000u);
    EXPECT_EQ(memory[1 * 8 + 3], 0x11223344u);
    EXPECT_EQ(memory[1 * 8 + 6], 0x11223344u) << "padding untouched";

    // A turn of the picture stays in the caller's memory.
    memory[0] = 0xFF0000FF;
    // With three rows, row 0 changes places with row 2, so the marked word 0 moves to word 16.
    ASSERT_EQ(b.RotateFlip(RotateNoneFlipY), Ok);
    EXPECT_EQ(memory[2 * 8 + 0], 0xFF0000FFu);
}

TEST(Bitmap, LockBitsConvertsAndWritesBack)
{
    Session gdi;
    std::vector<uint32_t> memory(4 * 2, 0x00102030);   // 32bppRGB with a zero alpha byte
    Bitmap b(4, 2, 16, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(memory.data()));
    ASSERT_EQ(b.GetLastStatus(), Ok);

    BitmapData direct;
    ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppRGB, &direct), Ok);
    // No conversion is needed, so the lock must point at the caller's own memory, with the
    // caller's stride.
    EXPECT_EQ(direct.Scan0, memory.data()) << "same format: the pixels themselves";
    EXPECT_EQ(direct.Stride, 16);
    ASSERT_EQ(b.UnlockBits(&direct), Ok);

    BitmapData argb;
    // The part covers pixels (1, 1) and (2, 1). With 4 words a row, px[0] is memory[5] and px[1]
    // is memory[6].
    const Rect part(1, 1, 2, 1);
    ASSERT_EQ(b.LockBits(&part, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &argb), Ok);
    EXPECT_EQ(argb.Width, 2u);
    EXPECT_EQ(argb.Height, 1u);
    EXPECT_EQ(argb.PixelFormat, PixelFormat32bppARGB);
    auto* px = static_cast<uint32_t*>(argb.Scan0);
    EXPECT_EQ(px[0], 0xFF102030u) << "RGB reads as opaque";
    px[1] = 0x80FFFFFF;
    // The lock used a converted copy, so the change reaches the bitmap only on unlocking.
    ASSERT_EQ(b.UnlockBits(&argb), Ok);
    // The top byte has no meaning in 32bppRGB, so it is masked out. The colour must arrive as full
    // white, without being multiplied by the alpha of 0x80.
    EXPECT_EQ(memory[4 + 2] & 0x00FFFFFF, 0x00FFFFFFu) << "written back";
    EXPECT_EQ(memory[4 + 1] & 0x00FFFFFF, 0x00102030u);

    // 24-bit locks and the caller's own buffer.
    std::vector<BYTE> rgb(12 * 2);
    BitmapData user;
    // With a user buffer, Scan0 and Stride are input and must be set before the lock. Four pixels
    // of 3 bytes fill 12 bytes, already a multiple of 4.
    user.Scan0 = rgb.data();
    user.Stride = 12;
    ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat24bppRGB, &user), Ok);
    // 24-bit pixels lie in memory as blue, green, red, so 0x102030 reads as 30, 20, 10.
    EXPECT_EQ(rgb[0], 0x30);
    EXPECT_EQ(rgb[1], 0x20);
    EXPECT_EQ(rgb[2], 0x10);
    ASSERT_EQ(b.UnlockBits(&user), Ok);

    struct Bad { Rect rect; UINT flags; PixelFormat format; const char* what; };
    // The bitmap is 4 x 2. The first rectangle starts at 3 and is 2 wide, so it would end at 5.
    const Bad bad[] = {
        {Rect(3, 0, 2, 1), ImageLockModeRead, PixelFormat32bppARGB, "rectangle past the right edge"},
        {Rect(0, 0, 0, 1), ImageLockModeRead, PixelFormat32bppARGB, "empty rectangle"},
        {Rect(-1, 0, 1, 1), ImageLockModeRead, PixelFormat32bppARGB, "negative corner"},
        {Rect(0, 0, 1, 1), 0, PixelFormat32bppARGB, "neither read nor write"},
        {Rect(0, 0, 1, 1), ImageLockModeRead, PixelFormat8bppIndexed, "indexed lock"},
    };
    for (const auto& c : bad) {
        BitmapData d;
        EXPECT_EQ(b.LockBits(&c.rect, c.flags, c.format, &d), InvalidParameter) << c.what;
    }
    // No lock filled this record, so unlocking with it must be refused whatever its Reserved field
    // holds.
    BitmapData never;
    never.Reserved = 12345;
    EXPECT_EQ(b.UnlockBits(&never), WrongState);
}

TEST(Bitmap, ReadLocksShareAndAWriteLockIsAlone)
{
    Session gdi;
    Bitmap b(64, 64, PixelFormat32bppRGB);
    ASSERT_EQ(b.GetLastStatus(), Ok);
    BitmapData first, second, writer;
    ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &first), Ok);
    ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &second), Ok);
    // The locks ask for ARGB on an RGB bitmap, so each gets a converted buffer of its own.
    EXPECT_NE(first.Scan0, second.Scan0);
    EXPECT_EQ(b.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &writer), WrongState);
    {
        Graphics g(&b);
        SolidBrush brush(Color(255, 1, 2, 3));
        EXPECT_EQ(g.FillRectangle(&brush, 0, 0, 4, 4), WrongState) << "no drawing under a lock";
    }
    // Both readers have to leave before the write lock below can succeed; one remaining reader
    // would still block it.
    ASSERT_EQ(b.UnlockBits(&first), Ok);
    ASSERT_EQ(b.UnlockBits(&second), Ok);
    ASSERT_EQ(b.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &writer), Ok);
    EXPECT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &first), WrongState);
    ASSERT_EQ(b.UnlockBits(&writer), Ok);

    // Several sources lock one shared placeholder at once.
    std::vector<std::thread> readers;
    // The threads only count failures, and the main thread makes a single check after joining
    // them.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                BitmapData d;
                if (b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &d) != Ok) {
                    ++failures;
                    continue;
                }
                // The last of the 64 x 64 pixels, index 4095. Nothing has been painted, as the
                // fill was refused and the write lock changed nothing, so black must read as
                // opaque.
                if (static_cast<uint32_t*>(d.Scan0)[63 * 64 + 63] != 0xFF000000u)
                    ++failures;
                // Each successful lock is released in the same pass, also after a wrong pixel;
                // otherwise read locks would pile up on the bitmap.
                b.UnlockBits(&d);
            }
        });
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(failures.load(), 0);
}

// A 24-bit BMP of w x h written by FreeImage into memory, top row red, the rest blue.
std::vector<BYTE> BmpBytes(int w, int h)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        // FreeImage counts scan lines from the bottom, so picture row 0 is line h - 1.
        BYTE* row = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            row[x * 3 + FI_RGBA_RED] = y == 0 ? 255 : 0;
            row[x * 3 + FI_RGBA_GREEN] = 0;
            row[x * 3 + FI_RGBA_BLUE] = y == 0 ? 0 : 255;
        }
    }
    FIMEMORY* mem = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_BMP, dib, mem, 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(mem, &data, &size);
    // The acquired pointer belongs to the memory stream, so the bytes are copied before the stream
    // is closed.
    std::vector<BYTE> bytes(data, data + size);
    FreeImage_CloseMemory(mem);
    FreeImage_Unload(dib);
    return bytes;
}

TEST(Bitmap, ResourcesLoadAs32BitRgb)
{
    Session gdi;
    // The bytes, the image list and the table are static because they refer to each other by
    // pointer and the registration gets a pointer too; they stay valid after the test returns.
    static const std::vector<BYTE> bytes = BmpBytes(9, 5);
    static const UiImageRes images[] = {{4501, UiImage_Bitmap, bytes.data(), bytes.size(), 0, 0}};
    static const UiResourceTable table = {UiLanguage_English, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, images, 1,
                                          nullptr, 0};
    UiRegisterResourceTable(&table);

    std::unique_ptr<Bitmap> b(Bitmap::FromResource(nullptr, MAKEINTRESOURCEW(4501)));
    ASSERT_EQ(b->GetLastStatus(), Ok);
    EXPECT_EQ(b->GetWidth(), 9u);
    EXPECT_EQ(b->GetHeight(), 5u);
    // The resource holds 24-bit pixels, yet the bitmap must come out in 32 bits.
    EXPECT_EQ(b->GetPixelFormat(), PixelFormat32bppRGB);
    EXPECT_EQ(At(*b, 4, 0), 0xFFFF0000u) << "rows top-down";
    EXPECT_EQ(At(*b, 4, 4), 0xFF0000FFu);

    // An id that is not in the table gives an object with a failing status, so the pointer can be
    // used without a null check.
    std::unique_ptr<Bitmap> missing(Bitmap::FromResource(nullptr, MAKEINTRESOURCEW(4599)));
    EXPECT_NE(missing->GetLastStatus(), Ok);
    EXPECT_EQ(missing->GetWidth(), 0u);
}

TEST(Image, FilesThatCannotBeReadGiveAStatus)
{
    Session gdi;
    const std::string folder = WorkFolder();
    const std::string damaged = folder + "/damaged.png", text = folder + "/notes.png", bmp = folder + "/cut.bmp";
    {
        // The correct PNG signature lets the file be recognised; the 40 bytes after it are no
        // valid chunks.
        std::ofstream(damaged, std::ios::binary) << "\x89PNG\r\n\x1a\n" << std::string(40, '\x7f');
        std::ofstream(text) << "not a picture at all";
        const std::vector<BYTE> whole = BmpBytes(64, 64);
        // The whole file has 54 header bytes and 64 rows of 192 bytes. Cutting at 200 keeps the
        // header but only 146 bytes of pixels, less than one row.
        std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), 200);
    }
    struct Case { std::string path; const char* what; };
    const Case cases[] = {
        {folder + "/nothing-here.jpg", "missing file"},
        {folder, "a folder"},
        {damaged, "damaged PNG"},
        {text, "text under an image name"},
        {bmp, "BMP cut short"},
    };
    for (const auto& c : cases) {
        const std::wstring path = Wide(c.path);
        std::unique_ptr<Image> image(Image::FromFile(path.c_str()));
        ASSERT_NE(image, nullptr);
        const Status status = image->GetLastStatus();
        if (status == Ok) {
            // A decoder may recover what is there; it must then be a whole picture.
            EXPECT_GT(image->GetWidth(), 0u) << c.what;
            continue;
        }
        EXPECT_EQ(image->GetWidth(), 0u) << c.what;
        EXPECT_EQ(image->GetThumbnailImage(10, 10), nullptr) << c.what;
    }
    // The loop accepts any failure; these two cases must give an exact status. The text file shows
    // that the contents decide, not the .png in its name.
    std::unique_ptr<Image> missing(Image::FromFile(Wide(folder + "/nothing-here.jpg").c_str()));
    EXPECT_EQ(missing->GetLastStatus(), FileNotFound);
    std::unique_ptr<Image> notes(Image::FromFile(Wide(text).c_str()));
    EXPECT_EQ(notes->GetLastStatus(), UnknownImageFormat);
}

// Files in the depths and kinds the media reader turns into bits per pixel.
TEST(Image, ReportsThePixelFormatTheFileCameIn)
{
    Session gdi;
    struct Case { const char* file; FREE_IMAGE_FORMAT fif; FREE_IMAGE_TYPE type; int bpp; PixelFormat format; };
    const Case cases[] = {
        {"mono.bmp", FIF_BMP, FIT_BITMAP, 1, PixelFormat1bppIndexed},
        {"palette.png", FIF_PNG, FIT_BITMAP, 8, PixelFormat8bppIndexed},
        {"rgb565.bmp", FIF_BMP, FIT_BITMAP, 16, PixelFormat16bppRGB565},
        {"rgb.jpg", FIF_JPEG, FIT_BITMAP, 24, PixelFormat24bppRGB},
        {"rgb32.bmp", FIF_BMP, FIT_BITMAP, 32, PixelFormat32bppRGB},
        {"rgba.png", FIF_PNG, FIT_BITMAP, 32, PixelFormat32bppARGB},
        {"grey16.png", FIF_PNG, FIT_UINT16, 16, PixelFormat16bppGrayScale},
        {"rgb48.tif", FIF_TIFF, FIT_RGB16, 48, PixelFormat48bppRGB},
        {"rgba64.png", FIF_PNG, FIT_RGBA16, 64, PixelFormat64bppARGB},
    };
    for (const auto& c : cases) {
        // A depth of 16 does not tell 565 from 555, so the colour masks are passed. The 16-bit
        // grey case has the same depth but another type, hence the second condition.
        FIBITMAP* dib = c.bpp == 16 && c.type == FIT_BITMAP
                            ? FreeImage_Allocate(8, 4, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK)
                            : FreeImage_AllocateT(c.type, 8, 4, c.bpp);
        ASSERT_NE(dib, nullptr) << c.file;
        if (c.bpp <= 8) {
            RGBQUAD* palette = FreeImage_GetPalette(dib);
            // The three channels grow at different rates, so the palette is no grey ramp. Values
            // wrap at 256: entry 255 gets 255 * 7 = 1785, stored as 249.
            for (unsigned i = 0; i < FreeImage_GetColorsUsed(dib); ++i)
                palette[i] = RGBQUAD{BYTE(i * 7), BYTE(i * 3), BYTE(i), 0};
        }
        const std::string path = WorkFolder() + "/" + c.file;
        ASSERT_TRUE(FreeImage_Save(c.fif, dib, path.c_str(), 0)) << c.file;
        // The file is complete and the source picture freed, so what follows can only come from
        // reading the file.
        FreeImage_Unload(dib);
        Image image(Wide(path).c_str());
        ASSERT_EQ(image.GetLastStatus(), Ok) << c.file;
        EXPECT_EQ(image.GetPixelFormat(), c.format) << c.file;
        EXPECT_EQ(GetPixelFormatSize(image.GetPixelFormat()), UINT(c.bpp)) << c.file;
        EXPECT_EQ(image.GetWidth(), 8u) << c.file;
        // Whatever it came in, it locks as 32-bit pixels.
        Bitmap bitmap(Wide(path).c_str());
        BitmapData data;
        ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok) << c.file;
        // Eight pixels of 4 bytes make 32, whatever depth the file had.
        EXPECT_EQ(data.Stride, 32) << c.file;
        bitmap.UnlockBits(&data);
    }
}

TEST(Image, ThumbnailsScaleToTheSizeAsked)
{
    Session gdi;
    Bitmap b(346, 200, PixelFormat32bppRGB);
    {
        Graphics g(&b);
        SolidBrush green(Color(255, 0, 200, 0));
        g.FillRectangle(&green, 173, 0, 173, 200);   // right half green
    }
    // 346 / 200 * 173 is 299.29, cut to 299.
    const UINT height = 173, width = UINT(346.0 / 200.0 * 173);
    std::unique_ptr<Image> thumb(b.GetThumbnailImage(width, height));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetWidth(), width);
    EXPECT_EQ(thumb->GetHeight(), height);
    // The thumbnail comes back as an Image, and the cast relies on its being a Bitmap underneath.
    auto* t = static_cast<Bitmap*>(thumb.get());
    // The colours meet near x = 150 in the thumbnail. Columns 10 and 289 lie far from there, so
    // blending at the edge cannot change them.
    EXPECT_EQ(At(*t, 10, 80), 0xFF000000u);
    EXPECT_EQ(At(*t, int(width) - 10, 80), 0xFF00C800u);

    // Zero for both sides asks for the default size, while a single zero is refused below.
    std::unique_ptr<Image> fallback(b.GetThumbnailImage(0, 0));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetWidth(), 120u);
    EXPECT_EQ(b.GetThumbnailImage(0, 173), nullptr) << "one side zero";
}

TEST(Bitmap, CloneCopiesARectangleInAnotherFormat)
{
    Session gdi;
    Bitmap b(8, 8, PixelFormat32bppARGB);
    b.SetPixel(2, 3, Color(128, 10, 20, 30));
    // Pixel (2, 3) becomes (0, 0) of the part. Its colour 10, 20, 30 is 0A141E; the alpha of 128
    // is dropped, not blended in, and reads as opaque.
    std::unique_ptr<Bitmap> part(b.Clone(Rect(2, 3, 4, 4), PixelFormat32bppRGB));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetPixelFormat(), PixelFormat32bppRGB);
    EXPECT_EQ(At(*part, 0, 0), 0xFF0A141Eu);
    // The rectangle would reach 6 + 4 = 10 on a picture of 8, and it is refused rather than
    // clipped.
    EXPECT_EQ(b.Clone(Rect(6, 6, 4, 4), PixelFormat32bppARGB), nullptr) << "leaves the picture";
    std::unique_ptr<Image> whole(b.Clone());
    ASSERT_NE(whole, nullptr);
    // A clone without arguments keeps the format, so the alpha of 0x80 survives.
    EXPECT_EQ(At(*static_cast<Bitmap*>(whole.get()), 2, 3), 0x800A141Eu);
}

TEST(Bitmap, RotateFlipTurnsThePicture)
{
    Session gdi;
    // Unequal sides and a single red corner tell the turns apart. Rotate90FlipNone turns
    // clockwise: the top left corner goes to the top right, which is (1, 0) in a picture now 2
    // wide and 3 high.
    Bitmap b(3, 2, PixelFormat32bppARGB);
    b.SetPixel(0, 0, Color(255, 255, 0, 0));
    struct Case { RotateFlipType type; UINT w, h; int x, y; };
    const Case cases[] = {
        {RotateNoneFlipY, 3, 2, 0, 1},
        {RotateNoneFlipX, 3, 2, 2, 0},
        {Rotate90FlipNone, 2, 3, 1, 0},
        {Rotate180FlipNone, 3, 2, 2, 1},
    };
    for (const auto& c : cases) {
        // Each case turns a fresh clone, so the turns do not add up.
        std::unique_ptr<Image> copy(b.Clone());
        auto* t = static_cast<Bitmap*>(copy.get());
        ASSERT_EQ(t->RotateFlip(c.type), Ok);
        EXPECT_EQ(t->GetWidth(), c.w) << c.type;
        EXPECT_EQ(t->GetHeight(), c.h) << c.type;
        EXPECT_EQ(At(*t, c.x, c.y), 0xFFFF0000u) << c.type;
    }
}

}  // namespace
