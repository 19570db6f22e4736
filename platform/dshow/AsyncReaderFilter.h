#pragma once
// The file reader ("Avi Source", "Wave Source", "File Source", ...): loads a file
// name and offers one MEDIATYPE_Stream output. The splitter connected to it
// reads the file itself, through the reader's IFileSourceFilter. The reader's
// IQSourceInfo answers with what the connected splitter read from the file
// (an empty text and a zero timecode before a splitter is connected).

#include "platform/dshow/FilterBase.h"
#include "platform/dshow/PrivateInterfaces.h"

namespace dshow {

class AsyncReaderFilter : public FilterBase, public IFileSourceFilter, public IQSourceInfo {
public:
    AsyncReaderFilter();

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    // HRESULT_FROM_WIN32(2) when the file cannot be opened for reading.
    HRESULT Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* pmt) override;
    HRESULT GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) override;

    HRESULT GetSourceText(char* text, int capacity) override;
    HRESULT GetStartTimecode(BYTE* hours, BYTE* minutes, BYTE* seconds, BYTE* frames) override;

    bool GetOutputType(OutputPin* pin, int index, MediaType& out) override;

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override;

private:
    ComPtr<IQSourceInfo> SplitterInfo();

    std::mutex lock_;
    std::wstring fileName_;
    OutputPin* output_ = nullptr;
};

} // namespace dshow
