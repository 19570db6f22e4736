/*
 * Saves bitmaps through the encoders and loads or measures the files to see what survived.
 * PaintBands supplies a picture with known colours, Quality builds the encoder parameter, and
 * GetEncoderClsid turns a MIME type into the class id that Save needs. Files go to WorkFolder and
 * are left there, so a test has to cope with what an earlier run wrote. Failed saves are covered
 * too: they must answer an error and leave existing files and folders alone.
 */
#include "GdiPlusSession.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/stat.h>

using namespace Gdiplus;
using gdiplus_test::At;
using gdiplus_test::GetEncoderClsid;
using gdiplus_test::Session;
using gdiplus_test::Wide;
using gdiplus_test::WorkFolder;

namespace {

// Answers -1 when stat fails, which keeps a missing file apart from an empty one.
long FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Four flat colour bands, the last one half transparent.
void PaintBands(Bitmap& b)
{
    const ARGB bands[4] = {0xFFE01010, 0xFF10C020, 0xFF2030D0, 0x80F0F0F0};
    Graphics g(&b);
    // With blending on, the last band would be mixed with what is already there instead of being
    // stored with alpha 0x80.
    g.SetCompositingMode(CompositingModeSourceCopy);
    // The division drops a remainder, so the width should be a multiple of 4 for the bands to
    // cover the bitmap; 64 gives bands of 16.
    const int w = int(b.GetWidth()) / 4;
    for (int i = 0; i < 4; ++i) {
        SolidBrush brush{Color(bands[i])};
        g.FillRectangle(&brush, i * w, 0, w, int(b.GetHeight()));
    }
}

// The result holds the caller's pointer and not the number, so the variable must outlive each Save
// that uses the parameters.
EncoderParameters Quality(ULONG* value)
{
    EncoderParameters p;
    p.Count = 1;
    p.Parameter[0].Guid = EncoderQuality;
    p.Parameter[0].Type = EncoderParameterValueTypeLong;
    p.Parameter[0].NumberOfValues = 1;
    p.Parameter[0].Value = value;
    return p;
}

TEST(Encoders, FoundByMimeTypeInTheHomePlatformsOrder)
{
    Session gdi;
    // The index is the encoder's place in the list, and -1 means not found. The lookup compares
    // case, so image/JPEG finds nothing.
    struct Case { const WCHAR* mime; int index; };
    const Case cases[] = {
        {L"image/bmp", 0}, {L"image/jpeg", 1}, {L"image/gif", 2}, {L"image/tiff", 3}, {L"image/png", 4},
        {L"image/tga", -1}, {L"image/JPEG", -1},
    };
    for (const auto& c : cases) {
        CLSID clsid{};
        EXPECT_EQ(GetEncoderClsid(c.mime, &clsid), c.index);
    }
    UINT num = 0, size = 0;
    ASSERT_EQ(GetImageEncodersSize(&num, &size), Ok);
    // The size reported by the layer also counts the texts the entries point to; a buffer for the
    // bare structures is therefore too small.
    std::vector<uint8_t> small(sizeof(ImageCodecInfo) * num);
    EXPECT_EQ(GetImageEncoders(num, UINT(small.size()), reinterpret_cast<ImageCodecInfo*>(small.data())),
              InvalidParameter) << "no room for the texts";
}

TEST(Encoders, EachFormatSavesAndLoadsBack)
{
    Session gdi;
    Bitmap source(64, 16, PixelFormat32bppARGB);
    PaintBands(source);
    ULONG best = 100;
    const EncoderParameters quality = Quality(&best);
    // The tolerance is per colour component: 0 for the formats that must give back exact colours,
    // more for JPEG's losses and GIF's palette. The loaded format is part of the contract as well.
    struct Case { const WCHAR* mime; const char* file; int tolerance; PixelFormat loaded; bool keepsAlpha; };
    const Case cases[] = {
        {L"image/bmp", "bands.bmp", 0, PixelFormat32bppRGB, false},
        {L"image/jpeg", "bands.jpg", 12, PixelFormat24bppRGB, false},
        {L"image/gif", "bands.gif", 8, PixelFormat8bppIndexed, false},
        {L"image/tiff", "bands.tif", 0, PixelFormat32bppARGB, true},
        {L"image/png", "bands.png", 0, PixelFormat32bppARGB, true},
    };
    for (const auto& c : cases) {
        CLSID clsid;
        ASSERT_GE(GetEncoderClsid(c.mime, &clsid), 0);
        const std::string path = WorkFolder() + "/" + c.file;
        // Without this, a file from an earlier run could pass for the result of this save.
        std::remove(path.c_str());
        ASSERT_EQ(source.Save(Wide(path).c_str(), &clsid, &quality), Ok) << c.file;
        Bitmap loaded(Wide(path).c_str());
        ASSERT_EQ(loaded.GetLastStatus(), Ok) << c.file;
        EXPECT_EQ(loaded.GetWidth(), 64u) << c.file;
        EXPECT_EQ(loaded.GetHeight(), 16u) << c.file;
        EXPECT_EQ(loaded.GetPixelFormat(), c.loaded) << c.file;
        for (int band = 0; band < 4; ++band) {
            // Samples the middle of a band, at x = 8, 24, 40 and 56, away from the edges where
            // JPEG mixes neighbours.
            const int x = band * 16 + 8, y = 8;
            const Color want(At(source, x, y)), got(At(loaded, x, y));
            EXPECT_NEAR(got.GetR(), want.GetR(), c.tolerance) << c.file << " band " << band;
            EXPECT_NEAR(got.GetG(), want.GetG(), c.tolerance) << c.file << " band " << band;
            EXPECT_NEAR(got.GetB(), want.GetB(), c.tolerance) << c.file << " band " << band;
            // Where alpha is not kept the pixel must load as opaque, with its colour still
            // unblended.
            EXPECT_EQ(got.GetA(), c.keepsAlpha ? want.GetA() : 255) << c.file << " band " << band;
        }
    }
}

TEST(Encoders, JpegQualityChangesTheFile)
{
    Session gdi;
    Bitmap noisy(128, 128, PixelFormat24bppRGB);
    uint32_t seed = 7;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // A fixed seed and wrapping unsigned arithmetic give the same noise on each run. Noise
            // compresses badly, which makes the effect of quality on the file size plain.
            seed = seed * 1664525u + 1013904223u;
            noisy.SetPixel(x, y, Color(BYTE(seed >> 24), BYTE(seed >> 16), BYTE(x * 2)));
        }
    CLSID jpeg;
    ASSERT_GE(GetEncoderClsid(L"image/jpeg", &jpeg), 0);
    long sizes[2];
    const ULONG qualities[2] = {10, 100};
    for (int i = 0; i < 2; ++i) {
        // A local copy is needed because Quality takes a pointer to a non-const value.
        ULONG q = qualities[i];
        const EncoderParameters params = Quality(&q);
        const std::string path = WorkFolder() + "/noisy" + std::to_string(q) + ".jpg";
        ASSERT_EQ(noisy.Save(Wide(path).c_str(), &jpeg, &params), Ok);
        sizes[i] = FileSize(path);
    }
    EXPECT_LT(sizes[0] * 2, sizes[1]) << "quality 10 against 100";
}

