#pragma once
// The levels of every track at one sampled frame, and the ring of such
// samples between the VU sampling thread and the display thread. Both are
// sized for the timeline's actual track count.

#include "model/LightLock.h"
#include "platform/win32/Win32.h"

#include <cstdint>
#include <vector>

struct CVULevelFrame {
    std::vector<int> level;     // per track index, 0..100 on the kernel's meter scale
    std::vector<int> volume;    // 100 when no clip of the track plays
    std::vector<int> updates;   // bound clips of the track that gave values
    int64_t frame = 0;          // the kernel's current frame when sampled

    void Resize(int tracks);
    int TrackCount() const { return int(level.size()); }
};

class CVULevelRing {
public:
    explicit CVULevelRing(int capacity = 64);
    ~CVULevelRing();
    CVULevelRing(const CVULevelRing&) = delete;
    CVULevelRing& operator=(const CVULevelRing&) = delete;

    // Empties the ring and sizes every frame for the track count.
    void Reset(int tracks);
    int TrackCount();
    // Copies frame into the next free slot; false (dropped) when the ring is full.
    bool Push(const CVULevelFrame& frame);
    // The oldest waiting frame, copied; waits up to waitMs for one. False when none.
    bool Peek(CVULevelFrame* out, DWORD waitMs);
    bool Pop();
    // Pops every waiting frame and hands back the newest; false when none waited.
    bool PopNewest(CVULevelFrame* out);
    // Frames already waiting show a new volume of one track.
    void SetVolumeAll(int track, int volume);
    int Count();

private:
    bool IsEmptyLocked() const { return m_ReadIndex == m_WriteIndex; }
    int m_Capacity;
    int m_ReadIndex = 0;
    int m_WriteIndex = 0;
    int m_Tracks = 0;
    CLightLock m_Lock;
    HANDLE m_Committed;         // auto-reset: a frame was pushed
    std::vector<CVULevelFrame> m_Frames;
};
