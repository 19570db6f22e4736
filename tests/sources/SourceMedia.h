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
