/*
 * Remembers one file name and creates the output pin once that file has proved readable. The name
 * can be fetched again through GetCurFile, while the source text and timecode queries go across
 * the pin connection to the filter on the other side. lock_ guards the name and the pin pointer.
 */
#include "platform/dshow/AsyncReaderFilter.h"

#include "platform/dshow/HostPath.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace dshow {

AsyncReaderFilter::AsyncReaderFilter() : FilterBase(CLSID_AsyncReader) {}

HRESULT AsyncReaderFilter::QueryExtra(REFIID riid, void** ppv) {
    if (riid == IID_IFileSourceFilter) return ComHandOut<IFileSourceFilter>(this, ppv);
    if (riid == IID_IQSourceInfo) return ComHandOut<IQSourceInfo>(this, ppv);
    return E_NOINTERFACE;
}

HRESULT AsyncReaderFilter::Load(LPCOLESTR fileName, const AM_MEDIA_TYPE*) {
    if (!fileName) return E_POINTER;
    std::lock_guard<std::mutex> guard(lock_);
    // The pin doubles as the loaded flag: one successful Load per filter, while a failed one
    // leaves it null and may be repeated.
    if (output_) return E_UNEXPECTED;
    std::string host = HostPath(fileName);
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return HRESULT_FROM_WIN32(2);
    FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return E_ACCESSDENIED;
    // Opening only proves read access; no handle is kept.
    std::fclose(f);
    fileName_ = fileName;
    output_ = AddOutputPin(L"Output");
    return S_OK;
}

HRESULT AsyncReaderFilter::GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) {
    if (!fileName) return E_POINTER;
    std::lock_guard<std::mutex> guard(lock_);
    *fileName = nullptr;
    if (fileName_.empty()) return E_FAIL;
    // The size includes the terminating null. The caller owns the block and frees it with
    // CoTaskMemFree.
    size_t bytes = (fileName_.size() + 1) * sizeof(wchar_t);
    *fileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*fileName, fileName_.c_str(), bytes);
    if (pmt) {
        std::memset(pmt, 0, sizeof *pmt);
        pmt->majortype = MEDIATYPE_Stream;
    }
    return S_OK;
}

bool AsyncReaderFilter::GetOutputType(OutputPin*, int index, MediaType& out) {
    // One type is offered, so index 1 already ends an enumeration.
    if (index != 0) return false;
    out = MediaType();
    out.Get().majortype = MEDIATYPE_Stream;
    out.Get().subtype = MEDIASUBTYPE_NULL;
    out.Get().formattype = FORMAT_None;
    return true;
}

ComPtr<IQSourceInfo> AsyncReaderFilter::SplitterInfo() {
    // The pin is asked outside our lock: a connection in progress holds the
    // pin's lock and then asks us for the file name.
    OutputPin* output = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        output = output_;
    }
    ComPtr<IPin> peer;
    if (!output || FAILED(output->ConnectedTo(peer.Out())) || !peer) return {};
    PIN_INFO info{};
    if (FAILED(peer->QueryPinInfo(&info)) || !info.pFilter) return {};
    // QueryPinInfo returns pFilter with a reference; adopting it gives that reference back on
    // return.
    ComPtr<IBaseFilter> splitter = ComPtr<IBaseFilter>::Adopt(info.pFilter);
    return QueryAs<IQSourceInfo>(splitter.Get());
}

HRESULT AsyncReaderFilter::GetSourceText(char* text, int capacity) {
    if (!text || capacity <= 0) return E_POINTER;
    if (auto info = SplitterInfo()) return info->GetSourceText(text, capacity);
    text[0] = 0;
    return S_OK;
}

HRESULT AsyncReaderFilter::GetStartTimecode(BYTE* hours, BYTE* minutes, BYTE* seconds, BYTE* frames) {
    if (auto info = SplitterInfo()) return info->GetStartTimecode(hours, minutes, seconds, frames);
    // Callers may pass null for the parts they don't want.
    for (BYTE* b : {hours, minutes, seconds, frames})
        if (b) *b = 0;
    return S_OK;
}

} // namespace dshow
