/*
 * Takes the file's size first, checks the header against it, and only then makes room for the body
 * and reads it.
 */
#include "monitor/WaveFormFile.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>

WaveFormFileResult ReadWaveFormFile(const std::string& hostPath, WaveFormEnvelope* out)
{
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0)
        return WFM_MISSING;
    if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) < sizeof(CWaveFormHeader))
        return WFM_DAMAGED;
    // The size test above keeps this subtraction from wrapping.
    const uint64_t bodyBytes = uint64_t(st.st_size) - sizeof(CWaveFormHeader);
    std::ifstream in(hostPath, std::ios::binary);
    CWaveFormHeader header;
    if (!in || !in.read(reinterpret_cast<char*>(&header), sizeof header))
        return WFM_DAMAGED;
    const uint32_t bits = header.m_BitsPerSample;
    // NaN would slip through both range comparisons, hence isfinite. The zero-channel test must
    // come before the remainder, which divides by the channel count. A step takes 4 bytes per
    // channel, so 800 stereo bytes are 100 steps.
    if (std::memcmp(header.m_Magic, "ENVL", 4) != 0 || header.m_HeaderSize != sizeof header ||
        header.m_Channels == 0 || header.m_Channels > WFM_MAX_CHANNELS || (bits != 16 && bits != 24 && bits != 32) ||
        !std::isfinite(header.m_StepsPerSecond) || header.m_StepsPerSecond <= 0.0f ||
        header.m_StepsPerSecond > 100000.0f || bodyBytes > WFM_MAX_BODY ||
        bodyBytes % (uint64_t(header.m_Channels) * 4) != 0)
        return WFM_DAMAGED;
    out->header = header;
    out->body.assign(size_t(bodyBytes / 2), 0);
    // An empty body counts as loaded, with zero steps. After a short read the header stays in out.
    if (bodyBytes && !in.read(reinterpret_cast<char*>(out->body.data()), std::streamsize(bodyBytes))) {
        out->body.clear();
        return WFM_DAMAGED;
    }
    return WFM_LOADED;
}
