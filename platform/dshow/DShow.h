#pragma once
// Filter graphs in one include: types, GUIDs, interfaces, the private interfaces
// of the installed filters, and the decoder settings. Including it installs the
// filter classes, so CoCreateInstance finds them by class id.
//
// Class ids and the filters behind them:
// - CLSID_FilterGraph: the graph manager (FilterGraph.h tells its rules).
// - CLSID_NullRenderer; CLSID_VideoRenderer and CLSID_DSoundRender (placeholder
//   default renderers that automatic rendering inserts).
// - CLSID_AsyncReader: the file reader.
// - every splitter and demultiplexer id (AVI, DV, MPEG-2, MPEG-4, "MainConcept"),
//   the wave parsers, and the DPS, BLT and MXF sources: the libavformat
//   demultiplexer (DemuxFilter.h); the MXF source offers one pin per stream.
// - every video decoder id: the libavcodec video decoder, RGB32 out.
// - the AC-3 and MP3 decoder ids: the libavcodec audio decoder, 16-bit PCM out.
// - the resampler id: 48000 Hz 16-bit stereo from any audio.
// - the TGA, BMP and JPG source ids: the FreeImage still and sequence source.
// - the grabber and field-swap ids.
//
// Tests make any class id unavailable with CoMarkClassNotInstalled
// (ClassRegistry.h). Threads per decoder: SetDecoderThreadLimit or the
// environment variable TESSARO_DECODER_THREADS (DecoderSettings.h). File names
// reach the disk through the Win32 layer's MapToHostPath.

#include "platform/com/Com.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DShowInterfaces.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/DecoderSettings.h"
#include "platform/dshow/FilterRegistry.h"
#include "platform/dshow/HostPath.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/PrivateInterfaces.h"

namespace dshow {
inline const bool g_filtersRegistered = RegisterFilters();
}
