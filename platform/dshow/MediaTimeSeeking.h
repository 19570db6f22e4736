#pragma once
// The time-format half of IMediaSeeking for objects that seek in media time
// only: everything but the positions, the rate and the capabilities.

#include "platform/dshow/DShowInterfaces.h"

namespace dshow {

class MediaTimeSeeking : public IMediaSeeking {
public:
    HRESULT CheckCapabilities(DWORD* caps) override;
    HRESULT IsFormatSupported(const GUID* format) override;
    HRESULT QueryPreferredFormat(GUID* format) override;
    HRESULT GetTimeFormat(GUID* format) override;
    HRESULT IsUsingTimeFormat(const GUID* format) override;
    HRESULT SetTimeFormat(const GUID* format) override;
    HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                              const GUID* sourceFormat) override;
};

} // namespace dshow
