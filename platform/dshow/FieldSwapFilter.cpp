/*
 * Forwards each sample from one input to one output and, while the switch is at 1, exchanges
 * neighbouring rows in the sample's own buffer first. The output offers the type the input was
 * connected with, so the input has to be connected before it. Stream end, flushes and segments go
 * downstream the same way; with nothing connected there they are dropped and still count as
 * success.
 */
#include "platform/dshow/FieldSwapFilter.h"

#include <algorithm>
#include <cstdlib>

namespace dshow {

void SwapFields(uint8_t* picture, size_t stride, int rows) {
    // The last row of an odd height has no partner and stays: with 5 rows the pairs are 0/1 and
    // 2/3, and row 4 is untouched.
    for (int y = 0; y + 1 < rows; y += 2)
        std::swap_ranges(picture + size_t(y) * stride, picture + size_t(y + 1) * stride,
                         picture + size_t(y + 1) * stride);
}

FieldSwapFilter::FieldSwapFilter() : FilterBase(CLSID_QFieldSwap) {
    input_ = AddInputPin(L"Input");
    output_ = AddOutputPin(L"Output");
}

HRESULT FieldSwapFilter::QueryExtra(REFIID riid, void** ppv) {
    if (riid == IID_IQFieldSwap) return ComHandOut<IQFieldSwap>(this, ppv);
    return E_NOINTERFACE;
}

HRESULT FieldSwapFilter::SetSwap(int value) {
    // Any value is stored and read back, but OnReceive swaps at exactly 1. The field is atomic, so
    // it can change between two samples of a running stream.
    swap_ = value;
    return S_OK;
}

HRESULT FieldSwapFilter::GetSwap(int* value) {
    if (!value) return E_POINTER;
    *value = swap_;
    return S_OK;
}

HRESULT FieldSwapFilter::CheckInputType(InputPin*, const AM_MEDIA_TYPE& mt) {
    return IsUncompressedRgb(mt) && BitmapHeader(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

bool FieldSwapFilter::GetOutputType(OutputPin*, int index, MediaType& out) {
    if (index != 0 || !input_->IsConnected()) return false;
    out = input_->CurrentType();
    return true;
}

// A decoder's unconverted picture is its own, shared with later pictures: it
// passes untouched (its consumer asks for those only while nothing is swapped).
HRESULT FieldSwapFilter::OnReceive(InputPin*, IMediaSample* sample) {
    PlanarPicture planes;
    ComPtr<IQPictureSample> picture = QueryAs<IQPictureSample>(sample);
    if (swap_ == 1 && !(picture && picture->GetPlanes(&planes) == S_OK)) {
        const tagBITMAPINFOHEADER_Q* bih = BitmapHeader(input_->CurrentType().Get());
        BYTE* data = nullptr;
        if (bih && SUCCEEDED(sample->GetPointer(&data)) && data) {
            size_t stride = size_t(bih->biWidth) * 4;
            int rows = std::abs(bih->biHeight);
            // A sample too short for the whole picture goes on unswapped, since swapping would run
            // past its data. At 720x576 the stride is 2880 and 1,658,880 bytes are needed.
            if (stride * size_t(rows) <= size_t(sample->GetActualDataLength())) SwapFields(data, stride, rows);
        }
    }
    return output_->IsConnected() ? output_->Deliver(sample) : S_OK;
}

HRESULT FieldSwapFilter::OnEndOfStream(InputPin*) { return output_->IsConnected() ? output_->DeliverEndOfStream() : S_OK; }
void FieldSwapFilter::OnBeginFlush(InputPin*) {
    if (output_->IsConnected()) output_->DeliverBeginFlush();
}
void FieldSwapFilter::OnEndFlush(InputPin*) {
    if (output_->IsConnected()) output_->DeliverEndFlush();
}
void FieldSwapFilter::OnNewSegment(InputPin*, REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    if (output_->IsConnected()) output_->DeliverNewSegment(start, stop, rate);
}

} // namespace dshow
