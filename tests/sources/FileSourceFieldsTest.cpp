// Interlaced media off normal speed: the file source shows one field of a
// picture, made whole, chosen by where the media position lies in the frame
// or by the clip's field selection; at normal speed, or for progressive media,
// the picture stays as it is.

#include "sources/DecSubgraph.h"
#include "tests/sources/SourceMedia.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines of grey 50 and 200 in turn, kept exactly (lossless).
std::string Striped() {
    return testmedia::Ffmpeg("striped.mp4", "-f lavfi -i \"nullsrc=s=64x48:r=25,geq=lum='if(mod(Y,2),200,50)':cb=128:"
                                            "cr=128\" -frames:v 25 -c:v libx264 -qp 0 -pix_fmt yuv420p");
}

// The green of column 32 on every line of the picture handed out at clip time ms.
std::vector<int> Column(DecSubgraph& source, double ms) {
    source.Seek(int64_t(ms * 10000.0), 3000, 0, 0);
    source.WaitForPicture(3000);
    std::vector<int> column;
    MediaBuffer* out = nullptr;
    if (source.GetVideoFrame(&out, 0, 0, 0, 0, 0) != 0 || !out) return column;
    const std::vector<uint8_t> picture = sourcemedia::PictureOf(*out);
    for (int y = 0; y < out->height; ++y) column.push_back(picture[(size_t(y) * out->width + 32) * 4 + 1]);
    source.ReleaseVideoFrame();
    return column;
}

} // namespace

TEST(FileSourceFields, OffNormalSpeedOneFieldIsShownMadeWhole) {
    enum Shows { AS_IS, ODD_LINES, EVEN_LINES };
    struct Case {
        const char* label;
        int fieldOrder;
        int selection;
        float rate;
        double within;   // where the media position lies in the frame, 0..1
        Shows shows;
    };
    const Case cases[] = {
        {"progressive media at half speed", 0, 0, 0.5f, 0.1, AS_IS},
        {"interlaced at normal speed", 1, 0, 1.0f, 0.1, AS_IS},
        {"half speed, early in the frame: field 1", 1, 0, 0.5f, 0.1, ODD_LINES},
        {"half speed, late in the frame: field 2", 1, 0, 0.5f, 0.7, EVEN_LINES},
        {"the other field order swaps them", 2, 0, 0.5f, 0.1, EVEN_LINES},
        {"field order 2 with field 1 selected shows field 2", 2, 1, 0.5f, 0.7, EVEN_LINES},
        {"field 2 selected", 1, 2, 0.5f, 0.1, EVEN_LINES},
        {"progressive selected", 1, 3, 0.5f, 0.1, AS_IS},
        {"twice the speed: field 2", 1, 0, 2.0f, 0.1, EVEN_LINES},
    };
    std::vector<int> plain;
    {
        DecSubgraph source;
        source.m_ProjectWidth = 64;
        source.m_ProjectHeight = 48;
        ASSERT_EQ(source.Open(Striped().c_str(), 0, 0), 0);
        source.Pause();
        plain = Column(source, 200);
        ASSERT_EQ(plain.size(), 48u);
        ASSERT_GT(std::abs(plain[0] - plain[1]), 100) << "the lines differ in turn";
    }
    for (const Case& c : cases) {
        DecSubgraph source;
        source.m_ProjectWidth = 64;
        source.m_ProjectHeight = 48;
        ASSERT_EQ(source.Open(Striped().c_str(), c.fieldOrder, 0), 0) << c.label;
        source.Pause();
        source.m_Rate = c.rate;
        source.m_FieldSelection = c.selection;
        // Frame 5 of the media, at the clip time whose media time lies that far into it.
        std::vector<int> column = Column(source, (5 + c.within) * 40.0 / c.rate);
        ASSERT_EQ(column.size(), 48u) << c.label;
        for (int y = 0; y < 48; ++y) {
            int want = c.shows == AS_IS ? plain[y] : c.shows == ODD_LINES ? plain[1] : plain[0];
            EXPECT_NEAR(column[y], want, 1) << c.label << ", line " << y;
        }
    }
}
