// The clip-to-player bindings: the prepare thread's update pass, the rebuild
// from the clips around the play time, attaching sources to the mixers, and
// the release of bindings and their sources.

#include "kernel/AppPlayKernel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <strings.h>

#include "kernel/KernelTrace.h"
#include "kernel/MultiGraphAudioMixer.h"
#include "kernel/MultiGraphVideoMixer.h"
#include "platform/dshow/DecoderSettings.h"
#include "kernel/OutputQueue.h"
#include "kernel/ProjectTimeline.h"
#include "kernel/SingleOutPlayer.h"
#include "model/ComponentList.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "model/Timeline.h"

namespace {

// Counts clips given a source of their own in one RebuildBindings pass, over both sweeps together.
// Clips beyond it are counted as deferred, and that brings another pass, so a jump to a crowded
// place is bound in portions.
constexpr int kNewBindingsPerPass = 5;
constexpr int kStreamLimit = 1500;
// An unwanted binding has its idleCount raised to 1, 2 and then 3 on successive passes and is
// dropped on reaching this limit, so it outlives two idle passes and can be taken up again during
// them without a new open.
constexpr int kAgeLimit = 3;
constexpr DWORD kSlowAttachMs = 250;

double FrameNumber(double ms)
{
    CTimecode timecode;
    timecode.SetMilliseconds(ms);
    return double(timecode.GetFrames());
}

// The kinds that play a file need a path before they can be bound; effects and live inputs are
// bound without one. Any other type gets no binding.
bool Qualifies(const CComponent* clip)
{
    switch (clip->type) {
    case COMPONENT_VIDEO:
    case COMPONENT_AUDIO:
    case COMPONENT_IMAGE:
    case COMPONENT_TITLE:
        return clip->mediaPath[0] != 0;
    case COMPONENT_EFFECT:
    case COMPONENT_LIVE:
        return true;
    default:
        return false;
    }
}

// Upper-casing lets FindContinuedPiece match two pieces of one file with a plain strncmp even when
// their paths differ in case. A path longer than the buffer is cut to size - 1 characters, and
// size must be at least 1 because the terminator is written in every case.
void UpperPath(const CComponent* clip, char* out, size_t size)
{
    size_t i = 0;
    // The second bound stops the read at the end of mediaPath if it has no terminator. The cast
    // matters because toupper is undefined for negative char values, which accented letters can
    // be.
    for (; i + 1 < size && i < sizeof(clip->mediaPath) && clip->mediaPath[i]; ++i)
        out[i] = char(std::toupper(static_cast<unsigned char>(clip->mediaPath[i])));
    out[i] = 0;
}

// Plain values copied out of the tracks, so the rest of a rebuild can look up mute and layer
// without holding the timeline locks. A layer of -1 means the track has no place in that mixer.
struct TrackSnapshot {
    uint8_t mute = 0;
    int32_t type = 0;
    int videoLayer = -1;  // place among the video and effect tracks
    int audioLayer = -1;  // place among the video and audio tracks
};

}  // namespace

// The pointer serves here as half of an identity and is not dereferenced. Code that wants to use
// the source asks player->FindSource with this id and must expect an empty answer once the source
// has been removed.
SourceId BindingSource(const CompPlayerBind& binding)
{
    SourceId id;
    id.object = static_cast<MixSubGraph*>(binding.sourceObject);
    id.serial = binding.sourceSerial;
    return id;
}

void SetBindingSource(CompPlayerBind& binding, SourceId id)
{
    binding.sourceObject = id.object;
    binding.sourceSerial = id.serial;
}

// A sound clip that plays through another clip's source is one channel of it
// when a sound clip of the other channel shares that source too; alone, it is
// the whole sound of the source (both channels follow it).
bool PlaysWholeSource(const std::vector<CompPlayerBind*>& bindings, const CompPlayerBind& sound)
{
    // With two sound clips on one source, one with channelMode 0 and one with channelMode 1, the
    // answer is false for both; take either away and it becomes true for the one that stays. The
    // walk reads through the pointers, so a caller that passes the live list holds bindingsLock,
    // as ReadAudioPeaks does.
    if (sound.clipType != COMPONENT_AUDIO || sound.sharedSourceId == 0) return false;
    const SourceId id = BindingSource(sound);
    for (const CompPlayerBind* other : bindings)
        if (other != &sound && other->clipType == COMPONENT_AUDIO && other->sharedSourceId != 0 &&
            BindingSource(*other) == id && (other->channelMode == 0) != (sound.channelMode == 0))
            return false;
    return true;
}

// Refreshes what the user can change on a clip. Clip id, type, track, levels, file name and source
// are left alone, so a caller making a new binding must set those itself.
void FillBinding(CompPlayerBind& binding, const CComponent* clip, int keepTimes)
{
    binding.speed = clip->speed;
    binding.strobeHold = int32_t(float(clip->strobeHold));
    binding.strobeField = clip->strobeField;
    binding.reverse = clip->reverse;
    binding.scaleMode = clip->scaleMode;
    binding.aspectCorrection = clip->aspectCorrection;
    binding.fieldSelection = clip->fieldSelection;
    binding.setting3AE = clip->bindSetting3AE;
    binding.setting3AB = clip->bindSetting3AB;
    binding.audioDisabled = clip->audioDisabled;
    binding.videoDisabled = clip->videoDisabled;
    binding.panFlag = clip->bindSetting3B8;
    binding.pan = clip->pan;
    binding.sourceChannelMode = clip->audioChannelMode;
    // A clip that plays through another's source passes 1 here: its binding has just been copied
    // from the partner and must keep the partner's in point and times.
    if (keepTimes) return;
    binding.sourceIn = clip->trimIn;
    binding.duration = clip->duration;
    binding.durationFrames = FrameNumber(clip->duration);
    binding.start = clip->start;
    binding.startFrame = FrameNumber(clip->start);
    binding.end = clip->stop;
    binding.endFrame = FrameNumber(clip->stop);
}

