#pragma once
// Media for the source tests, made with the ffmpeg program once per test
// program: pictures whose grey level tells their frame number, so a test can
// see exactly which frame a source delivered.

#include "tests/platform/dshow/TestMedia.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace sourcemedia {

// frames pictures of 64 x 48 at rate, frame n with luma 16 + 3n; options add codec and container.
inline std::string Counted(const std::string& name, const std::string& rate, int frames, const std::string& options,
                           bool audio = false, const std::string& size = "64x48") {
    std::string path = testmedia::WorkFolder() + "/" + name;
    if (testmedia::Exists(path)) return path;
    std::string command = "ffmpeg -y -v error -f lavfi -i \"nullsrc=s=" + size + ":r=" + rate +
                          ",geq=lum='16+3*N':cb=128:cr=128\" ";
    if (audio) command += "-f lavfi -i sine=frequency=440:sample_rate=48000 -ac 2 -shortest ";
    command += "-frames:v " + std::to_string(frames) + " ";
    command += options + " '" + path + "' < /dev/null";
    if (std::system(command.c_str()) != 0) std::remove(path.c_str());
    return path;
}

// The frame number a grey pixel (B, G, R, A) of Counted media stands for.
inline int FrameOf(const uint8_t* pixel) {
    return int(std::lround(double(pixel[1]) / (3.0 * 255.0 / 219.0)));
}

} // namespace sourcemedia

#include "kernel/MediaBuffer.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PlanarPicture.h"

#include <gtest/gtest.h>
#include <vector>

namespace sourcemedia {

// The 32-bit picture (B, G, R, A, bottom-up) of a picture a source handed out:
// its own, or its decoder's unconverted picture converted at its size as the mixer does.
inline std::vector<uint8_t> PictureOf(const MediaBuffer& frame) {
    const size_t bytes = size_t(frame.width) * size_t(std::abs(frame.height)) * 4;
    if (frame.format != MEDIA_FORMAT_PLANAR) return std::vector<uint8_t>(frame.data, frame.data + bytes);
    std::vector<uint8_t> picture(bytes);
    CImageConverter* converter = GetConvInstance(-1, 1, nullptr, frame.width, std::abs(frame.height), 0, 0);
    tagPicProps props;
    props.format = MEDIA_FORMAT_ARGB32;
    props.width = frame.width;
    props.height = std::abs(frame.height);
    if (converter)
        converter->Img_ConvertPlanes(reinterpret_cast<const PlanarPicture*>(frame.data), picture.data(), &props, nullptr);
    ReleaseConvInstance(converter);
    return picture;
}

} // namespace sourcemedia

namespace sourcemedia {

// The image library is started and released once per program, as the application does.
class ConverterLibrary : public ::testing::Environment {
public:
    void SetUp() override { InitConverterLib(); }
    void TearDown() override { ReleaseConverterLib(); }
};
inline ::testing::Environment* const g_converterLibrary = ::testing::AddGlobalTestEnvironment(new ConverterLibrary);

} // namespace sourcemedia
