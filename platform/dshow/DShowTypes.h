#pragma once
// Records, codes and constants of filter graphs. Format blocks are laid out byte
// for byte as the system reads them; AM_MEDIA_TYPE keeps the Windows field
// order and offsets up to its two pointers, which are 8 bytes wide on this host.

#include "platform/com/Com.h"

// Counts units of 100 nanoseconds, so one second is 10000000 and a frame at 25 per second lasts
// 400000.
typedef int64_t REFERENCE_TIME;
typedef LONG OAFilterState;
typedef LONG_PTR OAEVENT;
typedef intptr_t OAHWND;

#pragma pack(push, 2)
// The sizes add up without padding: 16 bytes up to biCompression, then six 4-byte fields, 40 in
// all. Packing by 2 lowers the alignment of the record, not the place of its fields.
struct tagBITMAPINFOHEADER_Q {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;          // positive: rows bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
#pragma pack(pop)
#ifndef TESSARO_HAS_BITMAPINFOHEADER
typedef tagBITMAPINFOHEADER_Q BITMAPINFOHEADER;
#endif
static_assert(sizeof(tagBITMAPINFOHEADER_Q) == 40);

#ifndef BI_RGB
#define BI_RGB 0
#define BI_BITFIELDS 3
#endif

struct RECT32 {
    int32_t left, top, right, bottom;
};
static_assert(sizeof(RECT32) == 16);

#pragma pack(push, 1)
// Packing by 1 keeps the record at 18 bytes. Natural alignment would round it up to 20 and shift
// whatever follows it, such as the extension in WAVEFORMATEXTENSIBLE.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;            // extra bytes after this record
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

#ifndef WAVE_FORMAT_PCM
#define WAVE_FORMAT_PCM 1
#endif
#define WAVE_FORMAT_IEEE_FLOAT 3
#define WAVE_FORMAT_EXTENSIBLE 0xFFFE

#pragma pack(push, 1)
// 18 + 2 + 4 + 16 bytes make 40, so Format.cbSize holds 22 for the part after the base record.
// SubFormat then names the real encoding, as the tag is just WAVE_FORMAT_EXTENSIBLE.
struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    WORD wValidBitsPerSample;
    DWORD dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

#pragma pack(push, 8)
struct VIDEOINFOHEADER {
    RECT32 rcSource;
    RECT32 rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    tagBITMAPINFOHEADER_Q bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);
static_assert(offsetof(VIDEOINFOHEADER, AvgTimePerFrame) == 40);
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48);

#define AMINTERLACE_IsInterlaced 0x00000001
#define AMINTERLACE_1FieldPerSample 0x00000002
#define AMINTERLACE_Field1First 0x00000004

// Matches VIDEOINFOHEADER up to byte 48; six DWORDs then push bmiHeader to byte 72. Code must
// check formattype before it picks one of the two, or it reads the bitmap header from the wrong
// place.
struct VIDEOINFOHEADER2 {
    RECT32 rcSource;
    RECT32 rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    DWORD dwInterlaceFlags;
    DWORD dwCopyProtectFlags;
    DWORD dwPictAspectRatioX;
    DWORD dwPictAspectRatioY;
    DWORD dwControlFlags;
    DWORD dwReserved2;
    tagBITMAPINFOHEADER_Q bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER2) == 112);
static_assert(offsetof(VIDEOINFOHEADER2, AvgTimePerFrame) == 40);
static_assert(offsetof(VIDEOINFOHEADER2, dwPictAspectRatioX) == 56);
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader) == 72);

struct MPEG1VIDEOINFO {
    VIDEOINFOHEADER hdr;
    DWORD dwStartTimeCode;
    DWORD cbSequenceHeader;
    // First byte of a header of cbSequenceHeader bytes. A block takes 96 + cbSequenceHeader bytes,
    // so size it from the offset; sizeof also counts this placeholder and tail padding.
    BYTE bSequenceHeader[1];
};
static_assert(offsetof(MPEG1VIDEOINFO, cbSequenceHeader) == 92);
static_assert(offsetof(MPEG1VIDEOINFO, bSequenceHeader) == 96);

struct MPEG2VIDEOINFO {
    VIDEOINFOHEADER2 hdr;
    DWORD dwStartTimeCode;
    DWORD cbSequenceHeader;
    DWORD dwProfile;
    DWORD dwLevel;
    DWORD dwFlags;
    DWORD dwSequenceHeader[1];
};
static_assert(offsetof(MPEG2VIDEOINFO, cbSequenceHeader) == 116);
static_assert(offsetof(MPEG2VIDEOINFO, dwSequenceHeader) == 132);
#pragma pack(pop)

struct DVINFO {
    DWORD dwDVAAuxSrc;
    DWORD dwDVAAuxCtl;
    DWORD dwDVAAuxSrc1;
    DWORD dwDVAAuxCtl1;
    DWORD dwDVVAuxSrc;
    DWORD dwDVVAuxCtl;
    DWORD dwDVReserved[2];
};
static_assert(sizeof(DVINFO) == 32);