// --- The update pass ---

void AppPlayKernel::PlayUpdate()
{
    try {
        const int64_t id = timelineId;
        if (id != lastTimelineId_) {
            lastTimelineId_ = id;
            RebuildBindings();
        }
        // The stamp is read once and remembered before the work starts, so a change that arrives
        // during the work still differs at the next pass and is not lost. The structure stamp
        // below is handled the same way.
        const int mix = mixStamp;
        if (mix != lastMixStamp_) {
            lastMixStamp_ = mix;
            if (g_pProject) {
                CLightLockHolder hold(timelineCopy.m_Lock);
                g_pProject->GetTrackLevels(&timelineCopy);
            }
        }
        const int structure = structureStamp;
        if (structure != lastStructureStamp) {
            lastStructureStamp = structure;
            // The timeline lock ends with this block, before RebuildBindings takes it for itself.
            // With a timelineId of 0 the copy is not refreshed, but the bindings are still
            // rebuilt.
            if (timelineId != 0) {
                CLightLockHolder hold(timelineCopy.m_Lock);
                RefreshTimelineFromProject(&timelineCopy);
            }
            RebuildBindings();
        } else if (int pass = passStamp; pass != lastPassStamp_) {
            // The pass stamp is recorded after a successful rebuild, unlike the others. While
            // there is no player the answer is -1, the stamps stay different and the next pass
            // tries again.
            if (RebuildBindings() == 0) lastPassStamp_ = pass;
        }
    } catch (...) {
        // An exception ends this pass but does not reach the calling loop, and the audio levels
        // below are still applied.
        KernelTrace(TRACE_DEBUG, "-----------PlayUpdate Exception----------\r\n");
    }
    ApplyAudioLevels();
}

// Gives the video mixer at least as many layers as the timeline has video and
// effect tracks, so every angle is drawn.
void AppPlayKernel::SizeLayers(int videoLayers, int audioLayers)
{
    if (!player) return;
    if (MultiGraphVideoMixer* video = player->videoMixer) {
        video->EnsureLayers(videoLayers);
        // The configured count is the floor, and the inner min keeps to the layers the mixer
        // really has. With videoLayerCount 4, two tracks give 4 and six tracks give 6; if the
        // mixer stopped at five layers, six tracks would give max(4, min(6, 5)) = 5.
        video->activeLayerCount = std::max(int(videoLayerCount), std::min(videoLayers, video->GetLayerCount()));
    }
    if (MultiGraphAudioMixer* audio = player->audioMixer) {
        while (audio->GetLayerCount() < audioLayers) audio->AddLayer();
        audio->activeLayerCount = std::max(int(audioLayerCount), std::min(audioLayers, audio->GetLayerCount()));
    }
}

