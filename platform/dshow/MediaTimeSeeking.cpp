/*
 * Answers the time-format questions of IMediaSeeking for a single format, media time, and keeps no
 * state. Derived classes supply GetCapabilities, which CheckCapabilities calls.
 */
#include "platform/dshow/MediaTimeSeeking.h"

namespace dshow {

HRESULT MediaTimeSeeking::CheckCapabilities(DWORD* caps) {
    if (!caps) return E_POINTER;
    DWORD mine = 0, asked = *caps;
    GetCapabilities(&mine);
    *caps &= mine;
    // Asked for bits 0111 with 0101 on offer, it leaves 0101 and returns S_FALSE; no common bit
    // gives E_FAIL, and asking for nothing gives S_OK.
    return *caps == asked ? S_OK : *caps ? S_FALSE : E_FAIL;
}
HRESULT MediaTimeSeeking::IsFormatSupported(const GUID* format) {
    if (!format) return E_POINTER;
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}
HRESULT MediaTimeSeeking::QueryPreferredFormat(GUID* format) {
    if (!format) return E_POINTER;
    *format = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}
HRESULT MediaTimeSeeking::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }
HRESULT MediaTimeSeeking::IsUsingTimeFormat(const GUID* format) { return IsFormatSupported(format); }
HRESULT MediaTimeSeeking::SetTimeFormat(const GUID* format) {
    if (!format) return E_POINTER;
    // TIME_FORMAT_NONE is accepted but changes nothing: GetTimeFormat still answers media time.
    return *format == TIME_FORMAT_MEDIA_TIME || *format == TIME_FORMAT_NONE ? S_OK : E_INVALIDARG;
}
HRESULT MediaTimeSeeking::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                            const GUID* sourceFormat) {
    if (!target) return E_POINTER;
    // A null format stands for the current one, so the value passes through unconverted.
    bool t = !targetFormat || *targetFormat == TIME_FORMAT_MEDIA_TIME;
    bool s = !sourceFormat || *sourceFormat == TIME_FORMAT_MEDIA_TIME;
    if (!t || !s) return E_INVALIDARG;
    *target = source;
    return S_OK;
}

} // namespace dshow
