#pragma once
// The private interfaces of the filters the media sources create by class id.
// Slots count from 0 with IUnknown's three methods first, so each interface
// declares its methods in slot order; ReservedN methods fill slots nobody calls
// and answer E_NOTIMPL.

#include "platform/dshow/DShowInterfaces.h"
#include "platform/imageconverter/PlanarPicture.h"

// The grabber's callback: called on the streaming thread with each sample that
// passes, and once with a null sample at the end of the stream. `value` is the
// number of samples the grabber passed before this one since the last flush.
typedef int (*QSampleCallback)(IMediaSample* sample, int value, void* context);

// "Video Frame Grabber" / "Audio Sample Grabber".
struct IQGrabber : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQGrabber; }
    // Slot 3. The one media type the input accepts: major type, subtype and
    // format type compared where not GUID_NULL, and a WAVEFORMATEX block compared
    // field by field (tag, channels, rate, bits). Null accepts any uncompressed
    // picture or any PCM again.
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) = 0;
    // Slot 4. A copy of the input connection's type; VFW_E_NOT_CONNECTED before.
    virtual HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* pmt) = 0;
    // Slot 5.
    virtual HRESULT SetCallback(QSampleCallback callback, void* context) = 0;
};

// "QOR Audio Resampler": the frame duration the caller plays at.
struct IQResamplerFrame : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQResamplerFrame; }
    // Slot 3. Kept for the graph dump; output buffers follow the input here.
    virtual HRESULT SetFrameDuration(int milliseconds) = 0;
};

// "QOR Audio Resampler": options; only slot 17 is called.
struct IQResamplerOptions : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQResamplerOptions; }
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    virtual HRESULT Reserved10() = 0;
    virtual HRESULT Reserved11() = 0;
    virtual HRESULT Reserved12() = 0;
    virtual HRESULT Reserved13() = 0;
    virtual HRESULT Reserved14() = 0;
    virtual HRESULT Reserved15() = 0;
    virtual HRESULT Reserved16() = 0;
    // Slot 17. Stored and shown in the dump; it changes nothing in the output.
    virtual HRESULT SetOutputOption(int value) = 0;
};

// "DV Field Swap".
struct IQFieldSwap : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQFieldSwap; }
    // Slot 3. 0 passes pictures unchanged; 1 swaps the two fields (each even row
    // with the odd row below it); 3 passes unchanged (progressive). Others: as 0.
    virtual HRESULT SetSwap(int value) = 0;
    virtual HRESULT GetSwap(int* value) = 0;
};

// "qor DV Splitter".
struct IQDvSplitterMode : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQDvSplitterMode; }
    // Slot 3. Stored; the splitter's output does not depend on it.
    virtual HRESULT SetMode(int mode) = 0;
};

// Information of the still and image-sequence sources.
struct IQImageInfo : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQImageInfo; }
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    // Slot 10. Writes at most capacity - 1 characters and a terminator.
    virtual HRESULT GetSourceText(char* text, int capacity) = 0;
    // Slot 11. Hours, minutes, seconds, frames of the first picture (all 0 here).
    virtual HRESULT GetStartTimecode(BYTE* hours, BYTE* minutes, BYTE* seconds, BYTE* frames) = 0;
};

// Information of the splitters and file sources: container title and timecode.
struct IQSourceInfo : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQSourceInfo; }
    // Slot 3. The container's title (or comment), at most capacity - 1 characters.
    virtual HRESULT GetSourceText(char* text, int capacity) = 0;
    // Slot 4. The container's start timecode "hh:mm:ss:ff" when it carries one, else zeros.
    virtual HRESULT GetStartTimecode(BYTE* hours, BYTE* minutes, BYTE* seconds, BYTE* frames) = 0;
};

// "QOR MPEG2 Splitter PRO": index files. Seeking here needs no index; the file
// only records that the splitter has seen the media.
struct IQSplitterIndex : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQSplitterIndex; }
    // Slot 3. Writes the index file; *progress goes to 100; *runFlag cleared to 0
    // by the caller stops the work early (E_ABORT).
    virtual HRESULT CreateIndex(LPCOLESTR indexPath, int* runFlag, int* progress, int reserved) = 0;
    // Slot 4. S_OK when the index file is ours, S_FALSE when it is missing or foreign.
    virtual HRESULT LoadIndex(LPCOLESTR indexPath) = 0;
};

// "qor MPG Decoder Pro" setup in MXF graphs: stored, no effect on decoding.
struct IQMpegDecoderSetup : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQMpegDecoderSetup; }
    virtual HRESULT SetMode(int mode) = 0;         // slot 3
    virtual HRESULT SetOptions(int* options) = 0;  // slot 4
};

// The video decoder's choice of pictures.
struct IQDecoderOutput : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQDecoderOutput; }
    // Slot 3. Non-zero: from the next picture on, each is handed on as the
    // decoder made it, unconverted, in a sample whose IQPictureSample gives its
    // planes (the sample's bytes are not an RGB32 picture then); 0: converted
    // to RGB32, the connected type.
    virtual HRESULT SetPlanarOutput(BOOL planar) = 0;
};

// The pictures of the video decoder's samples.
struct IQPictureSample : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQPictureSample; }
    // Slot 3. S_OK with the planes of a picture handed on unconverted (valid
    // while the sample lives); S_FALSE for an RGB32 picture.
    virtual HRESULT GetPlanes(PlanarPicture* planes) = 0;
    // Slot 4. S_OK when every pixel of the RGB32 picture is opaque: it was
    // converted from a picture without alpha.
    virtual HRESULT IsOpaque() = 0;
};

// "MXF Source" extension interface.
struct IQMxfSource : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQMxfSource; }
    // Slot 3. Start timecode of the file, as IQSourceInfo gives it.
    virtual HRESULT GetStartTimecode(BYTE* hours, BYTE* minutes, BYTE* seconds, BYTE* frames) = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    // Slot 10. Stored; every audio stream is offered on its own pin regardless.
    virtual HRESULT EnableChannelMap(int enable) = 0;
    // Slot 11. The number of audio channels over all audio streams.
    virtual HRESULT GetChannelCount(int* count) = 0;
    virtual HRESULT Reserved12() = 0;
    // Slot 13. Stored per channel number 1..8; no effect on the output.
    virtual HRESULT SetChannelMap(int channel, BYTE* value) = 0;
};
