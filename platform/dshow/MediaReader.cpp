/*
 * Opens one local file with libavformat, reads its packets, and converts between the library's
 * time units and 100-ns media time. Open must succeed before anything else is useful: until then
 * Read reports end of file, the times are 0 and seeks fail. The abort flag is polled by
 * libavformat through the interrupt callback, so another thread can end a read in progress.
 */
#include "platform/dshow/MediaReader.h"

#include <sys/stat.h>

namespace dshow {

// For example, ts 90000 in a 1/90000 time base is one second and gives 10000000.
int64_t ToReferenceTime(int64_t ts, AVRational timeBase) {
    if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
    return av_rescale_q(ts, timeBase, AVRational{1, 10000000});
}

MediaReader::MediaReader() = default;

MediaReader::~MediaReader() {
    if (ctx_) avformat_close_input(&ctx_);
}

int MediaReader::Interrupt(void* self) { return static_cast<MediaReader*>(self)->abort_.load() ? 1 : 0; }

HRESULT MediaReader::Open(const std::string& hostPath) {
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return HRESULT_FROM_WIN32(2);
    if (st.st_size == 0) return VFW_E_UNSUPPORTED_STREAM;
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) return E_OUTOFMEMORY;
    // Set before the file is opened, so a raised abort flag also ends a slow open or probe.
    ctx->interrupt_callback.callback = &MediaReader::Interrupt;
    ctx->interrupt_callback.opaque = this;
    // Only local files: no protocol in a name may reach the network or a pipe.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    std::string url = "file:" + hostPath;
    int r = avformat_open_input(&ctx, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    // avformat_open_input has already freed the context when it fails, so there is nothing to
    // close here.
    if (r < 0) return VFW_E_UNSUPPORTED_STREAM;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        return VFW_E_UNSUPPORTED_STREAM;
    }
    ctx_ = ctx;
    return S_OK;
}

int MediaReader::Read(AVPacket* packet) {
    if (!ctx_) return AVERROR_EOF;
    return av_read_frame(ctx_, packet);
}

REFERENCE_TIME MediaReader::StartOffset() const {
    if (!ctx_ || ctx_->start_time == AV_NOPTS_VALUE) return 0;
    // start_time is in microseconds: 1400000 becomes 14000000, or 1.4 seconds.
    return ctx_->start_time * 10;
}

REFERENCE_TIME MediaReader::Duration() const {
    if (!ctx_) return 0;
    if (ctx_->duration != AV_NOPTS_VALUE && ctx_->duration > 0) return ctx_->duration * 10;
    // Without a duration for the whole file, the longest stream that states one decides; 0 means
    // unknown.
    REFERENCE_TIME longest = 0;
    for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
        AVStream* s = ctx_->streams[i];
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
            REFERENCE_TIME d = ToReferenceTime(s->duration, s->time_base);
            if (d > longest) longest = d;
        }
    }
    return longest;
}

bool MediaReader::SeekToStart() {
    if (!ctx_) return false;
    if (!(ctx_->iformat->flags & AVFMT_NO_BYTE_SEEK) && avformat_seek_file(ctx_, -1, 0, 0, 0, AVSEEK_FLAG_BYTE) >= 0)
        return true;
    return Seek(0);
}

bool MediaReader::Seek(REFERENCE_TIME mediaTime) {
    if (!ctx_) return false;
    if (mediaTime < 0) mediaTime = 0;
    // Back to microseconds on the file's own clock: media time 50000000 with a start_time of
    // 1400000 seeks to 6400000.
    int64_t ts = mediaTime / 10 + (ctx_->start_time != AV_NOPTS_VALUE ? ctx_->start_time : 0);
    if (avformat_seek_file(ctx_, -1, INT64_MIN, ts, ts, 0) >= 0) return true;
    if (av_seek_frame(ctx_, -1, ts, AVSEEK_FLAG_BACKWARD) >= 0) return true;
    // The last resort for a time seek accepts a position that is not a key frame.
    if (av_seek_frame(ctx_, -1, ts, AVSEEK_FLAG_ANY) >= 0) return true;
    // Formats without any index can still start over from the beginning.
    return mediaTime == 0 && ctx_->pb && avio_seek(ctx_->pb, 0, SEEK_SET) >= 0 &&
           avformat_seek_file(ctx_, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) >= 0;
}

} // namespace dshow
