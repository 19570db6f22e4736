#pragma once
// The graph manager. Filters are enumerated in the order they were added (the
// oldest first); a name search returns the first match in that order.
//
// Connect tries a direct connection first, then inserts one converter: the
// video decoder for video, the resampler for audio. Render connects an output
// to a free input of a filter already in the graph first (graph order, then pin
// order), else adds a decoder as needed and a default renderer ("Video
// Renderer", "Default DirectSound Device"), which has one input and no output.
// RenderFile adds a reader and the demultiplexer and renders every stream.
//
// There is no clock. Pause makes every renderer hold its first sample;
// GetState then answers VFW_S_STATE_INTERMEDIATE until all of them have one.
// Seeking goes to every filter in the graph that seeks (sources and splitters).
// Reverse rates are refused (E_INVALIDARG). SetNotifyWindow is stored and never
// posts: callers poll GetEvent. The graph dump written through IPersistStream is
// a text description of filters, pins and connections. EC_COMPLETE is posted
// once every connected renderer of the running graph has reached its end.

#include "platform/dshow/FilterBase.h"
#include "platform/dshow/MediaTimeSeeking.h"

#include <condition_variable>
#include <deque>
#include <set>

namespace dshow {

class FilterGraph final : public IGraphBuilder,
                    public IMediaControl,
                    public MediaTimeSeeking,
                    public IMediaEventEx,
                    public IMediaFilter,
                    public IPersistStream,
                    public IQGraphEvents {
public:
    FilterGraph();
    ~FilterGraph();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IFilterGraph / IGraphBuilder
    HRESULT AddFilter(IBaseFilter* filter, LPCOLESTR name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(IEnumFilters** ppEnum) override;
    HRESULT FindFilterByName(LPCOLESTR name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) override;
    HRESULT Reconnect(IPin* pin) override;   // E_NOTIMPL
    HRESULT Disconnect(IPin* pin) override;
    HRESULT SetDefaultSyncSource() override; // no clock: S_OK
    HRESULT Connect(IPin* out, IPin* in) override;
    HRESULT Render(IPin* out) override;
    HRESULT RenderFile(LPCOLESTR file, LPCOLESTR playList) override;
    HRESULT AddSourceFilter(LPCOLESTR file, LPCOLESTR filterName, IBaseFilter** filter) override;
    HRESULT SetLogFile(LONG_PTR file) override;  // no-op
    HRESULT Abort() override;
    HRESULT ShouldOperationContinue() override;

    // IMediaControl (Pause and Stop also serve IMediaFilter)
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG msTimeout, OAFilterState* state) override;
    HRESULT RenderFile(LPCOLESTR file) override;
    HRESULT StopWhenReady() override;

    // IMediaFilter
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;  // stored; never used
    HRESULT GetSyncSource(IReferenceClock** clock) override;

    // IMediaSeeking
    HRESULT GetCapabilities(DWORD* caps) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double* rate) override;
    HRESULT GetPreroll(LONGLONG* preroll) override;

    // IMediaEventEx
    HRESULT GetEventHandle(OAEVENT* handle) override;  // E_NOTIMPL: poll GetEvent
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override;
    HRESULT WaitForCompletion(LONG msTimeout, LONG* code) override;
    HRESULT CancelDefaultHandling(LONG code) override;
    HRESULT RestoreDefaultHandling(LONG code) override;
    HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
    HRESULT SetNotifyWindow(OAHWND hwnd, LONG msg, LONG_PTR instance) override;
    HRESULT SetNotifyFlags(LONG flags) override;
    HRESULT GetNotifyFlags(LONG* flags) override;

    // IPersistStream: Save writes the text dump; Load is not supported.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULONGLONG* size) override;

    void NotifyGraphEvent(IBaseFilter* sender, LONG code, LONG_PTR param1, LONG_PTR param2) override;

    std::string DescribeGraph();

private:
    struct Entry {
        ComPtr<IBaseFilter> filter;
        std::wstring name;
    };
    std::vector<Entry> Snapshot();
    bool Contains(IBaseFilter* filter);
    bool PinInGraph(IPin* pin);
    // Every filter before the filters upstream of it, sources last: renderers
    // and converters are ready before data flows, and on stop they let go
    // before the sources join their threads.
    std::vector<ComPtr<IBaseFilter>> TransitionOrder();
    HRESULT ChangeState(FILTER_STATE to);
    HRESULT ConnectVia(IPin* out, IPin* in, int depth);
    HRESULT RenderPin(IPin* out, int depth);
    HRESULT RenderFilterOutputs(IBaseFilter* filter, int depth);
    ComPtr<IBaseFilter> AddNew(REFCLSID clsid, const wchar_t* name);
    std::vector<ComPtr<IMediaSeeking>> Seekers();
    void PostEvent(LONG code, LONG_PTR p1, LONG_PTR p2);

    ComRefCount ref_;
    std::recursive_mutex lock_;
    std::vector<Entry> filters_;
    std::atomic<FILTER_STATE> state_{State_Stopped};
    bool dirty_ = false;
    double rate_ = 1.0;

    std::mutex eventLock_;
    std::condition_variable eventArrived_;
    struct Event { LONG code; LONG_PTR p1, p2; };
    std::deque<Event> events_;
    std::set<IBaseFilter*> completed_;   // renderers that reached the end since the last run
    size_t renderersAtRun_ = 0;
    LONG notifyFlags_ = 0;
};

} // namespace dshow
