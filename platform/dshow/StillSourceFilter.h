#pragma once
// The still-picture source behind the TGA, BMP and JPG source class ids: loads
// any picture FreeImage reads (BMP, TGA, JPG, PNG, TIF, ...) and offers it as
// one RGB32 picture (ARGB32 when the file has transparency), bottom-up, time 0
// to one frame, followed by the end of the stream. A duration of 0 says it is
// a still.
//
// An image sequence is a numbered file name_0001.ext with name_.xml beside it:
// the source then plays name_0001.ext, name_0002.ext, ... (same digit count)
// up to the first missing number, at 25 pictures per second, every picture at
// the size of the first.

#include "platform/dshow/FilterBase.h"
#include "platform/dshow/MediaSample.h"
#include "platform/dshow/MediaTimeSeeking.h"
#include "platform/dshow/PrivateInterfaces.h"

#include <thread>

namespace dshow {

class StillSourceFilter : public FilterBase, public IFileSourceFilter, public MediaTimeSeeking, public IQImageInfo {
public:
    explicit StillSourceFilter(REFCLSID clsid);
    ~StillSourceFilter() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    // VFW_E_INVALID_FILE_FORMAT for a file FreeImage cannot read.
    HRESULT Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* pmt) override;
    HRESULT GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) override;

    HRESULT GetCapabilities(DWORD* caps) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double* rate) override;
    HRESULT GetPreroll(LONGLONG* preroll) override;

    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    // The file name without its folder.
    HRESULT GetSourceText(char* text, int capacity) override;
    HRESULT GetStartTimecode(BYTE* hours, BYTE* minutes, BYTE* seconds, BYTE* frames) override;

    bool GetOutputType(OutputPin* pin, int index, MediaType& out) override;

    static const REFERENCE_TIME kFrameTime = 400000;

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override;
    void OnStateChange(FILTER_STATE from, FILTER_STATE to) override;

private:
    // Loads picture n into a bottom-up 32-bit buffer of the first picture's size.
    bool LoadPicture(size_t n, std::vector<uint8_t>& pixels);
    void StreamLoop();
    void StartThread();
    void StopThread();

    OutputPin* output_ = nullptr;
    std::wstring fileName_;
    std::vector<std::string> files_;
    int width_ = 0, height_ = 0;
    bool alpha_ = false;
    std::vector<uint8_t> first_;
    std::shared_ptr<BufferPool> pool_ = std::make_shared<BufferPool>();
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex seekLock_;
    size_t startIndex_ = 0;
    std::atomic<size_t> currentIndex_{0};
};

} // namespace dshow
