#pragma once
// "DV Field Swap": passes RGB32/ARGB32 pictures through, swapping the two
// fields in place when told to (IQFieldSwap).

#include "platform/dshow/FilterBase.h"
#include "platform/dshow/PrivateInterfaces.h"

namespace dshow {

class FieldSwapFilter : public FilterBase, public IQFieldSwap {
public:
    FieldSwapFilter();

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    HRESULT SetSwap(int value) override;
    HRESULT GetSwap(int* value) override;

    HRESULT CheckInputType(InputPin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT OnReceive(InputPin* pin, IMediaSample* sample) override;
    HRESULT OnEndOfStream(InputPin* pin) override;
    void OnBeginFlush(InputPin* pin) override;
    void OnEndFlush(InputPin* pin) override;
    void OnNewSegment(InputPin* pin, REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    bool GetOutputType(OutputPin* pin, int index, MediaType& out) override;

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override;

private:
    InputPin* input_;
    OutputPin* output_;
    std::atomic<int> swap_{0};
};

// Swaps each even row with the odd row below it (rows of `stride` bytes).
void SwapFields(uint8_t* picture, size_t stride, int rows);

} // namespace dshow
