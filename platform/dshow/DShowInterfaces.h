/*
 * Declares the abstract interfaces through which an application, a filter graph and its filters
 * talk to each other. A graph holds filters, filters expose pins, and a connected output pin
 * pushes samples into its peer's IMemInputPin. The application steers the graph through
 * IMediaControl and IMediaSeeking and hears back through IMediaEvent. Lifetime is by reference
 * count throughout, and an object's other interfaces are reached through QueryInterface with the
 * id that Iid() names.
 */
#pragma once
// The interfaces of filter graphs, in the method order of their Windows
// counterparts. Methods that can mean nothing here are documented no-ops in the
// classes that implement them.

#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DShowTypes.h"

// IBaseFilter and IPin name one another and their enumerators, so these must be known before
// either is defined.
struct IPin;
struct IEnumPins;
struct IEnumFilters;
struct IEnumMediaTypes;
struct IMediaSample;

// Clocks do not exist here (samples flow as fast as they are taken); the type is
// named so SetSyncSource can be called with null.
struct IReferenceClock : IUnknown {
    // Hides the inherited Iid(). Without it QueryAs would ask for the base's id and treat the
    // answer as a pointer to this interface. The same holds for each Iid() below.
    static constexpr const GUID& Iid() { return IID_IReferenceClock; }
};

struct IPersist : IUnknown {
    static constexpr const GUID& Iid() { return IID_IPersist; }
    virtual HRESULT GetClassID(CLSID* pClassID) = 0;
};

struct IPersistStream : IPersist {
    static constexpr const GUID& Iid() { return IID_IPersistStream; }
    // S_OK means changed and S_FALSE unchanged; both are success codes, so SUCCEEDED can't tell
    // them apart.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* pStm) = 0;
    virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(ULONGLONG* pcbSize) = 0;
};

struct IMediaFilter : IPersist {
    static constexpr const GUID& Iid() { return IID_IMediaFilter; }
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME tStart) = 0;
    // A transition still in progress is reported by a success code, so compare the result and
    // don't just test for failure.
    virtual HRESULT GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) = 0;
    virtual HRESULT SetSyncSource(IReferenceClock* pClock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock** pClock) = 0;
};

struct IBaseFilter : IMediaFilter {
    static constexpr const GUID& Iid() { return IID_IBaseFilter; }
    // The enumerator comes with a reference that the caller releases.
    virtual HRESULT EnumPins(IEnumPins** ppEnum) = 0;
    virtual HRESULT FindPin(LPCOLESTR Id, IPin** ppPin) = 0;
    // pInfo->pGraph, when not null, carries a reference that the caller must release.
    virtual HRESULT QueryFilterInfo(FILTER_INFO* pInfo) = 0;
    // A null pGraph tells the filter that it is leaving the graph. By convention a filter holds
    // the graph without a reference, since the graph already holds the filter and two counts would
    // keep both alive.
    virtual HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCOLESTR pName) = 0;
    virtual HRESULT QueryVendorInfo(LPOLESTR* pVendorInfo) = 0;
};

struct IPin : IUnknown {
    static constexpr const GUID& Iid() { return IID_IPin; }
    // Called on the output pin, which settles on a type and then calls ReceiveConnection on the
    // other. pmt may be null to leave the type open.
    virtual HRESULT Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) = 0;
    // Breaks only this pin's side; the peer needs its own call.
    virtual HRESULT Disconnect() = 0;
    // The peer comes with a reference. An unconnected pin fails the call, which AsyncReaderFilter
    // takes as having no splitter.
    virtual HRESULT ConnectedTo(IPin** pPin) = 0;
    // Fills the caller's structure; the caller then owns the format block in it.
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) = 0;
    // pInfo->pFilter carries a reference that must be released, as AsyncReaderFilter does by
    // adopting it.
    virtual HRESULT QueryPinInfo(PIN_INFO* pInfo) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* pPinDir) = 0;
    virtual HRESULT QueryId(LPOLESTR* Id) = 0;
    // Refusal is S_FALSE, which SUCCEEDED lets through; compare with S_OK.
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) = 0;
    virtual HRESULT QueryInternalConnections(IPin** apPin, ULONG* nPin) = 0;
    // This call and the three after it go to input pins, and filters pass them on downstream, as
    // AudioDecoderFilter does.
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) = 0;
};

