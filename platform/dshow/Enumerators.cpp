/*
 * Steps through a fixed list of media types by position, handing each one out as its own allocated
 * copy.
 */
#include "platform/dshow/Enumerators.h"

namespace dshow {

HRESULT MediaTypeEnumerator::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumMediaTypes) return ComHandOut<IEnumMediaTypes>(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG MediaTypeEnumerator::Release() {
    ULONG n = ref_.Drop();
    if (n == 0) delete this;
    return n;
}

HRESULT MediaTypeEnumerator::Next(ULONG count, AM_MEDIA_TYPE** out, ULONG* fetched) {
    if (!out) return E_POINTER;
    if (count > 1 && !fetched) return E_INVALIDARG;
    ULONG n = 0;
    while (n < count && pos_ < types_.size()) {
        // The caller owns and must free each structure it receives. A failed allocation ends the
        // batch with S_FALSE, and the fetched count covers just the entries handed over.
        out[n] = CreateMediaType(&types_[pos_++].Get());
        if (!out[n]) break;
        ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT MediaTypeEnumerator::Skip(ULONG count) {
    // Landing exactly on the end is still S_OK. With 3 types and position 2, skipping 5 stops at 3
    // and returns S_FALSE.
    pos_ += count;
    if (pos_ > types_.size()) {
        pos_ = types_.size();
        return S_FALSE;
    }
    return S_OK;
}

HRESULT MediaTypeEnumerator::Reset() {
    pos_ = 0;
    return S_OK;
}

HRESULT MediaTypeEnumerator::Clone(IEnumMediaTypes** out) {
    if (!out) return E_POINTER;
    auto* copy = new MediaTypeEnumerator(types_);
    copy->pos_ = pos_;
    return copy->QueryInterface(IID_IEnumMediaTypes, reinterpret_cast<void**>(out));
}

} // namespace dshow
