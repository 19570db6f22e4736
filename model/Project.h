#pragma once
#include "model/ComponentList.h"
#include "model/DeviceMode.h"
#include "model/LightLock.h"
#include "model/ProjectHeader.h"
#include "model/RepositoryList.h"
#include "model/TimelineList.h"
#include "model/UndoData.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <string>
#include <vector>

class CUndoSnapshot;

constexpr int32_t kProjectDeviceModeCount = 5;   // output, live inputs 1 to 4
constexpr int32_t kUndoStackLimit = 801;
constexpr const char* kCaptureTimelineName = "QorCaptureZub";

// The one project of the running program: its header, timelines,
// repositories, device modes and the undo and redo stacks. Editors and the
// kernel never keep its timelines: they exchange deep copies by id.
class CProject : public CObject {
public:
    CProject();
    ~CProject() override;
    CProject(const CProject&) = delete;
    CProject& operator=(const CProject&) = delete;

    // Folders and files of the project tree, into a buffer of MAX_PATH; 0,
    // -1 for a null buffer or a path that does not fit. An opened project's
    // folder is the folder of the file it was opened from, whatever its
    // name and wherever it lies; a new one's is the stored root + name.
    int GetProjectFolder(char* out) const;
    int GetMediaFolder(char* out) const;
    int GetAvInFolder(char* out) const;
    int GetAvFolder(char* out) const;
    int GetAudioFolder(char* out) const;
    int GetGraphicsFolder(char* out) const;
    int GetMiscFolder(char* out) const;
    int GetDatabaseFolder(char* out) const;
    int GetRepositoryFolder(char* out) const;
    int GetTimelineFolder(char* out) const;
    int GetVersionsFolder(char* out) const;
    int GetTmpFolder(char* out) const;
    int GetWaveFormFolder(char* out) const;
    int GetProjectFilePath(char* out) const;
    int GetProjectFileName(char* out) const;
    int GetRootPath(char* out) const;
    int CreateFolders() const;

    // The project file. A save writes every file beside the old one, synced,
    // names them all in the save journal beside the project file, and only
    // then puts them in place, each file staying readable under its own name
    // throughout; on failure nothing changes on disk and the modified counter
    // stays. A load first mends a save that was interrupted (finishing it, or
    // going back to the save before, with a message), then reads everything
    // before the project takes it; a missing file creates nothing.
    int SaveProject(const char* path, int32_t reserved = 0);
    int LoadProject(const char* path, int8_t loadContents);
    int CloseProject();
    // Whether the project holds something a close would lose.
    bool IsModified() const;
    // What a save writes (header, timelines, repositories, device modes and
    // the file they go to), copied into a fresh project so that another
    // thread can save it while this one is edited.
    void CopyForSave(CProject* into) const;
    // After such a copy was saved: counts the project as saved unless it
    // changed since the copy, whose counters are given.
    void MarkSavedAt(int32_t modified, int32_t timelineOrder);

    // Version snapshots in the Versions folder.
    int SaveVersion();
    int DeleteVersionFiles(const char* name, int8_t removeFolders);
    static int DeleteProjectFiles(const char* folder, int8_t removeFolders);
    int32_t GetNextVersionNumber() const;

    int SetWindowPlacement(int32_t index, const int32_t leftRight[2], const int32_t topBottom[2], int32_t flag);

    // Timeline and repository files of the project's folders.
    int SaveAllTimelines(const char* extension);
    int SaveAllRepositories(const char* extension);
    int LoadTimelines(const std::vector<std::string>& names, const char* folder, const char* extension);
    int LoadRepositories(const std::vector<std::string>& names, const char* folder, const char* extension);
    int AddTimeline(CTimeline* timeline);
    int RemoveTimeline(const CTimeline* timeline, int8_t deleteFiles);
    // Moves a timeline to another position of the list (the tab order).
    int MoveTimeline(int32_t from, int32_t to);
    int MakeNewTimelineName(char* out, int32_t kind) const;
    int MakeUniqueTimelineFileName(char* path) const;
    bool TimelineNameExists(const char* path) const;