// Works on private copies: it snapshots the tracks, picks the active clips, matches them to copies
// of the bindings in two sweeps, ages what is left over and swaps the new set in at the end. The
// tick can go on using the old set meanwhile. It touches opening_, which has no lock, so it
// belongs on the prepare thread.
int AppPlayKernel::RebuildBindings()
{
    if (!player) return -1;
    // Read once, so that clip selection, cueing and re-cueing agree on one time even if the clock
    // moves during the pass.
    const double t = GetClockMs();
    bool fixedTimeline;
    std::vector<TrackSnapshot> tracks;
    {
        // The timeline lock is taken before the track list lock, the same order as in
        // GetActiveTimObj and FinishAttach; keep it to avoid a deadlock. Both are released before
        // GetActiveTimObj is called, since it takes them again.
        CLightLockHolder hold(timelineCopy.m_Lock);
        fixedTimeline = timelineCopy.kind == TIMELINE_FIXED;
        CLightLockHolder tracksHold(timelineCopy.m_Tracks.m_OuterLock);
        int video = 0, audio = 0;
        for (int32_t k = 0; k < timelineCopy.m_Tracks.GetCount(); ++k) {
            const CTrack* track = timelineCopy.m_Tracks.GetAt(k);
            TrackSnapshot snap;
            if (track) {
                snap.mute = track->mute;
                snap.type = track->type;
                // Layers are numbered among the tracks of a fitting type, not by track index. For
                // the tracks video, audio, effect, video the video layers are 0, -1, 1, 2 and the
                // audio layers 0, 1, -1, 2.
                if (snap.type == TRACK_VIDEO || snap.type == TRACK_EFFECT) snap.videoLayer = video++;
                if (snap.type == TRACK_VIDEO || snap.type == TRACK_AUDIO) snap.audioLayer = audio++;
            }
            // A null track still gets an entry, which keeps the index in this vector equal to the
            // m_TrackIndex that GetActiveTimObj writes into its clip copies.
            tracks.push_back(snap);
        }
        SizeLayers(video, audio);
        dshow::SetPlannedDecoders(video);
    }
    CComponentList active;
    GetActiveTimObj(t, &active);

    // Layers follow the place of their track among the video and effect
    // tracks, as the clips on them do.
    if (MultiGraphVideoMixer* video = player->videoMixer) {
        for (const TrackSnapshot& snap : tracks) {
            if (snap.videoLayer < 0 || snap.videoLayer >= video->GetLayerCount()) continue;
            if (snap.mute) video->HideLayer(snap.videoLayer);
            else video->ShowLayer(snap.videoLayer);
        }
    }
    auto layerOf = [&](int track, bool audio) {
        if (track < 0 || track >= int(tracks.size())) return -1;
        return audio ? tracks[size_t(track)].audioLayer : tracks[size_t(track)].videoLayer;
    };
    auto muteOf = [&](int track) { return track >= 0 && track < int(tracks.size()) ? tracks[size_t(track)].mute : 0; };

    std::vector<std::unique_ptr<CompPlayerBind>> working;
    {
        CLightLockHolder hold(bindingsLock);
        for (CompPlayerBind* binding : bindings) {
            auto copy = std::make_unique<CompPlayerBind>(*binding);
            // A value of -1 marks a binding as not wanted. The sweeps replace it with the clip's
            // place in active, and whatever still has -1 afterwards goes to the ageing step.
            copy->activeIndex = -1;
            working.push_back(std::move(copy));
        }
    }
    auto findWorking = [&](int64_t clipId, auto&& test) -> CompPlayerBind* {
        // The result points at an object held by a unique_ptr, so it stays valid while working
        // grows, but not once its entry has been erased.
        for (auto& binding : working)
            if (binding->clipId == clipId && test(*binding)) return binding.get();
        return nullptr;
    };
    const bool preparingNow = GetState() == KERNEL_PREPARING;
    int created = 0;
    // Counts whatever needs another pass: clips over the quota, sources still opening in the first
    // sweep and idle bindings still ageing. Any such count raises structureStamp at the end.
    int deferred = 0;
    std::vector<CompPlayerBind*> refreshed;

    auto attachTo = [&](CompPlayerBind& binding, const CComponent* clip, bool video, bool audio) {
        const SourceId id = BindingSource(binding);
        // The source is taken off its old layers first, so a clip moved to another track does not
        // go on playing at its former place as well.
        player->DetachSourceFromMixers(id);
        const int videoLayer = layerOf(binding.track, false);
        const int audioLayer = layerOf(binding.track, true);
        if (video && clip->videoStreams > 0 && !binding.videoOff && videoLayer >= 0)
            player->AttachSourceToMixer(id, player->videoMixer, videoLayer);
        if (audio && !fixedTimeline && clip->audioChannels > 0 && audioLayer >= 0)
            player->AttachSourceToMixer(id, player->audioMixer, audioLayer);
    };

    auto refresh = [&](CompPlayerBind& binding, CComponent* clip, int i, bool audioOnly) {
        const int oldTrack = binding.track;
        FillBinding(binding, clip, 0);
        binding.trackMute = muteOf(clip->m_TrackIndex);
        binding.clipLevel = binding.shownLevel = int32_t(float(clip->volume));
        binding.activeIndex = i;
        // Must be set before attachTo runs, because attachTo takes the target layers from
        // binding.track; oldTrack keeps the earlier value for the comparison.
        binding.track = clip->m_TrackIndex;
        if (clip->type == COMPONENT_EFFECT) UpdateBindingEffects(clip, &binding);
        // The enable bytes reach the source from the tick, by the binding in
        // charge of it: pieces of one media share their source.
        if (oldTrack != binding.track) attachTo(binding, clip, !audioOnly, true);
        refreshed.push_back(&binding);
    };

    // First sweep: clips that link to nothing.
    for (int32_t i = 0; i < active.GetCount(); ++i) {
        CComponent* clip = active.GetAt(i);
        if (!clip || clip->linkedId != 0 || !Qualifies(clip)) continue;
        if (CompPlayerBind* own = findWorking(clip->id, [](const CompPlayerBind&) { return true; })) {
            // An unsynced clip plays just its own half of the media: a video clip gives up the
            // sound and a sound clip the picture. This is set anew on each refresh, so syncing the
            // clip again clears it.
            own->audioOff = clip->type == COMPONENT_VIDEO && clip->unsynced ? 1 : 0;
            own->videoOff = clip->type == COMPONENT_AUDIO && clip->unsynced ? 1 : 0;
            // A stored id is no proof that the source still exists, so the player is asked before
            // the binding is reused.
            if (!BindingSource(*own).IsNull() && player->FindSource(BindingSource(*own))) {
                refresh(*own, clip, i, false);
                continue;
            }
            // Its source went (released): the clip is bound again below.
            for (auto at = working.begin(); at != working.end(); ++at)
                if (at->get() == own) {
                    working.erase(at);
                    break;
                }
        }
        auto binding = std::make_unique<CompPlayerBind>();
        FillBinding(*binding, clip, 0);
        UpperPath(clip, binding->fileName, sizeof(binding->fileName));
        binding->clipId = clip->id;
        binding->clipType = clip->type;
        binding->channelMode = clip->sharedSourceChannel;
        binding->trackMute = muteOf(clip->m_TrackIndex);
        binding->clipLevel = binding->shownLevel = int32_t(float(clip->volume));
        binding->track = clip->m_TrackIndex;
        // This stays 1 even when the piece takes over a neighbour's source below. Several bindings
        // can therefore count as owner of one source, which is why the removal further down
        // compares source ids instead of trusting this flag.
        binding->ownsSource = 1;
        binding->audioOff = clip->type == COMPONENT_VIDEO && clip->unsynced ? 1 : 0;
        binding->videoOff = clip->type == COMPONENT_AUDIO && clip->unsynced ? 1 : 0;

        // A piece that continues the media of a bound piece beside it on the
        // same track (a split) shares that piece's source: the cut shows no
        // gap and nothing is opened or sought. The tick hands the source from
        // one piece to the next at the cut.
        if (CompPlayerBind* beside = FindContinuedPiece(working, *binding, active)) {
            SetBindingSource(*binding, BindingSource(*beside));
            binding->sourceState = beside->sourceState;
            binding->activeIndex = i;
            working.push_back(std::move(binding));
            continue;
        }
        // Tested after the search for a continued piece, so sharing a source costs nothing from
        // the quota. The clip is left out of working for now and tried again on the pass that
        // deferred causes.
        if (created >= kNewBindingsPerPass) {
            ++deferred;
            continue;
        }
        const int attached = AttachClip(clip->mediaPath, clip, binding.get(), t);
        // A negative answer leaves the clip unbound without asking for another pass; it is tried
        // again when something else triggers a rebuild.
        if (attached > 0) {
            binding->activeIndex = i;
            working.push_back(std::move(binding));
            ++created;
        } else if (attached == 0) {
            ++deferred;  // still opening: bound on a later pass
        }
    }

    // Second sweep: clips that play through another clip's source, and sound
    // taken apart from its picture.
    for (int32_t i = 0; i < active.GetCount(); ++i) {
        CComponent* clip = active.GetAt(i);
        if (!clip || !Qualifies(clip)) continue;
        // A sound clip whose media also has a picture but which is no longer locked to it. With a
        // linkedId of 0 such a clip has been through the first sweep as well, and its binding is
        // then found here with a linkedClipId of 0.
        const bool separate = clip->type == COMPONENT_AUDIO && clip->videoStreams > 0 && clip->unsynced;
        if (clip->linkedId == 0 && !separate) continue;
        if (separate && clip->sharedAudio == 0) {
            CompPlayerBind* own = findWorking(clip->id, [&](const CompPlayerBind& b) { return b.linkedClipId == clip->linkedId; });
            CompPlayerBind* partner = clip->linkedId ? findWorking(clip->linkedId, [](const CompPlayerBind&) { return true; }) : nullptr;
            if (own) {
                own->audioOff = 0;
                own->videoOff = 1;
                refresh(*own, clip, i, true);
                continue;
            }
            if (created >= kNewBindingsPerPass) {
                ++deferred;
                continue;
            }
            auto binding = std::make_unique<CompPlayerBind>();
            FillBinding(*binding, clip, 0);
            UpperPath(clip, binding->fileName, sizeof(binding->fileName));
            binding->clipId = clip->id;
            binding->clipType = clip->type;
            binding->channelMode = clip->sharedSourceChannel;
            binding->trackMute = muteOf(clip->m_TrackIndex);
            binding->clipLevel = binding->shownLevel = int32_t(float(clip->volume));
            binding->track = clip->m_TrackIndex;
            binding->videoOff = 1;
            binding->ownsSource = 1;
            binding->linkedClipId = clip->linkedId;
            // Records the partner although this binding has a source of its own. A sharedSourceId
            // other than 0 therefore does not by itself mean a borrowed source; ownsSource has to
            // be read with it.
            binding->sharedSourceId = partner ? partner->clipId : 0;
            ++created;
            if (AttachClip(clip->mediaPath, clip, binding.get(), t) > 0) {
                binding->activeIndex = i;
                working.push_back(std::move(binding));
            }
            continue;
        }
        CompPlayerBind* partner = nullptr;
        CompPlayerBind* own = nullptr;
        if (separate) {
            // Separate sound clips that share audio look for a sibling, the first other binding
            // linked to the same clip, and play through that sibling's source rather than the
            // picture's.
            for (auto& b : working)
                if (!partner && b->linkedClipId == clip->linkedId && b->clipId != clip->id) partner = b.get();
            own = findWorking(clip->id, [](const CompPlayerBind& b) { return b.linkedClipId != 0; });
        } else {
            partner = findWorking(clip->linkedId, [](const CompPlayerBind&) { return true; });
            own = findWorking(clip->id, [](const CompPlayerBind& b) { return b.linkedClipId == 0; });
        }
        // Nothing to borrow from, so no binding is made or refreshed for this clip; one left from
        // an earlier pass keeps its -1 and starts to age.
        if (!partner) continue;
        std::unique_ptr<CompPlayerBind> fresh;
        if (!own) {
            fresh = std::make_unique<CompPlayerBind>();
            own = fresh.get();
        }
        const int32_t partnerLevel = partner->clipLevel, partnerShown = partner->shownLevel;
        *own = *partner;
        // The assignment before this brought over the partner's source, file name, times and run
        // state. Passing 1 puts this clip's own switches, speed and pan on top while the times
        // remain the partner's.
        FillBinding(*own, clip, 1);
        own->clipId = clip->id;
        own->clipType = clip->type;
        own->channelMode = clip->sharedSourceChannel;
        own->trackMute = muteOf(clip->m_TrackIndex);
        own->track = clip->m_TrackIndex;
        own->activeIndex = i;
        own->sharedSourceId = partner->clipId;
        // With ownsSource 0 and the partner's id in sharedSourceId, dropping this binding later
        // leaves the source itself untouched.
        own->ownsSource = 0;
        own->clipLevel = partnerLevel;
        own->shownLevel = partnerShown;
        if (fresh) working.push_back(std::move(fresh));
    }

    // A source opened for a clip that is no longer wanted goes again.
    for (auto at = opening_.begin(); at != opening_.end();) {
        // The opening thread writes id just before it signals done, so id may be read here only
        // after that signal. An entry that is still opening stays in the list and is looked at
        // again by a later pass.
        if (active.FindById((*at)->clipId) || WaitForSingleObject((*at)->done, 0) != WAIT_OBJECT_0) {
            ++at;
            continue;
        }
        if (!(*at)->id.IsNull()) player->RemoveSource((*at)->id);
        CloseHandle((*at)->done);
        at = opening_.erase(at);
    }

    // Re-cue while preparing: the sources stand where the clock is.
    auto heldAt = [&](const CompPlayerBind& binding, double at) {
        // True when another wanted binding on the same source covers the given time, start
        // included and end excluded. That piece then decides where the source stands, and
        // re-cueing for its neighbour would pull the picture away from it.
        const SourceId id = BindingSource(binding);
        for (auto& other : working)
            if (other.get() != &binding && other->sharedSourceId == 0 && BindingSource(*other) == id &&
                other->activeIndex != -1 && other->start <= at && at < other->end)
                return true;
        return false;
    };
    if (preparingNow) {
        for (CompPlayerBind* binding : refreshed) {
            SourceRef source = player->FindSource(BindingSource(*binding));
            // Leaves out pieces that have started or start within 1 ms, so what remains are pieces
            // waiting ahead of the clock.
            if (!source || binding->start - 1 < t || heldAt(*binding, t)) continue;
            const double speed = binding->speed > 0 ? binding->speed : 1.0;
            // Positions are in units of 100 ns, 10000 to the millisecond. With sourceIn 2000,
            // speed 1, start 5000 and t 4000 the result is (2000 - 1000) * 10000 = 10000000. With
            // sourceIn 500 the sum would be -500 ms, and it is held at 0.
            const int64_t want = std::max<int64_t>(0, int64_t((binding->sourceIn / speed + (t - binding->start)) * 10000));
            int64_t current = 0, stop = 0;
            source->GetPositions(&current, &stop);
            // A source already at the wanted position is left alone, which spares a seek on
            // repeated passes.
            if (current != want) {
                CComponent* clip = active.FindById(binding->clipId);
                if (clip) source->Cue(clip, binding, t);
            }
        }
    }

    // Ageing: unwanted video and image bindings wait two passes, others go at once.
    const int records = int(working.size());
    int ageLimit = kAgeLimit;
    // The more bindings there are above the limit, the shorter the grace. One too many gives 3 / 1
    // = 3, two or three give 1, and four or more give 0. Since idleCount is at least 1 when
    // compared, an excess of two already drops idle bindings on their first pass.
    if (records > MAX_ELEM_TOINSERT) ageLimit = int(3.0 / std::max(1.0, double(records - MAX_ELEM_TOINSERT)));
    // A source shared by pieces stays while one of them is wanted.
    auto wantedElsewhere = [&](const CompPlayerBind& binding) {
        const SourceId id = BindingSource(binding);
        for (auto& other : working)
            if (other.get() != &binding && other->sharedSourceId == 0 && other->activeIndex != -1 &&
                BindingSource(*other) == id)
                return true;
        return false;
    };
    std::vector<SourceId> dropped;
    for (auto at = working.begin(); at != working.end();) {
        CompPlayerBind& binding = **at;
        if (binding.activeIndex != -1) {
            binding.idleCount = 0;
            ++at;
            continue;
        }
        ++binding.idleCount;
        const bool quick = binding.clipType == COMPONENT_EFFECT || binding.clipType == COMPONENT_LIVE ||
                           binding.clipType == COMPONENT_AUDIO || binding.clipType == COMPONENT_TITLE;
        const int limit = quick ? 0 : ageLimit;
        // Either mark is enough: a separate sound clip has ownsSource 1 with a partner named,
        // while the bindings that really borrow have 0 and a partner.
        const bool owner = binding.ownsSource || binding.sharedSourceId == 0;
        const SourceId id = BindingSource(binding);
        if (binding.idleCount >= limit) {
            // The id is just noted here. Whether the source can go depends on which bindings
            // survive the whole loop, so the removal waits until after it.
            if (owner && !id.IsNull()) dropped.push_back(id);
            at = working.erase(at);
            continue;
        }
        // Without this an idle binding would stay at its present age until some unrelated change
        // caused a rebuild.
        ++deferred;
        // The source is kept but suspended while its binding waits, unless another wanted piece is
        // playing through it.
        if (owner && !wantedElsewhere(binding))
            if (SourceRef source = player->FindSource(id)) source->SetSuspended(1);
        ++at;
    }
    for (SourceId id : dropped) {
        bool kept = false;
        // Idle bindings that survived count here too, unlike in wantedElsewhere: they may be taken
        // up again and need their source. Borrowers do not keep a source alive.
        for (auto& other : working) kept = kept || (other->sharedSourceId == 0 && BindingSource(*other) == id);
        if (!kept) player->RemoveSource(id);
    }

    // Write-back by clip id: what the tick wrote meanwhile into a binding that
    // stays is kept, and the set is replaced as a whole.
    {
        CLightLockHolder hold(bindingsLock);
        std::vector<CompPlayerBind*> merged;
        for (auto& binding : working) {
            for (CompPlayerBind* old : bindings) {
                // Id, type and both halves of the source must agree. A clip that was bound to a
                // new source thus starts with fresh state instead of inheriting counters and a
                // seek position that belonged to the old one.
                if (old->clipId == binding->clipId && old->sourceObject == binding->sourceObject &&
                    old->sourceSerial == binding->sourceSerial && old->clipType == binding->clipType) {
                    binding->sourceState = old->sourceState;
                    binding->inside = old->inside;
                    binding->pauseCounter = old->pauseCounter;
                    binding->restartCounter = old->restartCounter;
                    binding->seekCounter = old->seekCounter;
                    binding->lastSeekPosition = old->lastSeekPosition;
                    binding->audioPeak = old->audioPeak;
                    break;
                }
            }
            // Ownership passes from the unique_ptr to the raw pointers of the list. The old
            // records are deleted under the same lock, so a pointer taken from bindings must not
            // be used after bindingsLock is released.
            merged.push_back(binding.release());
        }
        for (CompPlayerBind* old : bindings) delete old;
        bindings.swap(merged);
    }
    // PlayUpdate compares this stamp with the one it remembered before the rebuild, finds it
    // changed and comes back on its next pass.
    if (deferred > 0) ++structureStamp;
    return 0;
}

