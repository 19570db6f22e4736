/*
 * Provides COM enumerators in two forms, a template for lists of interface pointers and a class
 * for media types. Each object holds its own list and a position that Next and Skip advance, Reset
 * rewinds and Clone carries over. The last Release deletes the object. The position has no lock,
 * so threads should walk separate clones.
 */
#pragma once
// Enumerators over a snapshot taken when they are made, so a list that changes
// afterwards never invalidates a walk in progress.

#include "platform/dshow/MediaTypes.h"

#include <vector>

namespace dshow {

// IEnumPins / IEnumFilters over a snapshot of interface pointers (with references).
template <class Enum, class Item>
class UnknownEnumerator final : public Enum {
public:
    explicit UnknownEnumerator(std::vector<ComPtr<Item>> items) : items_(std::move(items)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == Enum::Iid()) return ComHandOut<Enum>(this, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ref_.Add(); }
    ULONG Release() override {
        ULONG n = ref_.Drop();
        if (n == 0) delete this;
        return n;
    }
    HRESULT Next(ULONG count, Item** out, ULONG* fetched) override {
        if (!out) return E_POINTER;
        // By COM convention the fetched count may be omitted only when a single item is requested,
        // because S_OK or S_FALSE then tells the whole result.
        if (count > 1 && !fetched) return E_INVALIDARG;
        ULONG n = 0;
        while (n < count && pos_ < items_.size()) {
            out[n] = items_[pos_++].Get();
            // The caller gets a reference of its own and must release it, while the list keeps the
            // one it holds.
            out[n]->AddRef();
            ++n;
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        pos_ += count;
        if (pos_ > items_.size()) {
            pos_ = items_.size();
            return S_FALSE;
        }
        return S_OK;
    }
    HRESULT Reset() override {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(Enum** out) override {
        if (!out) return E_POINTER;
        // Copying the list takes another reference on each item, so the clone outlives this
        // object. QueryInterface supplies the reference that the caller receives.
        auto* copy = new UnknownEnumerator(items_);
        copy->pos_ = pos_;
        return copy->QueryInterface(Enum::Iid(), reinterpret_cast<void**>(out));
    }

private:
    ComRefCount ref_;
    std::vector<ComPtr<Item>> items_;
    size_t pos_ = 0;
};

// Unlike the template, this hands out allocated structures instead of counted references, so
// callers free what they get rather than release it.
class MediaTypeEnumerator final : public IEnumMediaTypes {
public:
    explicit MediaTypeEnumerator(std::vector<MediaType> types) : types_(std::move(types)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ref_.Add(); }
    ULONG Release() override;
    HRESULT Next(ULONG count, AM_MEDIA_TYPE** out, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMediaTypes** out) override;

private:
    ComRefCount ref_;
    std::vector<MediaType> types_;
    size_t pos_ = 0;
};

} // namespace dshow
