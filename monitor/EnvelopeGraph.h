#pragma once
// The graph that turns a media file's sound into its ".wfm" envelope: the
// file rendered as usual, its audio renderers replaced by the envelope
// writer, its video removed, run without a clock to the end.

#include "platform/dshow/DShow.h"

class EnvelopeGraph {
public:
    EnvelopeGraph() = default;
    ~EnvelopeGraph() { Teardown(); }
    EnvelopeGraph(const EnvelopeGraph&) = delete;
    EnvelopeGraph& operator=(const EnvelopeGraph&) = delete;

    // 1 built, 0 not completed, negative codes for the failures.
    int Build(const char* mediaPath, const char* wfmPath);
    // Runs to the end within the time; the event code, or -1.
    long Run(DWORD timeoutMs);
    void Teardown();

private:
    int AddWriter(const char* wfmPath);

    IGraphBuilder* m_Graph = nullptr;
    IMediaControl* m_Control = nullptr;
    IMediaEventEx* m_Events = nullptr;
    IFileSinkFilter* m_Sink = nullptr;
    IBaseFilter* m_Writer = nullptr;
    IBaseFilter* m_Resampler = nullptr;
    bool m_Running = false;
};
