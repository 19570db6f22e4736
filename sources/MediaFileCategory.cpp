/*
 * Sorts media files by the text of their names, and output pins by the first media type they
 * offer. GetMediaFileCategory lower-cases the extension and tries the tables in a fixed order,
 * where the first match wins. The pin functions share one path: Judge fetches the type through
 * FirstType, runs a test on it and frees it. A null pin, or one that offers no type, therefore
 * answers false or 0. The functions keep no state between calls, and on the name side just
 * IsSequenceName goes to the disk.
 */
#include "sources/MediaFileInfo.h"

#include "platform/win32/File.h"
#include "sources/DShowHelpers.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// These extensions also stand in kStill. A name that fails IsSequenceName, such as "logo.tga",
// falls through to that table and becomes a still.
const char* const kSequence[] = {".tga", ".bmp", ".jpg"};
const char* const kStill[] = {".iff", ".dxf", ".gif", ".cgm", ".cmx", ".cdr", ".eps", ".ps", ".fpx", ".img",
                              ".jpg", ".jif", ".jpeg", ".kdc", ".pcd", ".pic", ".pct", ".mac", ".drw", ".msp",
                              ".psp", ".pic", ".psd", ".pbm", ".ppm", ".raw", ".rgb", ".rgba", ".ras", ".tif",
                              ".exr", ".tiff", ".tga", ".emf", ".clp", ".wmf", ".bmp", ".dib", ".wpg", ".dcx",
                              ".pcx"};
const char* const kAudioVideo[] = {".avi", ".dv", ".flm", ".mpeg", ".mpe", ".mp4", ".mpg", ".mpgi", ".m2v",
                                   ".m2t", ".m2ts", ".mts", ".mkv", ".mov", ".vob", ".wmv", ".asf", ".dps",
                                   ".ltv", ".dva", ".mxf", ".ltv", ".flv", ".blt", ".swf", ".264", ".ts"};
// ".dva" is in kAudioVideo too, and that table is tried first, so a ".dva" file is classed as
// MEDIA_AUDIO_VIDEO.
const char* const kAudio[] = {".wav", ".mp3", ".aif", ".mpa", ".wma", ".dva", ".m4a"};
const char* const kMpeg[] = {".mpeg", ".mpe", ".mpg", ".m2v", ".m2t", ".m2ts", ".vob", ".mpgi", ".ts"};

