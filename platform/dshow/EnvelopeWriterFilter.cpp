/*
 * Reduces PCM audio to an envelope, the lowest and highest 16-bit value of each channel per time
 * step, and writes it to a file at end of stream. Connecting the input fixes the format; OnReceive
 * then feeds AddSamples, which calls CloseStep at step boundaries, and OnEndOfStream closes the
 * last step and calls WriteFile. The extremes, finished steps and completion flags are guarded by
 * lock_. Connecting, flushing and stopping discard them through Reset, which keeps the file name.
 */
#include "platform/dshow/EnvelopeWriterFilter.h"

#include "platform/dshow/HostPath.h"
#include "platform/dshow/MediaTypes.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace dshow {

namespace {
const int kMaxChannels = 8;

int16_t Top16(const uint8_t* p, int bytes) {
    // Little-endian integer PCM: the top two bytes are the last two.
    if (bytes == 2) return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
    // Lower bytes are dropped without rounding: the 24-bit bytes 56 34 12 (hex) give 0x1234.
    return int16_t(uint16_t(p[bytes - 2]) | uint16_t(p[bytes - 1]) << 8);
}
} // namespace

EnvelopeWriterFilter::EnvelopeWriterFilter() : FilterBase(CLSID_QEnvelopeWriter) { input_ = AddInputPin(L"In"); }

HRESULT EnvelopeWriterFilter::QueryExtra(REFIID riid, void** ppv) {
    if (riid == IID_IFileSinkFilter) return ComHandOut<IFileSinkFilter>(this, ppv);
    return E_NOINTERFACE;
}

HRESULT EnvelopeWriterFilter::SetFileName(LPCOLESTR fileName, const AM_MEDIA_TYPE*) {
    if (!fileName) return E_POINTER;
    if (!*fileName) return E_INVALIDARG;
    // The name can't change while the filter is paused or running, so a run ends in the file
    // chosen before it.
    if (State() != State_Stopped) return VFW_E_NOT_STOPPED;
    std::lock_guard<std::mutex> guard(lock_);
    fileName_ = fileName;
    return S_OK;
}

HRESULT EnvelopeWriterFilter::GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) {
    if (!fileName) return E_POINTER;
    std::lock_guard<std::mutex> guard(lock_);
    *fileName = nullptr;
    if (fileName_.empty()) return E_FAIL;
    // The size includes the terminator. The caller frees the string with CoTaskMemFree.
    size_t bytes = (fileName_.size() + 1) * sizeof(wchar_t);
    *fileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*fileName) return E_OUTOFMEMORY;
    std::memcpy(*fileName, fileName_.c_str(), bytes);
    if (pmt) std::memset(pmt, 0, sizeof *pmt);
    return S_OK;
}

HRESULT EnvelopeWriterFilter::CheckInputType(InputPin*, const AM_MEDIA_TYPE& mt) {
    const WAVEFORMATEX* wf = WaveFormat(mt);
    if (mt.majortype != MEDIATYPE_Audio || mt.subtype != MEDIASUBTYPE_PCM || !wf || wf->wFormatTag != WAVE_FORMAT_PCM)
        return VFW_E_TYPE_NOT_ACCEPTED;
    bool depth = wf->wBitsPerSample == 16 || wf->wBitsPerSample == 24 || wf->wBitsPerSample == 32;
    // Samples must be tightly packed, for example 6 bytes for 2 channels at 24 bits, because
    // AddSamples finds each value from channel count and sample size alone.
    bool layout = wf->nChannels >= 1 && wf->nChannels <= kMaxChannels &&
                  wf->nBlockAlign == wf->nChannels * (wf->wBitsPerSample / 8);
    return depth && layout && wf->nSamplesPerSec > 0 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT EnvelopeWriterFilter::OnInputConnected(InputPin*, IPin*) {
    const WAVEFORMATEX* wf = WaveFormat(input_->CurrentType().Get());
    if (!wf) return VFW_E_TYPE_NOT_ACCEPTED;
    std::lock_guard<std::mutex> guard(lock_);
    channels_ = wf->nChannels;
    bytesPerSample_ = wf->wBitsPerSample / 8;
    rate_ = int(wf->nSamplesPerSec);
    Reset();
    return S_OK;
}

// Callers hold lock_ and have set channels_ first, as it sizes the extremes. A low above its high
// marks a channel without samples in the current step.
void EnvelopeWriterFilter::Reset() {
    started_ = false;
    position_ = 0;
    steps_ = 0;
    stepEnd_ = 0;
    body_.clear();
    low_.assign(size_t(channels_), INT16_MAX);
    high_.assign(size_t(channels_), INT16_MIN);
    endOfStream_ = completeSent_ = false;
    writeResult_ = S_OK;
}

// Step k covers the samples from k * rate / steps per second up to the next
// step's first, so any rate gives whole steps of time.
void EnvelopeWriterFilter::CloseStep() {
    for (int c = 0; c < channels_; ++c) {
        bool empty = low_[size_t(c)] > high_[size_t(c)];
        // A step that received no samples is stored as silence, since its start markers would read
        // as full-scale sound.
        body_.push_back(empty ? 0 : low_[size_t(c)]);
        body_.push_back(empty ? 0 : high_[size_t(c)]);
        low_[size_t(c)] = INT16_MAX;
        high_[size_t(c)] = INT16_MIN;
    }
    ++steps_;
    // The end is computed from the step count instead of being added up, so rounding never
    // accumulates. At 44100 Hz and, say, 100 steps per second, closing the first step moves the
    // end from 441 to 882.
    stepEnd_ = int64_t(double(steps_ + 1) * rate_ / kStepsPerSecond);
}

// Null data stands for that many frames of silence. Steps are closed before a frame is added, so a
// step that has just filled up stays open until the next frame or the end of the stream.
void EnvelopeWriterFilter::AddSamples(const uint8_t* data, int64_t count) {
    size_t frame = size_t(channels_) * size_t(bytesPerSample_);
    for (int64_t i = 0; i < count; ++i) {
        while (position_ >= stepEnd_) CloseStep();
        for (int c = 0; c < channels_; ++c) {
            int16_t v = data ? Top16(data + size_t(i) * frame + size_t(c) * size_t(bytesPerSample_), bytesPerSample_) : 0;
            if (v < low_[size_t(c)]) low_[size_t(c)] = v;
            if (v > high_[size_t(c)]) high_[size_t(c)] = v;
        }
        ++position_;
    }
}

HRESULT EnvelopeWriterFilter::OnReceive(InputPin*, IMediaSample* sample) {
    BYTE* data = nullptr;
    LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&data)) || !data || length <= 0) return S_OK;
    std::lock_guard<std::mutex> guard(lock_);
    if (channels_ <= 0 || endOfStream_) return S_OK;
    size_t frame = size_t(channels_) * size_t(bytesPerSample_);
    int64_t count = int64_t(size_t(length) / frame);
    LONGLONG start = 0, stop = 0;
    // Media time is preferred over the stream time, and both are read in 100-ns units.
    bool timed = SUCCEEDED(sample->GetMediaTime(&start, &stop)) || SUCCEEDED(sample->GetTime(&start, &stop));
    if (timed && start < 0) {
        // Sound before time 0 is trimmed: a start of -100000 at 48000 Hz drops 480 frames. A
        // sample lying wholly before 0 is ignored and does not start the envelope.
        int64_t early = int64_t((-start) * double(rate_) / 1e7 + 0.5);
        if (early >= count) return S_OK;
        data += size_t(early) * frame;
        count -= early;
        start = 0;
    }
    // Only the first sample is placed by its time; later ones are appended by frame count. The
    // step end must be set before any frame is added, because Reset leaves it at 0 and an empty
    // step would be closed at once.
    if (!started_) {
        started_ = true;
        stepEnd_ = int64_t(double(rate_) / kStepsPerSecond);
        // Sound that starts late keeps its place in time.
        if (timed && start > 0) AddSamples(nullptr, int64_t(start * double(rate_) / 1e7 + 0.5));
    }
    AddSamples(data, count);
    return S_OK;
}