TEST(Encoders, AFailedSaveLeavesWhatWasThere)
{
    Session gdi;
    Bitmap b(8, 8);
    CLSID png;
    ASSERT_GE(GetEncoderClsid(L"image/png", &png), 0);
    const std::string folder = WorkFolder();
    EXPECT_NE(b.Save(Wide(folder + "/no/such/folder/x.png").c_str(), &png), Ok);

    // A folder in the way of the file: the save fails and the folder stays.
    const std::string blocked = folder + "/blocked.png";
    ::mkdir(blocked.c_str(), 0755);
    EXPECT_NE(b.Save(Wide(blocked).c_str(), &png), Ok);
    struct stat st;
    // The result of mkdir is not looked at, since the folder may stand from an earlier run; this
    // proves it exists and was not replaced.
    ASSERT_EQ(stat(blocked.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    const std::string kept = folder + "/kept.png";
    // The temporary stream closes at the end of the statement, so the three bytes are on disk
    // before the save is tried.
    std::ofstream(kept) << "old";
    CLSID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_NE(b.Save(Wide(kept).c_str(), &unknown), Ok);
    // Still the three bytes of the old text: an unknown encoder must be refused before the target
    // is truncated.
    EXPECT_EQ(FileSize(kept), 3);
    EXPECT_EQ(b.Save(nullptr, &png), InvalidParameter);
    EXPECT_EQ(b.Save(Wide(kept).c_str(), nullptr), InvalidParameter);
}

// The still export of the thumbnail server: the caller's bottom-up ARGB
// pixels drawn into a new bitmap, flipped, saved at quality 100.
TEST(Encoders, BottomUpPixelsExportUpright)
{
    Session gdi;
    const int w = 16, h = 8;
    std::vector<uint32_t> pixels(size_t(w) * h, 0xFF0000FF);
    for (int x = 0; x < w; ++x)
        pixels[size_t(h - 1) * w + x] = 0xFFFF0000;   // the last row in memory is the top on screen
    // The bitmap works on the caller's memory with a stride of w * 4 bytes, so pixels must outlive
    // it.
    Bitmap over(w, h, w * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()));
    Bitmap copy(w, h, PixelFormat32bppARGB);
    {
        Graphics g(&copy);
        ASSERT_EQ(g.DrawImage(&over, 0, 0, w, h), Ok);
    }
    // The drawing keeps the memory order, with red in the last row; the flip brings red to row 0,
    // as the checks on the loaded file expect.
    ASSERT_EQ(copy.RotateFlip(RotateNoneFlipY), Ok);
    CLSID bmp;
    ASSERT_GE(GetEncoderClsid(L"image/bmp", &bmp), 0);
    ULONG q = 100;
    const EncoderParameters params = Quality(&q);
    const std::string path = WorkFolder() + "/export.bmp";
    ASSERT_EQ(copy.Save(Wide(path).c_str(), &bmp, &params), Ok);
    Bitmap back(Wide(path).c_str());
    ASSERT_EQ(back.GetLastStatus(), Ok);
    EXPECT_EQ(At(back, 3, 0), 0xFFFF0000u);
    EXPECT_EQ(At(back, 3, h - 1), 0xFF0000FFu);
}

}  // namespace
