#pragma once
// The media type a demultiplexer offers for a stream. Subtypes follow the codec
// and the container, so the system's pin classifiers pick the decoder meant for
// the stream; the codec parameters ride along in pUnk (CodecCarrier).

#include "platform/dshow/MediaTypes.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace dshow {

enum class ContainerKind { Avi, Mov, Mxf, Mpeg, Matroska, Wav, Other };

ContainerKind ContainerOf(const AVFormatContext* ctx);
// False for streams that carry nothing a graph can use (data, cover art, ...).
bool MakeStreamMediaType(const AVStream* stream, ContainerKind container, MediaType& out);
// 100-ns units per frame of a video stream, 400000 (25 fps) when unknown.
REFERENCE_TIME StreamFrameTime(const AVStream* stream);

} // namespace dshow
