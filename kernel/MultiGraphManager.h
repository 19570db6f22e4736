#pragma once
// The registry of everything that plays: the sources, made for clips by their
// type, and the mixers. The kernel never keeps a source pointer between
// calls; it keeps a SourceId and looks the source up here, holding a counted
// reference while it uses it, so a source removed meanwhile is deleted only
// once the last user has let go.

#include <functional>
#include <memory>
#include <vector>

#include "model/LightLock.h"
#include "sources/MixSubGraph.h"

class CComponent;
class MultiGraphMixer;

// A source found by its id, kept alive while this is held.
using SourceRef = std::shared_ptr<MixSubGraph>;

constexpr HRESULT REGISTRY_E_POINTER = HRESULT(0x80004003);

class MultiGraphManager {
public:
    MultiGraphManager() = default;
    virtual ~MultiGraphManager();
    MultiGraphManager(const MultiGraphManager&) = delete;
    MultiGraphManager& operator=(const MultiGraphManager&) = delete;

    virtual int Init(HWND previewWnd, int videoLayers, int audioLayers, HWND monitorWnd, HWND multicamWnd) = 0;
    virtual int ReleaseAll();
    virtual int ReopenPreviewOutputs(int delayMs) { return 0; }
    virtual int ReopenLiveInputs(int index) { return 0; }
    virtual int SetUserValue(int value) { userValue_ = value; return 0; }
    virtual int GetUserValue() { return userValue_; }

    // Makes, opens and registers a source for the clip; 0 or more on success.
    // The out id is {0, 0} whenever no source is registered.
    int CreateSource(const char* path, SourceId* out, CComponent* clip, int videoOff, int audioOff, int renderFlag);
    SourceRef FindSource(SourceId id);
    int UpdateSourceEffects(SourceId id, CComponent* clip);
    int AttachSourceToMixer(SourceId id, MultiGraphMixer* mixer, int layer);
    int DetachSourceFromMixers(SourceId id);
    MultiGraphMixer* FindMixer(MultiGraphMixer* mixer);
    int AddMixer(MultiGraphMixer* mixer);
    int GetSourceAudioMeters(SourceId id, int* peakLeft, int* peakRight, int* saturatedLeft, int* saturatedRight);
    // Detaches and unregisters the source; it is stopped, closed and deleted
    // on a thread of its own once nobody holds it any more. -1 when not registered.
    int RemoveSource(SourceId id);
    int ReleaseMixers();
    int ReleaseSources();
    int GetSourceCount();

    // Makes the source object for a clip type (9 live, 5 title, 3 transition,
    // else a media file); tests put in a source of their own, and a factory
    // that answers null for a type leaves that type to the real class.
    using SourceFactory = std::function<MixSubGraph*(int clipType)>;
    static void SetSourceFactory(SourceFactory factory);

protected:
    CLightLock sourceLock_;
    std::vector<SourceRef> sources_;
    CLightLock mixerLock_;
    std::vector<MultiGraphMixer*> mixers_;
    int userValue_ = 0;
};