struct IEnumPins : IUnknown {
    static constexpr const GUID& Iid() { return IID_IEnumPins; }
    // S_FALSE means fewer than cPins were left. Each returned pin carries a reference, and
    // pcFetched may be null only when asking for one.
    virtual HRESULT Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cPins) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** ppEnum) = 0;
};

struct IEnumFilters : IUnknown {
    static constexpr const GUID& Iid() { return IID_IEnumFilters; }
    virtual HRESULT Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cFilters) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFilters** ppEnum) = 0;
};

// Each media type handed out is CoTaskMemAlloc'ed with its format block; the
// caller frees both (DeleteMediaType).
struct IEnumMediaTypes : IUnknown {
    static constexpr const GUID& Iid() { return IID_IEnumMediaTypes; }
    virtual HRESULT Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cMediaTypes) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** ppEnum) = 0;
};

struct IMediaSample : IUnknown {
    static constexpr const GUID& Iid() { return IID_IMediaSample; }
    // The buffer belongs to the sample, so the pointer is good only while a reference to the
    // sample is held.
    virtual HRESULT GetPointer(BYTE** ppBuffer) = 0;
    // The capacity of the buffer; GetActualDataLength tells how much of it is filled.
    virtual LONG GetSize() = 0;
    // Fails for a sample without times; AudioDecoderFilter then leaves its packet without a
    // timestamp.
    virtual HRESULT GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) = 0;
    virtual HRESULT SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) = 0;
    // Like the other Is methods here, answers S_OK for yes and S_FALSE for no, so the result must
    // be compared with S_OK.
    virtual HRESULT IsSyncPoint() = 0;
    virtual HRESULT SetSyncPoint(BOOL bIsSyncPoint) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL bIsPreroll) = 0;
    virtual LONG GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(LONG length) = 0;
    // Gives a type only when it changes with this sample; otherwise S_FALSE and null.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE** ppMediaType) = 0;
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE* pMediaType) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL bDiscontinuity) = 0;
    virtual HRESULT GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) = 0;
    // Separate from SetTime: AudioDecoderFilter stores the sample time plus the segment start
    // here.
    virtual HRESULT SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) = 0;
};

// The push connection between pins: an input pin takes samples through Receive.
// Allocator negotiation does not exist here; each output pin brings its samples.
struct IMemInputPin : IUnknown {
    static constexpr const GUID& Iid() { return IID_IMemInputPin; }
    // The sample is lent for the call; a receiver that keeps it longer must take a reference.
    // S_FALSE asks the sender to stop, which DrainFrames honours.
    virtual HRESULT Receive(IMediaSample* pSample) = 0;
    virtual HRESULT ReceiveCanBlock() = 0;
};

struct IFilterGraph : IUnknown {
    static constexpr const GUID& Iid() { return IID_IFilterGraph; }
    virtual HRESULT AddFilter(IBaseFilter* pFilter, LPCOLESTR pName) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* pFilter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** ppEnum) = 0;
    virtual HRESULT FindFilterByName(LPCOLESTR pName, IBaseFilter** ppFilter) = 0;
    // Joins exactly these two pins, with no filters put between them.
    virtual HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT Reconnect(IPin* ppin) = 0;
    virtual HRESULT Disconnect(IPin* ppin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;
};

