#pragma once
// Free functions over filter graphs: walking pins and filters, finding and
// removing the renderers that automatic graph building inserts, freeing media
// types, and writing a graph dump. They keep no state and take no locks.
//
// A returned interface is either "with a reference" (the caller releases it) or
// "borrowed" (already released here; valid while its filter stays in the graph).
// A renderer is a filter with at least one input pin and no output pin; its
// connection major type is that of the media type its input pin 0 is connected with.

#include "platform/dshow/DShow.h"

// The index-th pin of the direction (0-based), with a reference. E_POINTER for a
// null filter, E_FAIL when there are fewer such pins (*pin stays null).
HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION direction, int index, IPin** pin);
// Borrowed pins; null on any failure.
IPin* GetInputPin(IBaseFilter* filter, int index);
IPin* GetOutputPin(IBaseFilter* filter, int index);
// Counts input pins and all others; S_OK for a filter without pins.
HRESULT CountFilterPins(IBaseFilter* filter, ULONG* inputs, ULONG* outputs);
// Whether the first type the pin offers is audio ("auds") / video ("vids").
bool IsAudioPin(IPin* pin);
bool IsVideoPin(IPin* pin);
// The first filter whose name equals `name` exactly (case counts), with a reference.
IBaseFilter* FindFilterByName(IFilterGraph* graph, const char* name);
bool HasDvSplitter(IFilterGraph* graph);
// The first renderer connected with the major type, with a reference. An
// unconnected renderer met on the way ends the search with its error.
HRESULT FindRenderer(IFilterGraph* graph, const GUID* majorType, IBaseFilter** filter);
HRESULT FindAudioRenderer(IFilterGraph* graph, IBaseFilter** filter);
HRESULT FindVideoRenderer(IFilterGraph* graph, IBaseFilter** filter);
// The index-th such renderer (0-based), with a reference.
HRESULT GetRenderer(int index, IFilterGraph* graph, const GUID* majorType, IBaseFilter** filter);
int CountRenderers(IFilterGraph* graph, const GUID* majorType);
// Disconnects the filter's connected output pins on both sides; not recursive.
void DisconnectOutputPins(IFilterGraph* graph, IBaseFilter* filter);
// Removes every filter; 0, or -1 for a null graph.
int RemoveAllFilters(IFilterGraph* graph);
// Frees the format block and pUnk of a media type record (the record stays).
void FreeMediaType(AM_MEDIA_TYPE& mt);
// FreeMediaType and then the record itself; nothing for null.
void DeleteMediaType(AM_MEDIA_TYPE* mt);
// Writes the graph into the stream "ActiveMovieGraph" of a new storage file.
HRESULT SaveGraphFile(IFilterGraph* graph, const wchar_t* path);
