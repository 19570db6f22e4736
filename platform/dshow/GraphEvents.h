#pragma once
// How filters reach the graph they are in: events, and the graph's own lock-free
// bookkeeping of renderers that reached the end of their streams.

#include "platform/dshow/DShowInterfaces.h"

DSHOW_GUID(IID_IQGraphEvents, "{5A3B8C10-7E21-4F6A-9C1D-2B7E4A90C100}");

struct IQGraphEvents : IUnknown {
    static constexpr const GUID& Iid() { return IID_IQGraphEvents; }
    virtual void NotifyGraphEvent(IBaseFilter* sender, LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};
