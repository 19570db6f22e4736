#pragma once
// One opened media file through libavformat, with an interrupt that ends any
// blocked read when the graph stops or seeks.

#include "platform/dshow/DShowTypes.h"

#include <atomic>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace dshow {

class MediaReader {
public:
    MediaReader();
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    // S_OK, HRESULT_FROM_WIN32(2) for a missing file, VFW_E_UNSUPPORTED_STREAM for
    // a file libavformat cannot read.
    HRESULT Open(const std::string& hostPath);
    AVFormatContext* Context() const { return ctx_; }
    // 0 or an AVERROR; AVERROR_EXIT when interrupted.
    int Read(AVPacket* packet);
    // Seeks to a media time (100-ns units from the file's start), landing on the
    // key frame at or before it.
    bool Seek(REFERENCE_TIME mediaTime);
    // Back to the first byte where the format allows it (a time seek to the start
    // of a transport stream can land after its first key frame), else to time 0.
    bool SeekToStart();
    REFERENCE_TIME Duration() const;
    // The file's own start, subtracted from every time stamp.
    REFERENCE_TIME StartOffset() const;
    // Makes blocked and future reads fail until cleared.
    void SetAbort(bool abort) { abort_ = abort; }

private:
    static int Interrupt(void* self);
    AVFormatContext* ctx_ = nullptr;
    std::atomic<bool> abort_{false};
};

// 100-ns units of a stream time stamp; AV_NOPTS_VALUE stays.
int64_t ToReferenceTime(int64_t ts, AVRational timeBase);

} // namespace dshow
