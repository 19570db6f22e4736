/*
 * Fills the COM class table with one factory per CLSID, so that creating a filter or a graph by id
 * builds the matching object. The work happens inside the initialiser of a static local, which
 * makes repeated calls to RegisterFilters cheap. Many ids share one implementation class; each
 * factory hands its own id to the constructor, along with the layout, kind or flag that sets that
 * variant apart. Nothing is built at registration: an object comes into being when its factory
 * runs.
 */
#include "platform/dshow/FilterRegistry.h"

#include "platform/dshow/AsyncReaderFilter.h"
#include "platform/dshow/AudioDecoderFilter.h"
#include "platform/dshow/DemuxFilter.h"
#include "platform/dshow/EnvelopeWriterFilter.h"
#include "platform/dshow/FieldSwapFilter.h"
#include "platform/dshow/FilterGraph.h"
#include "platform/dshow/GrabberFilter.h"
#include "platform/dshow/RendererFilter.h"
#include "platform/dshow/StillSourceFilter.h"
#include "platform/dshow/VideoDecoderFilter.h"

extern "C" {
#include <libavutil/log.h>
}

namespace dshow {

namespace {

template <class Make>
void Register(const GUID& clsid, Make make) {
    // The cast to IBaseFilter picks one path to IUnknown, since a filter with several interface
    // bases, such as GrabberFilter, has no single one. Whatever make returns must therefore derive
    // from IBaseFilter.
    CoRegisterClassFactoryFunction(clsid, [make]() -> IUnknown* { return static_cast<IBaseFilter*>(make()); });
}

} // namespace

bool RegisterFilters() {
    // The language runs this initialiser once, even when several threads arrive together; the
    // others wait for it. Nothing inside may call RegisterFilters again, as re-entering the
    // initialiser is undefined.
    static const bool done = [] {
        // Damaged input is reported through HRESULTs; libavformat and libavcodec
        // keep their chatter to real errors.
        av_log_set_level(AV_LOG_ERROR);
        // The graph is no IBaseFilter, so it cannot go through Register and makes its own cast.
        CoRegisterClassFactoryFunction(CLSID_FilterGraph,
                                       []() -> IUnknown* { return static_cast<IGraphBuilder*>(new FilterGraph()); });
        // Both graph ids build the same class with no difference in behaviour.
        CoRegisterClassFactoryFunction(CLSID_FilterGraphNoThread,
                                       []() -> IUnknown* { return static_cast<IGraphBuilder*>(new FilterGraph()); });

        // Here and in the loops below, id is captured by value: the factory outlives the list that
        // the reference points into.
        for (const GUID& id : {CLSID_NullRenderer})
            Register(id, [id] { return new RendererFilter(id, RendererKind::Null); });
        Register(CLSID_VideoRenderer, [] { return new RendererFilter(CLSID_VideoRenderer, RendererKind::DefaultVideo); });
        Register(CLSID_DSoundRender, [] { return new RendererFilter(CLSID_DSoundRender, RendererKind::DefaultAudio); });

        Register(CLSID_AsyncReader, [] { return new AsyncReaderFilter(); });
        Register(CLSID_QGrabber, [] { return new GrabberFilter(); });
        Register(CLSID_QFieldSwap, [] { return new FieldSwapFilter(); });
        Register(CLSID_QEnvelopeWriter, [] { return new EnvelopeWriterFilter(); });

        for (const GUID& id : {CLSID_AviSplitter, CLSID_QAviSplitter, CLSID_DVSplitter, CLSID_QDvSplitter,
                               CLSID_QMpeg2Splitter, CLSID_MpegDemultiplexer, CLSID_QMpeg4Splitter,
                               CLSID_MlMpeg4Splitter})
            Register(id, [id] { return new DemuxFilter(id, DemuxLayout::VideoThenAudio, false); });
        for (const GUID& id : {CLSID_WAVEParser, CLSID_QWaveParser})
            Register(id, [id] { return new DemuxFilter(id, DemuxLayout::AudioOnly, false); });
        for (const GUID& id : {CLSID_DpsSource, CLSID_BltSource})
            Register(id, [id] { return new DemuxFilter(id, DemuxLayout::VideoThenAudio, true); });
        Register(CLSID_MxfSource, [] { return new DemuxFilter(CLSID_MxfSource, DemuxLayout::EveryStream, true); });

        for (const GUID& id : {CLSID_QVideoDecoder, CLSID_QMpgDecoder, CLSID_QH264Decoder, CLSID_MlMp4Decoder,
                               CLSID_MlMjpgDecoder, CLSID_BltDecoder, CLSID_Mj2Decoder, CLSID_TsH264Decoder,
                               CLSID_DVVideoCodec, CLSID_QDvDecoder, CLSID_AVIDec, CLSID_Colour})
            Register(id, [id] { return new VideoDecoderFilter(id); });
        for (const GUID& id : {CLSID_QAudioDecoder, CLSID_QAc3Decoder, CLSID_QMp3Decoder})
            Register(id, [id] { return new AudioDecoderFilter(id, false); });
        // The resampler is the audio decoder class with its flag set to true.
        Register(CLSID_QResampler, [] { return new AudioDecoderFilter(CLSID_QResampler, true); });

        for (const GUID& id : {CLSID_QTgaSource, CLSID_QBmpSource, CLSID_QJpgSource})
            Register(id, [id] { return new StillSourceFilter(id); });
        return true;
    }();
    return done;
}

} // namespace dshow
