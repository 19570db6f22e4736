#pragma once
// The envelope writer: a sink that takes PCM and writes, at the name given
// through IFileSinkFilter, the ".wfm" envelope of the waveform views: a
// 312-byte header, then for every step of time and every channel the int16
// minimum and maximum.
//
// Header (little-endian): "ENVL", u32 header size 312, u32 channels, u32 bits
// per sample, 8 reserved bytes, float steps per second at byte 24, reserved to
// 312. The body is int16 whatever the source depth (24- and 32-bit sound keeps
// its top 16 bits), so the header always says 16 bits. Sound is placed by its
// media time: silence before the first sample is written as zero steps, and
// sound before time 0 is left out. The file is written at the end of the stream
// beside its name and renamed into place, so a reader never sees half of one;
// EC_COMPLETE follows the rename, EC_ERRORABORT a failed write.

#include "platform/dshow/FilterBase.h"

#include <string>
#include <vector>

namespace dshow {

class EnvelopeWriterFilter : public FilterBase, public IFileSinkFilter {
public:
    static constexpr float kStepsPerSecond = 200.0f;
    static constexpr size_t kHeaderSize = 312;

    EnvelopeWriterFilter();

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    // IFileSinkFilter: the name is taken while stopped; the media type is ignored.
    HRESULT SetFileName(LPCOLESTR fileName, const AM_MEDIA_TYPE* pmt) override;
    HRESULT GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) override;

    HRESULT CheckInputType(InputPin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT OnInputConnected(InputPin* pin, IPin* peer) override;
    HRESULT OnReceive(InputPin* pin, IMediaSample* sample) override;
    HRESULT OnEndOfStream(InputPin* pin) override;
    void OnEndFlush(InputPin* pin) override;

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override;
    void OnStateChange(FILTER_STATE from, FILTER_STATE to) override;

private:
    void Reset();
    void AddSamples(const uint8_t* data, int64_t count);
    void CloseStep();
    bool WriteFile();

    InputPin* input_;
    std::mutex lock_;
    std::wstring fileName_;
    int channels_ = 0, bytesPerSample_ = 0, rate_ = 0;
    // Envelope being built: samples seen, the current step's extremes, the steps done.
    bool started_ = false;
    int64_t position_ = 0;
    int64_t stepEnd_ = 0;
    int64_t steps_ = 0;
    std::vector<int16_t> low_, high_;
    std::vector<int16_t> body_;
    bool endOfStream_ = false;
    bool completeSent_ = false;
    HRESULT writeResult_ = S_OK;
};

} // namespace dshow
