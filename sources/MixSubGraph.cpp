/*
 * Holds the common state of a source: its serial number, its event handles, and the audio levels,
 * pan and meters. Construction takes the next serial and creates the events, and destruction
 * closes them. The left and right levels and the meters all sit in the first channel entry, while
 * mute and pan are kept for two entries. The sample callbacks turn an untyped pointer back into
 * the source and pass the sample to its handler.
 */
#include "sources/MixSubGraph.h"

#include <exception>

namespace {

// Advanced by every construction; sources may be made on several threads.
std::atomic<uint64_t> g_SourceSerial{0};

} // namespace

uint32_t GetLastSourceSerial() { return uint32_t(g_SourceSerial.load()); }

MixSubGraph::MixSubGraph() {
    m_Id.object = this;
    // The first source gets 1, which leaves 0 as what GetLastSourceSerial returns before there is
    // a source.
    m_Id.serial = uint32_t(g_SourceSerial.fetch_add(1) + 1);
    CreateEvents();
}

MixSubGraph::~MixSubGraph() { CloseEvents(); }

// Creates manual-reset events, initially unsignalled, and only where a handle is null, so a
// repeated call keeps the events that exist.
int MixSubGraph::CreateEvents() {
    for (HANDLE& h : m_HandoffEvents)
        if (!h) h = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    for (HANDLE& h : m_CommandEvents)
        if (!h) h = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    return 0;
}

int MixSubGraph::CloseEvents() {
    for (HANDLE& h : m_HandoffEvents) {
        if (h) CloseHandle(h);
        // Cleared so that a second close skips the handle and CreateEvents can fill it again.
        h = nullptr;
    }
    for (HANDLE& h : m_CommandEvents) {
        if (h) CloseHandle(h);
        h = nullptr;
    }
    return 0;
}

int MixSubGraph::SetLevels(int left, int right) {
    m_Channels[0].levelL = left < 0 ? 0 : left;
    m_Channels[0].levelR = right < 0 ? 0 : right;
    return 0;
}

int MixSubGraph::SetLevel(int channel, int value) {
    if (channel >= 2) return -1;
    if (value < 0) value = 0;
    if (channel == 0) m_Channels[0].levelL = value;
    else if (channel == 1) m_Channels[0].levelR = value;
    return 0;
}

int MixSubGraph::GetLevel(int channel, int* value) {
    if (channel >= 2 || !value) return -1;
    if (channel == 0) *value = m_Channels[0].levelL;
    else if (channel == 1) *value = m_Channels[0].levelR;
    return 0;
}

// A clip whose levels drop to zero for a moment must not click: both levels
// at zero show only on the third call in a row, unless scrubbing or just
// after the range start.
int MixSubGraph::GetLevels(int* left, int* right) {
    CLightLockHolder hold(m_LevelLock);
    float l = float(m_Channels[0].levelL.load());
    float r = float(m_Channels[0].levelR.load());
    // The hold outlasts the range start: the last call inside this span leaves it at 9, so nine
    // more calls report the levels unfiltered before the zero check applies.
    if (m_VideoOutputTime.load() - m_RangeStart.load() < 1000000) m_LevelHold = 10;
    if (!m_Scrubbing && m_LevelHold <= 0) {
        // After 80/60, two calls that read 0/0 still report 80/60 and the third reports 0/0. Both
        // previous levels must be nonzero, so a source with one silent side drops to zero at once.
        if (m_ZeroLevelRepeats < 2 && l == 0.0f && r == 0.0f && m_LastLevels[0] != 0.0f && m_LastLevels[1] != 0.0f) {
            l = m_LastLevels[0];
            r = m_LastLevels[1];
            ++m_ZeroLevelRepeats;
        } else {
            m_ZeroLevelRepeats = 0;
        }
    } else {
        m_ZeroLevelRepeats = 0;
    }
    if (m_LevelHold > 0) --m_LevelHold;
    // Keeps the reported levels, not the ones read; otherwise the second zero in a row would find
    // zeros here and end the delay early.
    m_LastLevels[0] = l;
    m_LastLevels[1] = r;
    if (left) *left = int(l);
    if (right) *right = int(r);
    return 0;
}

// The channel is unsigned, so a negative index turns into a large one and is refused. Pan goes in
// as a percentage but GetChannelParams hands it out as a fraction: 50 comes back as 0.5.
int MixSubGraph::SetChannelParams(unsigned channel, int mute, int panEnabled, float pan) {
    if (channel > 1) return -1;
    m_Channels[channel].mute = uint8_t(mute);
    m_Channels[channel].panEnabled = uint8_t(panEnabled);
    m_Channels[channel].panPercent = pan;
    return 0;
}

int MixSubGraph::GetChannelParams(int* panEnabled0, int* panEnabled1, int* mute0, int* mute1, float* pan0,
                                  float* pan1) {
    if (panEnabled0) *panEnabled0 = m_Channels[0].panEnabled;
    if (panEnabled1) *panEnabled1 = m_Channels[1].panEnabled;
    if (mute0) *mute0 = m_Channels[0].mute;
    if (mute1) *mute1 = m_Channels[1].mute;
    if (pan0) *pan0 = m_Channels[0].panPercent / 100.0f;
    if (pan1) *pan1 = m_Channels[1].panPercent / 100.0f;
    return 0;
}

// Peaks are returned as they stand, saturation as the increase since the previous read: a counter
// going from 12 to 15 yields 3, then 0. Reading moves the mark, so two readers would split the
// counts between them.
int MixSubGraph::GetAudioMeters(int* peakLeft, int* peakRight, int* saturatedLeft, int* saturatedRight) {
    ChannelParams& c = m_Channels[0];
    if (peakLeft) *peakLeft = c.peakMeterL;
    if (peakRight) *peakRight = c.peakMeterR;
    if (saturatedLeft) {
        // Read once, so the difference and the new mark agree even if the counter moves in
        // between.
        int32_t now = c.saturatedL;
        *saturatedLeft = now - c.saturatedReadL;
        c.saturatedReadL = now;
    }
    if (saturatedRight) {
        int32_t now = c.saturatedR;
        *saturatedRight = now - c.saturatedReadR;
        c.saturatedReadR = now;
    }
    return 0;
}

int MixSubGraph::SetAudioMeters(int peakLeft, int peakRight, int averageLeft, int averageRight) {
    ChannelParams& c = m_Channels[0];
    c.peakMeterL = peakLeft;
    c.peakMeterR = peakRight;
    c.averageMeterL = averageLeft;
    c.averageMeterR = averageRight;
    return 0;
}

// Reports success with a null picture, so a caller has to test the pointer and not the return
// value.
int MixSubGraph::GetVideoFrame(MediaBuffer** out, int, int, int, int, uint8_t) {
    if (out) *out = nullptr;
    return 0;
}

int MixSubGraph::GetAudioBuffer(MediaBuffer** out) {
    if (out) *out = nullptr;
    return 0;
}

// The pointer must have been a MixSubGraph* when it became void*, since the cast back adjusts
// nothing. C++ exceptions from the handler end here as -1 and do not reach the code that delivers
// the samples.
int AudioSampleCallback(IMediaSample* sample, int value, void* source) {
    if (!source) return 0;
    try {
        static_cast<MixSubGraph*>(source)->OnAudioSample(sample, value);
    } catch (...) {
        return -1;
    }
    return 0;
}

int VideoSampleCallback(IMediaSample* sample, int value, void* source) {
    if (!source) return 0;
    try {
        static_cast<MixSubGraph*>(source)->OnVideoSample(sample, value);
    } catch (...) {
        return -1;
    }
    return 0;
}
