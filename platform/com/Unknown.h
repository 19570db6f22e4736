#pragma once
// IUnknown, the reference-counted base of every interface, and the small helpers
// our own classes use to implement it.

#include "platform/com/Guid.h"

#include <atomic>

DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
    static constexpr const GUID& Iid() { return IID_IUnknown; }
protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

// An atomic count that deletes its owner at zero. Objects start at 0 and are
// handed out through QueryInterface, which takes the first reference.
class ComRefCount {
public:
    ULONG Add() { return ++count_; }
    ULONG Drop() { return --count_; }
    ULONG Value() const { return count_.load(); }
private:
    std::atomic<ULONG> count_{0};
};

// A holder that releases on scope exit; used inside the layer only.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
    ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
    ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~ComPtr() { if (p_) p_->Release(); }
    ComPtr& operator=(ComPtr o) { std::swap(p_, o.p_); return *this; }
    // Takes over a reference that the caller already owns.
    static ComPtr Adopt(T* p) { ComPtr c; c.p_ = p; return c; }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T** Out() { Reset(); return &p_; }
    void Reset() { if (p_) { p_->Release(); p_ = nullptr; } }
    T* Detach() { T* p = p_; p_ = nullptr; return p; }
private:
    T* p_ = nullptr;
};

// QueryInterface for an interface type that names its id through Iid().
template <class T, class U>
ComPtr<T> QueryAs(U* from) {
    T* out = nullptr;
    if (from && SUCCEEDED(from->QueryInterface(T::Iid(), reinterpret_cast<void**>(&out))))
        return ComPtr<T>::Adopt(out);
    return {};
}

// Hands out `self` cast to T with one new reference.
template <class T, class Self>
HRESULT ComHandOut(Self* self, void** ppv) {
    *ppv = static_cast<T*>(self);
    static_cast<T*>(self)->AddRef();
    return S_OK;
}