CompPlayerBind* AppPlayKernel::FindContinuedPiece(std::vector<std::unique_ptr<CompPlayerBind>>& working,
                                                  const CompPlayerBind& piece, CComponentList& active)
{
    if (piece.clipType != COMPONENT_VIDEO && piece.clipType != COMPONENT_AUDIO) return nullptr;
    // Cuts fall on frames, while times are kept in milliseconds, so two times less than half a
    // frame apart are taken as equal. At 40 ms a frame that is 20 ms.
    const double halfFrame = FrameMs() / 2;
    const double speed = piece.speed > 0 ? piece.speed : 1.0;
    for (auto& binding : working) {
        // Sharing needs the same track, type, speed and file, and a neighbour that does not itself
        // name a partner. At a different speed one running source could not serve both pieces.
        if (binding->sharedSourceId != 0 || BindingSource(*binding).IsNull() || binding->track != piece.track ||
            binding->clipType != piece.clipType || binding->speed != piece.speed ||
            std::strncmp(binding->fileName, piece.fileName, sizeof(piece.fileName)) != 0)
            continue;
        // The other piece's times as the timeline has them now. A piece no
        // longer around the clock (the cut reached it) still holds its times
        // from before the split in its binding: the new piece need only start
        // inside them, at the media time it shows there.
        const CComponent* clip = active.FindById(binding->clipId);
        if (!clip) {
            const bool inside = binding->start < piece.start && piece.start <= binding->end + halfFrame;
            // Take an old binding with start 0, end 10000 and sourceIn 1000 at speed 1, split at
            // 4000. The old piece would show 1000 + 4000 = 5000 there, so a new piece with start
            // 4000 and sourceIn 5000 continues it.
            const double mediaAtCut = binding->sourceIn + (piece.start - binding->start) * speed;
            if (inside && std::fabs(mediaAtCut - piece.sourceIn) < halfFrame) return binding.get();
            continue;
        }
        const double start = clip->start, stop = clip->stop, trimIn = clip->trimIn;
        // The bound piece may lie on either side, as when the clock moves backward, so the two are
        // put in order of start before they are compared.
        const bool before = start < piece.start;
        const double firstStart = before ? start : piece.start, firstStop = before ? stop : piece.end;
        const double firstIn = before ? trimIn : piece.sourceIn;
        const double laterStart = before ? piece.start : start, laterIn = before ? piece.sourceIn : trimIn;
        const bool adjoins = firstStart < laterStart && laterStart <= firstStop + halfFrame &&
                             laterStart >= firstStop - halfFrame;
        // If the earlier piece runs from 1000 to 3000 with in point 500 at speed 2, it reaches 500
        // + 2000 * 2 = 4500 at its end. A later piece that starts at 3000 with in point 4500
        // carries on without a jump.
        const double mediaAtCut = firstIn + (laterStart - firstStart) * speed;
        if (adjoins && std::fabs(mediaAtCut - laterIn) < halfFrame) return binding.get();
    }
    return nullptr;
}