// Runs with lock_ held. Writing to a temporary file and renaming it means that an existing
// envelope is replaced only by a complete one.
bool EnvelopeWriterFilter::WriteFile() {
    if (fileName_.empty()) return false;
    std::string path = HostPath(fileName_.c_str());
    std::string temp = path + ".tmp";
    uint8_t header[kHeaderSize] = {};
    std::memcpy(header, "ENVL", 4);
    // The three fields fill bytes 4 to 15 and the step rate sits at byte 24; the rest of the
    // header stays zero. The body follows as low and high pairs, channel by channel within each
    // step.
    uint32_t fields[3] = {uint32_t(kHeaderSize), uint32_t(channels_), 16};
    std::memcpy(header + 4, fields, sizeof fields);
    float steps = kStepsPerSecond;
    std::memcpy(header + 24, &steps, sizeof steps);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
              std::fwrite(body_.data(), sizeof(int16_t), body_.size(), f) == body_.size() && std::fflush(f) == 0 &&
              fsync(fileno(f)) == 0;
    // The file is closed first in the expression so that it happens even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

HRESULT EnvelopeWriterFilter::OnEndOfStream(InputPin*) {
    bool notify = false;
    HRESULT result;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (endOfStream_) return S_OK;
        if (position_ > 0 && low_.size() == size_t(channels_)) {
            bool open = false;
            // Finds out whether the current step holds any samples, so that a partial last step is
            // kept and an empty one is not added.
            for (int c = 0; c < channels_; ++c) open = open || low_[size_t(c)] <= high_[size_t(c)];
            if (open) CloseStep();
        }
        writeResult_ = WriteFile() ? S_OK : E_FAIL;
        endOfStream_ = true;
        result = writeResult_;
        // Completion is reported at most once until the next Reset. If the stream ends while
        // paused, OnStateChange reports the stored result on the move to running.
        if (State() == State_Running && !completeSent_) notify = completeSent_ = true;
    }
    // Sent after lock_ is released, so a handler that calls back into the filter can't deadlock on
    // it.
    if (notify) NotifyEvent(SUCCEEDED(result) ? EC_COMPLETE : EC_ERRORABORT, result, 0);
    return S_OK;
}

// Data from before a flush is discarded, and the envelope starts again from time 0.
void EnvelopeWriterFilter::OnEndFlush(InputPin*) {
    std::lock_guard<std::mutex> guard(lock_);
    Reset();
}

void EnvelopeWriterFilter::OnStateChange(FILTER_STATE, FILTER_STATE to) {
    bool notify = false;
    HRESULT result = S_OK;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (to == State_Stopped) {
            Reset();
        } else if (to == State_Running && endOfStream_ && !completeSent_) {
            notify = completeSent_ = true;
            result = writeResult_;
        }
    }
    if (notify) NotifyEvent(SUCCEEDED(result) ? EC_COMPLETE : EC_ERRORABORT, result, 0);
}

} // namespace dshow