struct IGraphBuilder : IFilterGraph {
    static constexpr const GUID& Iid() { return IID_IGraphBuilder; }
    // Unlike ConnectDirect, may add filters in between to make the types match.
    virtual HRESULT Connect(IPin* ppinOut, IPin* ppinIn) = 0;
    virtual HRESULT Render(IPin* ppinOut) = 0;
    virtual HRESULT RenderFile(LPCOLESTR lpcwstrFile, LPCOLESTR lpcwstrPlayList) = 0;
    virtual HRESULT AddSourceFilter(LPCOLESTR lpcwstrFileName, LPCOLESTR lpcwstrFilterName,
                                    IBaseFilter** ppFilter) = 0;
    virtual HRESULT SetLogFile(LONG_PTR hFile) = 0;
    // Meant for another thread while a connect or render call is still building the graph.
    virtual HRESULT Abort() = 0;
    virtual HRESULT ShouldOperationContinue() = 0;
};

struct IMediaControl : IUnknown {
    static constexpr const GUID& Iid() { return IID_IMediaControl; }
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    // Waits up to msTimeout for a pending transition; VFW_S_STATE_INTERMEDIATE when
    // a paused graph's renderers have not all received their first sample.
    virtual HRESULT GetState(LONG msTimeout, OAFilterState* pfs) = 0;
    virtual HRESULT RenderFile(LPCOLESTR strFilename) = 0;
    virtual HRESULT StopWhenReady() = 0;
};

struct IMediaSeeking : IUnknown {
    static constexpr const GUID& Iid() { return IID_IMediaSeeking; }
    virtual HRESULT GetCapabilities(DWORD* pCapabilities) = 0;
    virtual HRESULT CheckCapabilities(DWORD* pCapabilities) = 0;
    virtual HRESULT IsFormatSupported(const GUID* pFormat) = 0;
    virtual HRESULT QueryPreferredFormat(GUID* pFormat) = 0;
    virtual HRESULT GetTimeFormat(GUID* pFormat) = 0;
    virtual HRESULT IsUsingTimeFormat(const GUID* pFormat) = 0;
    virtual HRESULT SetTimeFormat(const GUID* pFormat) = 0;
    virtual HRESULT GetDuration(LONGLONG* pDuration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* pStop) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG* pCurrent) = 0;
    virtual HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                      const GUID* pSourceFormat) = 0;
    // The flags tell how each position is read, or that it stays unchanged. Both pointers can also
    // carry the resulting times back, so pass variables that may be overwritten.
    virtual HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) = 0;
    virtual HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) = 0;
    virtual HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) = 0;
    virtual HRESULT SetRate(double dRate) = 0;
    virtual HRESULT GetRate(double* pdRate) = 0;
    virtual HRESULT GetPreroll(LONGLONG* pllPreroll) = 0;
};

struct IMediaEvent : IUnknown {
    static constexpr const GUID& Iid() { return IID_IMediaEvent; }
    virtual HRESULT GetEventHandle(OAEVENT* hEvent) = 0;
    // Parameters may own memory or references, so each event fetched must be handed to
    // FreeEventParams.
    virtual HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) = 0;
    virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* pEvCode) = 0;
    virtual HRESULT CancelDefaultHandling(LONG lEvCode) = 0;
    virtual HRESULT RestoreDefaultHandling(LONG lEvCode) = 0;
    virtual HRESULT FreeEventParams(LONG lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) = 0;
};

struct IMediaEventEx : IMediaEvent {
    static constexpr const GUID& Iid() { return IID_IMediaEventEx; }
    virtual HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) = 0;
    virtual HRESULT SetNotifyFlags(LONG lNoNotifyFlags) = 0;
    virtual HRESULT GetNotifyFlags(LONG* lplNoNotifyFlags) = 0;
};

struct IFileSinkFilter : IUnknown {
    static constexpr const GUID& Iid() { return IID_IFileSinkFilter; }
    virtual HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) = 0;
    // *ppszFileName is CoTaskMemAlloc'ed; the caller frees it.
    virtual HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) = 0;
};

struct IFileSourceFilter : IUnknown {
    static constexpr const GUID& Iid() { return IID_IFileSourceFilter; }
    // pmt is an optional hint and may be null; AsyncReaderFilter ignores it.
    virtual HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) = 0;
    // *ppszFileName is CoTaskMemAlloc'ed; the caller frees it.
    virtual HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) = 0;
};