// --- Attaching ---

// Answers 1 with the binding's source set, 0 while its source is still
// opening (the pass goes on without it), -1 on failure.
int AppPlayKernel::AttachClip(const char* path, CComponent* clip, CompPlayerBind* binding, double t)
{
    if (!clip) return -1;
    const DWORD began = timeGetTime();
    const int result = clip->type == COMPONENT_EFFECT ? AttachEffectClip(path, clip, binding, t)
                                                      : AttachMediaClip(path, clip, binding, t);
    // The unsigned difference stays right when the millisecond counter wraps to 0. For a media
    // source it covers this call, not the whole time its own thread spends opening.
    const DWORD took = timeGetTime() - began;
    if (took > kSlowAttachMs && g_pTraceLog) {
        char clock[16] = {};
        CTimecode timecode;
        timecode.SetMilliseconds(t);
        timecode.FormatText(clock);
        KernelTrace(TRACE_WARNING,
                    "##CUE TIME WARNING AT:%s  CueTime=%d TotClip=%d TotActive=%d -->Add clip to Player Track=%d "
                    "FileName:%s\r\n",
                    clock, int(took), int(bindings.size()), player ? player->GetSourceCount() : 0, binding->track,
                    path ? path : "");
    }
    return result;
}

bool AppPlayKernel::UnderStreamLimit()
{
    // At exactly 1500 sources one more is still let through; 1501 is refused. The player is used
    // without a test, so callers check it first.
    if (player->GetSourceCount() > kStreamLimit) {
        MessageBoxA(nullptr, "Kernel don't allows to render  more streams", nullptr, MB_OK);
        return false;
    }
    return true;
}

