#pragma once
// Batch recapture: the clips of a timeline that came from tape, pointed at
// new media files in a recapture folder with their ranges widened by head
// and tail handles, and the batch capture list (".brt") a capture tool
// works through clip by clip.

#include <vector>

#include "model/LightLock.h"
#include "platform/afx/Afx.h"

class CTimeline;

// One clip to capture.
class RecaptureObj : public CObject {
public:
    int m_ReelCheck = 1;
    CString m_ReelName = "Reel";
    CString m_Name;
    CString m_Title;
    CString m_SourceIn = "00:00:00:00";
    CString m_SourceOut = "00:00:00:00";
    CString m_ClipType = "VA1-2";
    CString m_AudioSetting = "44K-16b";
    CString m_VideoSetting = "<default>";
    CString m_Note;
    CString m_Status = "Capture";
};

struct RecaptureListHeader {
    CString version;
    CString dvaFolder;     // each ends with a backslash
    CString dpsFolder;
    CString waveFolder;
    int reserved = 0;
    int handlesIndex = 0;  // head and tail handles, frames (0..30)
};

constexpr int kMaxRecaptureHandles = 30;

class RecaptureObjList {
public:
    RecaptureObjList() = default;
    ~RecaptureObjList();
    RecaptureObjList(const RecaptureObjList&) = delete;
    RecaptureObjList& operator=(const RecaptureObjList&) = delete;

    void Add(RecaptureObj* entry);
    int GetCount();
    RecaptureObj* GetAt(int index);
    void RemoveAll();
    // Writes the list as a new file that takes the place of path; -1 without
    // a path or header, with an empty list (nothing is written) or when a
    // write fails (an old file stays as it was).
    int WriteBatchList(const char* path, const RecaptureListHeader* header);

private:
    CLightLock m_Lock;
    std::vector<RecaptureObj*> m_Items;
};

// Empties list, then points the timeline's tape-based video clips (with
// the clips linked to them) at new files in the header's DPS folder,
// widens them by the handles and lists one entry per video clip; existing
// counts the new media paths that were already taken. 0, -1 without a
// timeline, header or list.
int BuildRecaptureList(CTimeline* timeline, const RecaptureListHeader* header, RecaptureObjList* list,
                       int* existing = nullptr);