// The media type record. Fields up to pUnk sit where Windows puts them; the
// pointers make it 88 bytes on this 64-bit host (72 on 32-bit Windows), so copy
// it by sizeof, never by a fixed count.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    // Tells which record pbFormat points to. It ends at byte 60, and four bytes of padding bring
    // pUnk to 64.
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    BYTE* pbFormat;         // CoTaskMemAlloc'ed, cbFormat bytes
};
static_assert(offsetof(AM_MEDIA_TYPE, subtype) == 16);
static_assert(offsetof(AM_MEDIA_TYPE, lSampleSize) == 40);
static_assert(offsetof(AM_MEDIA_TYPE, formattype) == 44);
static_assert(offsetof(AM_MEDIA_TYPE, pUnk) == 64);
static_assert(offsetof(AM_MEDIA_TYPE, pbFormat) == 80);
static_assert(sizeof(AM_MEDIA_TYPE) == 88);
typedef AM_MEDIA_TYPE DMO_MEDIA_TYPE;

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

#define MAX_PIN_NAME 128
#define MAX_FILTER_NAME 128

struct IBaseFilter;
struct IFilterGraph;

struct PIN_INFO {
    IBaseFilter* pFilter;   // with a reference; the caller releases it
    PIN_DIRECTION dir;
    wchar_t achName[MAX_PIN_NAME];
};

struct FILTER_INFO {
    wchar_t achName[MAX_FILTER_NAME];
    IFilterGraph* pGraph;   // with a reference, or null outside a graph
};

// Codes of the filter graph layer.
#define VFW_S_NO_MORE_ITEMS ((HRESULT)0x00040103)
// The VFW_S_ codes have the top bit clear, so SUCCEEDED accepts them; a caller that cares must
// compare with the exact code.
#define VFW_S_DUPLICATE_NAME ((HRESULT)0x0004022D)
#define VFW_S_STATE_INTERMEDIATE ((HRESULT)0x00040237)
#define VFW_S_PARTIAL_RENDER ((HRESULT)0x00040242)
#define VFW_S_CANT_CUE ((HRESULT)0x00040268)
#define VFW_E_INVALIDMEDIATYPE ((HRESULT)0x80040200)
#define VFW_E_ALREADY_CONNECTED ((HRESULT)0x80040204)
#define VFW_E_FILTER_ACTIVE ((HRESULT)0x80040205)
#define VFW_E_NO_ACCEPTABLE_TYPES ((HRESULT)0x80040207)
#define VFW_E_INVALID_DIRECTION ((HRESULT)0x80040208)
#define VFW_E_NOT_CONNECTED ((HRESULT)0x80040209)
#define VFW_E_ENUM_OUT_OF_SYNC ((HRESULT)0x80040203)
#define VFW_E_NOT_FOUND ((HRESULT)0x80040216)
#define VFW_E_CANNOT_CONNECT ((HRESULT)0x80040217)
#define VFW_E_CANNOT_RENDER ((HRESULT)0x80040218)
#define VFW_E_NOT_STOPPED ((HRESULT)0x80040224)
#define VFW_E_WRONG_STATE ((HRESULT)0x80040227)
#define VFW_E_TYPE_NOT_ACCEPTED ((HRESULT)0x8004022A)
#define VFW_E_INVALID_FILE_FORMAT ((HRESULT)0x8004022F)
#define VFW_E_NOT_IN_GRAPH ((HRESULT)0x8004025F)
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040265)
#define VFW_E_DUPLICATE_NAME ((HRESULT)0x8004028E)
#define VFW_E_FILE_NOT_FOUND_Q HRESULT_FROM_WIN32(2)

// Events of IMediaEventEx.
#define EC_COMPLETE 0x01
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03

// IMediaSeeking flags and capabilities.
#define AM_SEEKING_NoPositioning 0x0
#define AM_SEEKING_AbsolutePositioning 0x1
#define AM_SEEKING_RelativePositioning 0x2
// Both low bits set, so this is a value of its own: mask with AM_SEEKING_PositioningBitsMask and
// compare, since testing the absolute bit alone would match it too.
#define AM_SEEKING_IncrementalPositioning 0x3
#define AM_SEEKING_PositioningBitsMask 0x3
#define AM_SEEKING_SeekToKeyFrame 0x4
#define AM_SEEKING_ReturnTime 0x8
#define AM_SEEKING_Segment 0x10
#define AM_SEEKING_NoFlush 0x20

#define AM_SEEKING_CanSeekAbsolute 0x1
#define AM_SEEKING_CanSeekForwards 0x2
#define AM_SEEKING_CanSeekBackwards 0x4
#define AM_SEEKING_CanGetCurrentPos 0x8
#define AM_SEEKING_CanGetStopPos 0x10
#define AM_SEEKING_CanGetDuration 0x20
#define AM_SEEKING_CanPlayBackwards 0x40

#define INFINITE_Q 0xFFFFFFFFu