int AppPlayKernel::AttachEffectClip(const char* path, CComponent* clip, CompPlayerBind* binding, double t)
{
    if (!player || !clip || !binding) return -1;
    if (!UnderStreamLimit()) return -1;
    SourceId id;
    // Effects are created on the calling thread, so the answer here is 1 or -1 and never the 0
    // that stands for still opening.
    if (player->CreateSource(path, &id, clip, 0, 0, 0) < 0 || id.IsNull()) return -1;
    return FinishAttach(id, clip, binding, t, true, false);
}

// Opening a media source can take seconds; it runs on a thread of its own,
// and the clip is bound by the first pass that finds its source open.
int AppPlayKernel::AttachMediaClip(const char* path, CComponent* clip, CompPlayerBind* binding, double t)
{
    if (!player || !clip || !path || !binding) return -1;
    for (auto at = openThreads_.begin(); at != openThreads_.end();) {
        // A wait of 0 just asks whether the thread has ended. Finished threads have their handles
        // closed here, on the next attach of a media clip.
        if (WaitForSingleObject(*at, 0) == WAIT_OBJECT_0) {
            CloseHandle(*at);
            at = openThreads_.erase(at);
        } else {
            ++at;
        }
    }
    for (auto at = opening_.begin(); at != opening_.end(); ++at) {
        if ((*at)->clipId != clip->id) continue;
        if (WaitForSingleObject((*at)->done, 0) != WAIT_OBJECT_0) return 0;
        // The copy keeps the entry alive after it is erased from the list. Erasing first also
        // means that a failed open is reported once, and a later attempt for the clip begins anew.
        std::shared_ptr<PendingOpen> ready = *at;
        opening_.erase(at);
        if (ready->id.IsNull()) return -1;
        if (clipPreviewMode != 0) {
            CLightLockHolder hold(previewLock_);
            // The first source opened for the previewed file is the one remembered; a later one
            // for the same file does not replace it.
            if (previewSourceId_.IsNull() &&
                strncasecmp(path, previewBinding.fileName, sizeof(previewBinding.fileName)) == 0)
                previewSourceId_ = ready->id;
        }
        const bool video = clip->videoStreams > 0 && !binding->videoOff;
        return FinishAttach(ready->id, clip, binding, t, video, true);
    }
    if (!UnderStreamLimit()) return -1;
    auto pending = std::make_shared<PendingOpen>();
    pending->clipId = clip->id;
    // The opening thread can outlast this pass and its list of active clips, so it is given a clip
    // copy of its own.
    pending->clip = std::make_shared<CComponent>();
    *pending->clip = *clip;
    pending->path = path;
    pending->videoOff = binding->videoOff;
    pending->audioOff = binding->audioOff;
    // Manual reset, so the signal stays on however often it is polled. With automatic reset the
    // short wait at the end of this method would use it up, and the repeated call would take the
    // source for unfinished.
    pending->done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    pending->player = player;
    opening_.push_back(pending);
    // A share of the entry for the thread, on the heap because CreateThread passes a bare pointer.
    // OpenSourceProc deletes it; if no thread starts, it is deleted here.
    auto* hold = new std::shared_ptr<PendingOpen>(pending);
    HANDLE thread = CreateThread(nullptr, 0, &AppPlayKernel::OpenSourceProc, hold, 0, nullptr);
    if (!thread) {
        delete hold;
        opening_.pop_back();
        return -1;
    }
    openThreads_.push_back(thread);
    // A source that opens at once is bound in this very pass.
    if (WaitForSingleObject(pending->done, 20) == WAIT_OBJECT_0) return AttachMediaClip(path, clip, binding, t);
    return 0;
}

