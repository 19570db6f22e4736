#pragma once
// What input and output pins share: the connection, its media type and the
// IPin methods. A pin's references are its filter's, as in DirectShow, so a pin
// handed out keeps its filter alive.

#include "platform/dshow/MediaTypes.h"

#include <mutex>
#include <string>

namespace dshow {

class FilterBase;

class PinBase : public IPin {
public:
    PinBase(FilterBase* filter, PIN_DIRECTION direction, std::wstring name);
    virtual ~PinBase();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* dir) override;
    HRESULT QueryId(LPOLESTR* id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
    HRESULT QueryInternalConnections(IPin** pins, ULONG* count) override;  // E_NOTIMPL
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // Whether the pin takes this type (S_OK) or not (an error).
    virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) = 0;
    // The pin's own types in order of preference; false past the last one.
    virtual bool GetMediaType(int index, MediaType& out) { return false; }

    bool IsConnected() const { return peer_ != nullptr; }
    IPin* Peer() const { return peer_; }
    const MediaType& CurrentType() const { return mt_; }
    const std::wstring& Name() const { return name_; }
    PIN_DIRECTION Direction() const { return direction_; }
    FilterBase* Filter() const { return filter_; }

protected:
    // Called once both sides agreed on a type; an error undoes the connection.
    virtual HRESULT CompleteConnect(IPin* peer) { return S_OK; }
    virtual void BreakConnect() {}
    virtual HRESULT QueryExtra(REFIID riid, void** ppv) { return E_NOINTERFACE; }

private:
    HRESULT TryConnection(IPin* receivePin, const AM_MEDIA_TYPE& mt);
    void ClearConnection();

    FilterBase* filter_;
    PIN_DIRECTION direction_;
    std::wstring name_;
    std::recursive_mutex connectLock_;
    IPin* peer_ = nullptr;  // with a reference
    MediaType mt_;
};

// True when the type is fully given (major, sub and format type).
bool IsFullySpecified(const AM_MEDIA_TYPE& mt);
// Partial match: fields of `pattern` left GUID_NULL match anything.
bool MatchesPartial(const AM_MEDIA_TYPE& mt, const AM_MEDIA_TYPE& pattern);

} // namespace dshow