// The text from the last "." on, lower-cased; empty without one.
std::string Extension(const char* path) {
    if (!path) return {};
    // The search covers the whole path, so a dot in a folder name counts when the file has none:
    // "a.b/clip" gives ".b/clip", which matches no table entry.
    const char* dot = std::strrchr(path, '.');
    if (!dot) return {};
    std::string ext(dot);
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // bytes above 127 would be with a signed char.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

template <size_t N>
bool InTable(const std::string& ext, const char* const (&table)[N]) {
    for (const char* entry : table)
        if (ext == entry) return true;
    return false;
}

// A numbered picture belongs to a sequence when at least two digits follow an underscore and an
// index file exists. For "shot_0001.tga" the scan counts four digits, stops at "_" and looks for
// "shot_.xml".
bool IsSequenceName(const char* path) {
    const char* dot = std::strrchr(path, '.');
    if (!dot) return false;
    const char* p = dot - 1;
    int digits = 0;
    while (p > path && std::isdigit(static_cast<unsigned char>(*p))) {
        ++digits;
        --p;
    }
    // The digit count is tested first, so *p is read after at least two steps back from the dot.
    if (digits < 2 || *p != '_') return false;
    std::string xml(path, size_t(p - path) + 1);
    xml += ".xml";
    return GetFileAttributesA(xml.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The first media type the pin offers, or null; the caller deletes it.
AM_MEDIA_TYPE* FirstType(IPin* pin) {
    if (!pin) return nullptr;
    IEnumMediaTypes* e = nullptr;
    if (FAILED(pin->EnumMediaTypes(&e)) || !e) return nullptr;
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG got = 0;
    // Next answers S_FALSE when it has fewer types than asked for, so anything but S_OK means
    // there is none.
    if (e->Next(1, &mt, &got) != S_OK) mt = nullptr;
    e->Release();
    return mt;
}

template <class Test>
auto Judge(IPin* pin, Test test) {
    AM_MEDIA_TYPE* mt = FirstType(pin);
    // The answer takes the return type of the test and starts as false or 0, which is what a pin
    // without a type gets.
    decltype(test(*mt)) answer{};
    if (mt) {
        // The type is freed right after the test, so a test must return a plain value and nothing
        // that points into the type.
        answer = test(*mt);
        DeleteMediaType(mt);
    }
    return answer;
}

bool IsDvSubtype(const GUID& s) {
    return s == MEDIASUBTYPE_dvsd || s == MEDIASUBTYPE_dv25 || s == MEDIASUBTYPE_dv50 || s == MEDIASUBTYPE_dvhd ||
           s == MEDIASUBTYPE_CDVC || s == MEDIASUBTYPE_dvh1;
}

} // namespace

int GetMediaFileCategory(const char* path) {
    std::string ext = Extension(path);
    if (ext.empty()) return MEDIA_NONE;
    // Must come before the kStill test, which would claim the same extensions.
    if (InTable(ext, kSequence) && IsSequenceName(path)) return MEDIA_SEQUENCE;
    if (InTable(ext, kStill)) return MEDIA_STILL;
    if (InTable(ext, kAudioVideo)) return MEDIA_AUDIO_VIDEO;
    if (InTable(ext, kAudio)) return MEDIA_AUDIO;
    if (ext == ".dmx") return MEDIA_DMX;
    if (ext == ".pag") return MEDIA_PAGE;
    if (ext == ".efx") return MEDIA_EFFECT;
    return MEDIA_NONE;
}

bool IsMxfFile(const char* path) { return Extension(path) == ".mxf"; }
bool IsMovFile(const char* path) { return Extension(path) == ".mov"; }
bool IsMtsFile(const char* path) { return Extension(path) == ".mts"; }
bool IsMkvFile(const char* path) { return Extension(path) == ".mkv"; }
bool IsAviFile(const char* path) { return Extension(path) == ".avi"; }
bool IsWavFile(const char* path) { return Extension(path) == ".wav"; }
bool IsDpsFile(const char* path) { return Extension(path) == ".dps" || Extension(path) == ".dva"; }
bool IsBltFile(const char* path) { return Extension(path) == ".blt"; }
bool IsMp4File(const char* path) { return Extension(path) == ".mp4"; }
bool IsMpegFile(const char* path) { return InTable(Extension(path), kMpeg); }
// A null path gives an empty extension, so the && stops before strstr is reached. "IMG_" is
// matched with its case and anywhere in the path.
bool IsCameraBmpFile(const char* path) { return Extension(path) == ".bmp" && std::strstr(path, "IMG_"); }

bool IsMpeg2VideoPin(IPin* pin) {
    return Judge(pin, [](const AM_MEDIA_TYPE& t) {
        return t.majortype == MEDIATYPE_Video &&
               (t.subtype == MEDIASUBTYPE_MPEG2_VIDEO || t.subtype == MEDIASUBTYPE_MPEG2_VIDEO_ALT);
    });
}

bool IsAc3AudioPin(IPin* pin) {
    return Judge(pin, [](const AM_MEDIA_TYPE& t) {
        return t.majortype == MEDIATYPE_Audio && t.subtype == MEDIASUBTYPE_DOLBY_AC3;
    });
}

bool IsPcmAudioPin(IPin* pin) {
    return Judge(pin, [](const AM_MEDIA_TYPE& t) {
        return t.majortype == MEDIATYPE_Audio && t.subtype == MEDIASUBTYPE_PCM;
    });
}

// 1 is an interleaved DV stream, which the probes send through a DV splitter first; 2 is DV as
// plain video, which goes straight to a decoder; 0 is neither.
int GetDvPinKind(IPin* pin) {
    return Judge(pin, [](const AM_MEDIA_TYPE& t) {
        if (t.majortype == MEDIATYPE_Interleaved && t.formattype == FORMAT_DvInfo) return 1;
        if (t.majortype == MEDIATYPE_Video && IsDvSubtype(t.subtype)) return 2;
        return 0;
    });
}

bool IsXvidPin(IPin* pin) {
    return Judge(pin, [](const AM_MEDIA_TYPE& t) {
        return t.majortype == MEDIATYPE_Video && t.subtype == MEDIASUBTYPE_XVID;
    });
}

bool IsMjpgPin(IPin* pin) {
    return Judge(pin, [](const AM_MEDIA_TYPE& t) {
        return t.majortype == MEDIATYPE_Video && t.subtype == MEDIASUBTYPE_MJPG;
    });
}

bool IsUncompressedVideoPin(IPin* pin) {
    return Judge(pin, [](const AM_MEDIA_TYPE& t) {
        const GUID& s = t.subtype;
        return t.majortype == MEDIATYPE_Video &&
               (s == MEDIASUBTYPE_YUY2 || s == MEDIASUBTYPE_YVYU || s == MEDIASUBTYPE_UYVY ||
                s == MEDIASUBTYPE_RGB24 || s == MEDIASUBTYPE_RGB32 || s == MEDIASUBTYPE_ARGB32);
    });
}

bool IsMj2Pin(IPin* pin) {
    return Judge(pin, [](const AM_MEDIA_TYPE& t) {
        return t.majortype == MEDIATYPE_Video && (t.subtype == MEDIASUBTYPE_MJ2C || t.subtype == MEDIASUBTYPE_mjp2);
    });
}

// The numbers are a contract with the probes in MediaInfoReader: ProbeSplit picks its decoder by
// them and ProbeMxf tests for 6. Renumbering here means changing both.
int GetVideoCodecKind(IPin* pin) {
    return Judge(pin, [](const AM_MEDIA_TYPE& t) {
        const GUID& s = t.subtype;
        if (t.majortype != MEDIATYPE_Video) return 0;
        if (s == MEDIASUBTYPE_AVC1) return 1;
        if (s == MEDIASUBTYPE_H264_ALT) return 6;
        if (s == MEDIASUBTYPE_MPEG2_VIDEO) return 2;
        if (IsDvSubtype(s)) return 4;
        if (s == MEDIASUBTYPE_jpeg) return 5;
        if (s == MEDIASUBTYPE_MJ2C || s == MEDIASUBTYPE_mjp2) return 7;
        if (s == MEDIASUBTYPE_apch) return 8;
        if (s == MEDIASUBTYPE_WVC3) return 9;
        return 0;
    });
}

int GetAudioCodecKind(IPin* pin) {
    return Judge(pin, [](const AM_MEDIA_TYPE& t) {
        const GUID& s = t.subtype;
        if (t.majortype != MEDIATYPE_Audio) return 0;
        if (s == MEDIASUBTYPE_LPCM_ALT || s == MEDIASUBTYPE_DVD_LPCM_AUDIO) return 1;
        if (s == MEDIASUBTYPE_DOLBY_AC3) return 2;
        if (s == MEDIASUBTYPE_MPEG_AUDIO_ALT) return 3;
        return 0;
    });
}

double RoundToMultiple(double value, double step) {
    if (step == 0) return value;
    // Halves round up: with a step of 40, 59 gives 40 and 60 gives 80. Because of floor this holds
    // below zero as well, so -20 gives 0 and -21 gives -40.
    return step * std::floor((value + step / 2) / step);
}
