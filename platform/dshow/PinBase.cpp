/*
 * Implements the connection handling shared by input and output pins. An output pin's Connect
 * picks candidate types and runs TryConnection on each, which calls the peer's ReceiveConnection;
 * both sides check the type, record peer and type, and finish in their own CompleteConnect. A
 * failure on either side is rolled back so that the next type can be tried. Peer and type change
 * under connectLock_, which is recursive because Connect holds it while the inner steps take it
 * again.
 */
#include "platform/dshow/PinBase.h"

#include "platform/dshow/Enumerators.h"
#include "platform/dshow/FilterBase.h"

#include <cstring>
#include <cwchar>

namespace dshow {

bool IsFullySpecified(const AM_MEDIA_TYPE& mt) {
    return mt.majortype != GUID_NULL && mt.subtype != GUID_NULL && mt.formattype != GUID_NULL;
}

// GUID_NULL in the pattern matches anything: a pattern with only the major type set to video
// accepts each video type.
bool MatchesPartial(const AM_MEDIA_TYPE& mt, const AM_MEDIA_TYPE& pattern) {
    if (pattern.majortype != GUID_NULL && pattern.majortype != mt.majortype) return false;
    if (pattern.subtype != GUID_NULL && pattern.subtype != mt.subtype) return false;
    if (pattern.formattype != GUID_NULL && pattern.formattype != mt.formattype) return false;
    return true;
}

PinBase::PinBase(FilterBase* filter, PIN_DIRECTION direction, std::wstring name)
    : filter_(filter), direction_(direction), name_(std::move(name)) {}

// Drops the peer without calling BreakConnect, whose overrides no longer exist once the base
// destructor runs.
PinBase::~PinBase() { ClearConnection(); }

HRESULT PinBase::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPin) return ComHandOut<IPin>(this, ppv);
    if (SUCCEEDED(QueryExtra(riid, ppv))) return S_OK;
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// A pin has no count of its own: a reference to it keeps the whole filter alive, and filter_ can
// stay a plain pointer.
ULONG PinBase::AddRef() { return filter_->AddRef(); }
ULONG PinBase::Release() { return filter_->Release(); }

void PinBase::ClearConnection() {
    IPin* peer = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(connectLock_);
        peer = peer_;
        peer_ = nullptr;
        mt_ = MediaType();
    }
    // Released only after peer_ is null, so anything this sets off finds the pin already
    // unconnected.
    if (peer) peer->Release();
}

HRESULT PinBase::TryConnection(IPin* receivePin, const AM_MEDIA_TYPE& mt) {
    if (FAILED(CheckMediaType(mt))) return VFW_E_TYPE_NOT_ACCEPTED;
    {
        std::lock_guard<std::recursive_mutex> guard(connectLock_);
        // Recorded before the peer is called, so a receiver that asks back during
        // ReceiveConnection already sees the connection and its type.
        peer_ = receivePin;
        peer_->AddRef();
        mt_ = MediaType(mt);
    }
    HRESULT hr = receivePin->ReceiveConnection(this, &mt);
    if (FAILED(hr)) {
        ClearConnection();
        return hr;
    }
    hr = CompleteConnect(receivePin);
    if (FAILED(hr)) {
        // The receiver has completed its side by now and must be told to undo it; clearing this
        // pin alone would leave it half connected.
        receivePin->Disconnect();
        ClearConnection();
        return hr;
    }
    return S_OK;
}

HRESULT PinBase::Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) {
    if (!receivePin) return E_POINTER;
    if (direction_ != PINDIR_OUTPUT) return E_UNEXPECTED;
    std::lock_guard<std::recursive_mutex> guard(connectLock_);
    if (peer_) return VFW_E_ALREADY_CONNECTED;
    if (filter_->State() != State_Stopped) return VFW_E_NOT_STOPPED;
    PIN_DIRECTION dir;
    if (FAILED(receivePin->QueryDirection(&dir)) || dir != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;

    // A complete type is tried alone, with no fallback to other types.
    if (pmt && IsFullySpecified(*pmt)) return TryConnection(receivePin, *pmt);

    // Stays the answer when no candidate of this pin matches; otherwise the last failure among
    // them is returned. Failures with the receiver's types do not change it.
    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    MediaType candidate;
    for (int i = 0; GetMediaType(i, candidate); ++i) {
        if (pmt && !MatchesPartial(candidate.Get(), *pmt)) continue;
        HRESULT hr = TryConnection(receivePin, candidate.Get());
        if (SUCCEEDED(hr)) return hr;
        last = hr;
    }
    // Then the types the receiver prefers.
    ComPtr<IEnumMediaTypes> types;
    if (SUCCEEDED(receivePin->EnumMediaTypes(types.Out())) && types) {
        AM_MEDIA_TYPE* mt = nullptr;
        ULONG got = 0;
        while (types->Next(1, &mt, &got) == S_OK && got == 1) {
            bool take = !pmt || MatchesPartial(*mt, *pmt);
            // Types listed by the receiver may be partial, and only complete ones can be connected
            // with.
            HRESULT hr = take && IsFullySpecified(*mt) ? TryConnection(receivePin, *mt) : VFW_E_TYPE_NOT_ACCEPTED;
            // Next handed over ownership of the record, so it is freed before the result is looked
            // at.
            DestroyMediaType(mt);
            if (SUCCEEDED(hr)) return hr;
        }
    }
    return last;
}

HRESULT PinBase::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) {
    if (!connector || !pmt) return E_POINTER;
    if (direction_ != PINDIR_INPUT) return E_UNEXPECTED;
    std::lock_guard<std::recursive_mutex> guard(connectLock_);
    if (peer_) return VFW_E_ALREADY_CONNECTED;
    if (filter_->State() != State_Stopped) return VFW_E_NOT_STOPPED;
    if (FAILED(CheckMediaType(*pmt))) return VFW_E_TYPE_NOT_ACCEPTED;
    // Set ahead of CompleteConnect, so the hook can already query the connection.
    peer_ = connector;
    peer_->AddRef();
    mt_ = MediaType(*pmt);
    HRESULT hr = CompleteConnect(connector);
    if (FAILED(hr)) {
        ClearConnection();
        return hr;
    }
    return S_OK;
}