DWORD AppPlayKernel::OpenSourceProc(LPVOID context)
{
    std::unique_ptr<std::shared_ptr<PendingOpen>> hold(static_cast<std::shared_ptr<PendingOpen>*>(context));
    PendingOpen& pending = **hold;
    SourceId id;
    // The return value is not used; whether the player knows the id afterwards decides the
    // outcome.
    pending.player->CreateSource(pending.path.c_str(), &id, pending.clip.get(), pending.videoOff, pending.audioOff, 0);
    // A file reported missing may still be registered: it plays its placeholder.
    pending.id = pending.player->FindSource(id) ? id : SourceId();
    // Comes last: once done is set, the prepare thread may read id and drop its share of the
    // entry.
    SetEvent(pending.done);
    return 0;
}

// Cue first, then attach: the mixers never read a picture the cue is replacing.
int AppPlayKernel::FinishAttach(SourceId id, CComponent* clip, CompPlayerBind* binding, double t, bool video,
                                bool audio)
{
    SourceRef source = player->FindSource(id);
    if (!source) return -1;
    SetBindingSource(*binding, id);
    source->m_ClipByte = clip->videoDisabled;
    // A muted track switches the picture off just as a separated sound does.
    source->m_VideoDisabled = binding->videoOff || binding->trackMute ? 1 : 0;
    source->Cue(clip, binding, t);
    int videoLayer = -1, audioLayer = -1;
    {
        CLightLockHolder hold(timelineCopy.m_Lock);
        CLightLockHolder tracksHold(timelineCopy.m_Tracks.m_OuterLock);
        int v = 0, a = 0;
        // Counts fitting tracks up to the binding's own, which gives the same numbering as the
        // snapshot in RebuildBindings. For audio, video, effect and a binding on track 2, the
        // video layer is 1 and the audio layer stays -1.
        for (int32_t k = 0; k < timelineCopy.m_Tracks.GetCount() && k <= binding->track; ++k) {
            const CTrack* track = timelineCopy.m_Tracks.GetAt(k);
            const int type = track ? track->type : 0;
            if (k == binding->track) {
                if (type == TRACK_VIDEO || type == TRACK_EFFECT) videoLayer = v;
                if (type == TRACK_VIDEO || type == TRACK_AUDIO) audioLayer = a;
            }
            if (type == TRACK_VIDEO || type == TRACK_EFFECT) ++v;
            if (type == TRACK_VIDEO || type == TRACK_AUDIO) ++a;
        }
    }
    bool fixedTimeline;
    {
        CLightLockHolder hold(timelineCopy.m_Lock);
        fixedTimeline = timelineCopy.kind == TIMELINE_FIXED;
    }
    if (video && videoLayer >= 0) player->AttachSourceToMixer(id, player->videoMixer, videoLayer);
    if (audio && !fixedTimeline && clip->audioChannels > 0 && audioLayer >= 0)
        player->AttachSourceToMixer(id, player->audioMixer, audioLayer);
    return 1;
}

