#pragma once
// "Video Frame Grabber" / "Audio Sample Grabber": hands each sample to the
// callback on the streaming thread, then passes it on unchanged; the end of the
// stream reaches the callback as a null sample. Without a media type set it
// takes RGB32/ARGB32 pictures or 16-bit PCM; with one, only that type, so a
// direct connection of any other format fails and Connect has to insert a
// converter.

#include "platform/dshow/FilterBase.h"
#include "platform/dshow/PrivateInterfaces.h"

namespace dshow {

class GrabberFilter : public FilterBase, public IQGrabber {
public:
    GrabberFilter();

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) override;
    HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* pmt) override;
    HRESULT SetCallback(QSampleCallback callback, void* context) override;

    HRESULT CheckInputType(InputPin* pin, const AM_MEDIA_TYPE& mt) override;
    bool GetInputType(InputPin* pin, int index, MediaType& out) override;
    HRESULT OnReceive(InputPin* pin, IMediaSample* sample) override;
    HRESULT OnEndOfStream(InputPin* pin) override;
    void OnBeginFlush(InputPin* pin) override;
    void OnEndFlush(InputPin* pin) override;
    void OnNewSegment(InputPin* pin, REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    bool GetOutputType(OutputPin* pin, int index, MediaType& out) override;

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override;

private:
    void Call(IMediaSample* sample);

    InputPin* input_;
    OutputPin* output_;
    std::mutex lock_;
    bool hasWanted_ = false;
    MediaType wanted_;
    QSampleCallback callback_ = nullptr;
    void* context_ = nullptr;
    int count_ = 0;
};

} // namespace dshow
