#pragma once
// The endings every builder's branches share, with the link kind the builder
// asks for: the video tail (field swap, grabber, null renderer) and the audio
// tail (resampler, grabber set to 48 kHz stereo 16-bit, null renderer).

#include "sources/DecSubgraph.h"

enum class Link { Direct, Intelligent };

HRESULT Join(IGraphBuilder* builder, IPin* out, IPin* in, Link link);
// Creates the filter and adds it under the name, with the holder's reference; null on failure.
IBaseFilter* AddFilterNamed(IGraphBuilder* builder, REFCLSID clsid, const wchar_t* name);
void ReportBuildError(const char* text, const char* path);
// Takes a filter out of the graph and drops the holder's reference.
void DiscardFilter(IGraphBuilder* builder, IBaseFilter*& filter);

struct VideoTailOptions {
    Link link = Link::Intelligent;
    bool fieldSwap = true;     // when the category is not a still
    bool honourNoVideo = true; // noVideo ends the branch in the null renderer
};
int RunVideoTail(DecSubgraph& s, IGraphBuilder* builder, IPin* v, int category, const VideoTailOptions& options);

// With resamplerInPlace the pin already gives 48 kHz stereo: it goes to the grabber directly.
int RunAudioTail(DecSubgraph& s, IGraphBuilder* builder, IPin* a, Link link, bool resamplerInPlace);