void AppPlayKernel::ForgetOpenings()
{
    for (HANDLE thread : openThreads_) {
        // The threads use the player and write into their entries, so they are waited for, however
        // long an open takes, before the ids are read below. For the sources to be removed, the
        // player must still exist at this point.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    openThreads_.clear();
    for (auto& pending : opening_) {
        if (!pending->id.IsNull() && player) player->RemoveSource(pending->id);
        CloseHandle(pending->done);
    }
    opening_.clear();
}

SourceId AppPlayKernel::FindBinding(CComponent* clip, CompPlayerBind* out)
{
    if (!player || !clip) return SourceId();
    SourceId id;
    {
        CLightLockHolder hold(bindingsLock);
        for (CompPlayerBind* binding : bindings) {
            if (binding->clipId != clip->id) continue;
            if (out) *out = *binding;
            // Makes the next ReleaseIdleBindings do a full walk instead of returning early. The
            // copy in out is filled even if the source turns out to be gone and the answer is a
            // null id.
            ++releaseRequests_;
            id = BindingSource(*binding);
            break;
        }
    }
    if (id.IsNull()) return SourceId();
    SourceRef source = player->FindSource(id);
    if (!source) return SourceId();
    source->Pause();
    return id;
}

void AppPlayKernel::FreeBindings()
{
    CLightLockHolder hold(bindingsLock);
    // Frees the records alone; the sources they name stay with the player.
    for (CompPlayerBind* binding : bindings) delete binding;
    bindings.clear();
}

void AppPlayKernel::ReleaseIdleBindings()
{
    if (!player) return;
    // Read before the walk and stored as handled at the end, so a request that comes in meanwhile
    // is still seen as new by the next call.
    const int requests = releaseRequests_;
    if (requests == lastReleaseRequests_) return;
    std::vector<SourceId> remove;
    {
        CLightLockHolder hold(bindingsLock);
        for (auto at = bindings.begin(); at != bindings.end();) {
            CompPlayerBind* binding = *at;
            const SourceId id = BindingSource(*binding);
            SourceRef source = player->FindSource(id);
            bool drop = false;
            if (source) {
                const bool owner = binding->ownsSource || binding->sharedSourceId == 0;
                const int type = binding->clipType;
                // Relies on the order of the type constants: everything numbered from
                // COMPONENT_VIDEO to COMPONENT_TITLE counts, with live inputs added by name.
                const bool kind = (type >= COMPONENT_VIDEO && type <= COMPONENT_TITLE) || type == COMPONENT_LIVE;
                if (source->IsReleasePending() && owner && kind && !id.IsNull()) {
                    remove.push_back(id);
                    drop = true;
                }
            } else if (binding->clipType == COMPONENT_AUDIO && !id.IsNull()) {
                // A sound binding whose source has already been removed has nothing left to play.
                // Bindings of other types in that state stay until a rebuild replaces or ages
                // them.
                drop = true;
            }
            if (drop) {
                delete binding;
                at = bindings.erase(at);
            } else {
                ++at;
            }
        }
    }
    // Done after the lock is released and the bindings are gone from the list, so other users of
    // bindingsLock do not wait for the removal.
    for (SourceId id : remove) player->RemoveSource(id);
    lastReleaseRequests_ = requests;
}

void AppPlayKernel::ReadAudioPeaks()
{
    if (!player) return;
    std::vector<std::pair<SourceId, int>> wanted;
    // Held for the whole walk because the peaks are written into the live bindings, which a
    // rebuild may otherwise delete.
    CLightLockHolder hold(bindingsLock);
    for (CompPlayerBind* binding : bindings) {
        if (binding->activeIndex != -1 && binding->inside && binding->clipType == COMPONENT_AUDIO &&
            (binding->sourceState == SOURCE_RUNNING || scrubbing)) {
            int left = 0, right = 0;
            player->GetSourceAudioMeters(BindingSource(*binding), &left, &right, nullptr, nullptr);
            // With meters at left 40 and right 70, a clip that plays the whole source shows 70; as
            // one channel of a pair it shows 40 for channelMode 0 and 70 otherwise.
            if (PlaysWholeSource(bindings, *binding)) binding->audioPeak = std::max(left, right);
            else binding->audioPeak = binding->channelMode == 0 ? left : right;
        } else {
            // Cleared so that a meter falls back to zero when its clip stops or is left behind.
            binding->audioPeak = 0;
        }
    }
}

std::vector<CompPlayerBind> AppPlayKernel::CopyBindings()
{
    CLightLockHolder hold(bindingsLock);
    std::vector<CompPlayerBind> copies;
    // Copied by value, so the caller can read them without the lock; a source named in a copy may
    // be gone by then and has to be looked up through the player.
    for (const CompPlayerBind* binding : bindings) copies.push_back(*binding);
    return copies;
}