HRESULT PinBase::Disconnect() {
    std::lock_guard<std::recursive_mutex> guard(connectLock_);
    if (!peer_) return S_FALSE;
    if (filter_->State() != State_Stopped) return VFW_E_NOT_STOPPED;
    // Runs while peer and type are still recorded, since the hooks may need them. Only this side
    // is undone; the peer needs its own Disconnect.
    BreakConnect();
    ClearConnection();
    return S_OK;
}

HRESULT PinBase::ConnectedTo(IPin** pin) {
    if (!pin) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(connectLock_);
    *pin = peer_;
    if (!peer_) return VFW_E_NOT_CONNECTED;
    // The caller owns this reference and must release it; without a connection it gets null and no
    // reference.
    peer_->AddRef();
    return S_OK;
}

HRESULT PinBase::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(connectLock_);
    if (!peer_) {
        std::memset(pmt, 0, sizeof *pmt);
        return VFW_E_NOT_CONNECTED;
    }
    // A deep copy that the caller must free, format block and pUnk included.
    return CopyMediaType(pmt, &mt_.Get());
}

HRESULT PinBase::QueryPinInfo(PIN_INFO* info) {
    if (!info) return E_POINTER;
    info->pFilter = filter_;
    // The reference on pFilter passes to the caller, who must release it.
    filter_->AddRef();
    info->dir = direction_;
    std::wcsncpy(info->achName, name_.c_str(), MAX_PIN_NAME - 1);
    // wcsncpy writes no terminator when the name fills the space, so the last place is set by
    // hand. Longer names are cut here, while QueryId returns them whole.
    info->achName[MAX_PIN_NAME - 1] = 0;
    return S_OK;
}

HRESULT PinBase::QueryDirection(PIN_DIRECTION* dir) {
    if (!dir) return E_POINTER;
    *dir = direction_;
    return S_OK;
}

HRESULT PinBase::QueryId(LPOLESTR* id) {
    if (!id) return E_POINTER;
    // Includes the terminator: a name of 2 characters takes 3 * sizeof(wchar_t) bytes. The caller
    // frees them with CoTaskMemFree.
    size_t bytes = (name_.size() + 1) * sizeof(wchar_t);
    *id = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*id) return E_OUTOFMEMORY;
    std::memcpy(*id, name_.c_str(), bytes);
    return S_OK;
}

HRESULT PinBase::QueryAccept(const AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    // Each failure code becomes S_FALSE, so callers must compare with S_OK rather than use
    // SUCCEEDED.
    return SUCCEEDED(CheckMediaType(*pmt)) ? S_OK : S_FALSE;
}

HRESULT PinBase::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
    if (!ppEnum) return E_POINTER;
    std::vector<MediaType> types;
    MediaType mt;
    // The list is a snapshot: GetMediaType is asked from index 0 until it returns false, so an
    // override must end at some index.
    for (int i = 0; GetMediaType(i, mt); ++i) types.push_back(mt);
    auto* e = new MediaTypeEnumerator(std::move(types));
    return e->QueryInterface(IID_IEnumMediaTypes, reinterpret_cast<void**>(ppEnum));
}

HRESULT PinBase::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }
// Stream calls travel downstream into input pins, which override these; a pin that does not
// override them refuses the call.
HRESULT PinBase::EndOfStream() { return E_UNEXPECTED; }
HRESULT PinBase::BeginFlush() { return E_UNEXPECTED; }
HRESULT PinBase::EndFlush() { return E_UNEXPECTED; }
HRESULT PinBase::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) { return S_OK; }

} // namespace dshow