    // Working copies, matched by id.
    int GetTimeline(CTimeline* copy) const;
    int SetTimeline(const CTimeline* copy);
    int GetRepository(CRepository* copy) const;
    int SetRepository(const CRepository* copy);
    int GetTrack(CTrack* copy) const;
    int SetTrack(const CTrack* copy);
    int GetTimelineMarkers(CTimeline* copy) const;
    int SetTimelineMarkers(const CTimeline* copy);
    int SetTimelineCursor(const CTimeline* copy, int64_t time);
    int GetTrackLevels(CTimeline* copy) const;
    int SetTrackLevels(const CTimeline* copy);

    // Clips.
    int UpdateComponent(const CComponent* clip);
    int ReplaceComponents(CComponentList* clips);
    int UpdateComponents(CComponentList* clips, int32_t moveTracks);
    int GetComponent(CComponent* clip) const;
    int GetComponentsAtTime(int64_t timelineId, CComponentList* out, int64_t time) const;
    int GetAllComponents(CComponentList* out) const;
    int SetComponentVolume(int64_t clipId, float volume);

    // Queries.
    int32_t CountVideoTracks(int32_t timelineIndex) const;
    int32_t FindTrackIndex(const CTrack* track) const;
    int32_t FindComponentTrack(const CComponent* clip) const;
    int32_t GetComponentTrackState(const CComponent* clip, int32_t which) const;
    int32_t GetMaxGroupId() const;
    int32_t CountVirtualClips() const;
    int MarkRepositoryClipsInUse(CRepository* repository) const;

    // Undo and redo: whole-timeline snapshots, at most 801 on each stack. The
    // stacks share the clips that did not change between snapshots; a pop
    // hands out a full copy of the timeline that was pushed.
    int PushUndo(const CTimeline* timeline, const char* label, int32_t clearRedo);
    int PushUndoData(const CUndoData* snapshot, int32_t clearRedo);
    int PushRedo(const CTimeline* timeline, const char* label);
    int PushRedoData(const CUndoData* snapshot);
    bool PopUndo(CUndoData* out);
    bool PopRedo(CUndoData* out);
    // The top entry's whole label (up to 100 characters) into a buffer of at
    // least 100 bytes, terminated when there is room: a 100-character label
    // fills a 100-byte buffer without a terminator, as the stored field does.
    // A smaller buffer gets the label cut to labelSize - 1 and terminated.
    bool GetUndoInfo(char* label, int32_t* kind = nullptr, size_t labelSize = kUndoLabelSize) const;
    bool GetRedoInfo(char* label, int32_t* kind = nullptr, size_t labelSize = kUndoLabelSize) const;
    void ClearUndo();
    void ClearRedo();
    int32_t GetUndoCount() const;
    int32_t GetRedoCount() const;

    // The round trip with the external multicam editor.
    int WriteExternalEditorFile(const CTimeline* timeline, const CComponentList* selection);
    int ApplyExternalEditorResult(const CComponentList* selection, int32_t code);
    // The editor view's form: its working copy is reloaded afterwards, not read.
    int ApplyExternalEditorResult(const CTimeline* /*view*/, const CComponentList* selection, int32_t code)
    {
        return ApplyExternalEditorResult(selection, code);
    }

    CDeviceMode* GetDeviceMode(int32_t index);

    int32_t m_Modified = 0;
    CProjectHeader m_Header;
    CTimelineList m_Timelines;
    CRepositoryList m_Repositories;
    CDeviceMode m_DeviceModes[kProjectDeviceModeCount];

private:
    int GetFolder(int32_t folder, char* out) const;
    bool HasSaveablePath() const;
    void ResetDeviceModes();

    // The project file as it was opened, in full ("" before a load).
    std::string m_FilePath;
    mutable CLightLock m_UndoLock;
    std::vector<CUndoSnapshot*> m_UndoStack;   // owned, most recent last
    std::vector<CUndoSnapshot*> m_RedoStack;
    int32_t m_SavedTimelineOrder = 0;   // the list's change counter at the last save or load
};

extern CProject* g_pProject;
