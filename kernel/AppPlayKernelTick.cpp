// The tick: once per output frame the bound sources are started, stopped and
// sought by the play clock; the clips' audio levels; the editor's clip
// updates and the clip preview.

#include "kernel/AppPlayKernel.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>

#include "kernel/KernelTrace.h"
#include "kernel/OutputQueue.h"
#include "kernel/SingleOutPlayer.h"
#include "model/ComponentList.h"
#include "model/Timecode.h"
#include "model/Timeline.h"
#include "sources/MixSource.h"

// The id under which the player finds a binding's source. Several bindings can give the same id,
// which is why the ticks below first work out who holds a source before they stop one.
SourceId BindingSource(const CompPlayerBind& binding);
bool PlaysWholeSource(const std::vector<CompPlayerBind*>& bindings, const CompPlayerBind& sound);
void FillBinding(CompPlayerBind& binding, const CComponent* clip, int keepTimes);

namespace {

// Number of ticks in a row that ask a source to pause. The next tick asks for nothing and sets the
// count to 0, after which the requests begin again.
constexpr int kPauseRetries = 40;

double FrameNumber(double ms)
{
    CTimecode timecode;
    timecode.SetMilliseconds(ms);
    return double(timecode.GetFrames());
}

void ApplySourceLevels(MixSubGraph* source, const CompPlayerBind& binding, bool wholeSource)
{
    if (binding.clipType != COMPONENT_VIDEO && binding.clipType != COMPONENT_AUDIO) return;
    // A silenced binding returns before the channel parameters are touched. A picture clip that is
    // not silenced leaves at the next test, so its levels are left to the sound bindings.
    if (binding.audioOff) {
        source->SetLevel(0, 0);
        source->SetLevel(1, 0);
        return;
    }
    if (binding.clipType != COMPONENT_AUDIO) return;
    if (wholeSource) {
        // The only sound clip of a picture's source: its mute, pan and level
        // hold for both channels, so a cut-away angle is not heard on the right.
        const int level = (binding.channelMode == 0 ? binding.levelLeft : binding.levelRight) - binding.clipLevel + 20;
        for (unsigned channel : {0u, 1u}) {
            source->SetChannelParams(channel, binding.audioDisabled, binding.panFlag, binding.pan);
            source->SetLevel(int(channel), level);
        }
        return;
    }
    source->SetChannelParams(unsigned(binding.channelMode), binding.audioDisabled, binding.panFlag, binding.pan);
    if (binding.sharedSourceId == 0) {
        // A source of its own plays both channels: both levels follow the
        // track, or a muted track would still be heard on the right.
        source->SetLevel(0, binding.levelLeft - binding.clipLevel + 20);
        source->SetLevel(1, binding.levelRight - binding.clipLevel + 20);
    } else if (binding.channelMode == 0) {
        source->SetLevel(0, binding.levelLeft - binding.clipLevel + 20);
    } else {
        source->SetLevel(binding.channelMode, binding.levelRight - binding.clipLevel + 20);
    }
}

// The enable bytes of the binding in charge of a source reach the source;
// the sound that plays through a picture's source leaves them to the picture.
void PushEnableBytes(MixSubGraph* source, const CompPlayerBind& binding)
{
    if (binding.sharedSourceId != 0) return;
    // The condition groups as (trackMute || videoOff) ? 1 : 0, so either of the two turns the
    // picture off.
    source->m_VideoDisabled = binding.trackMute || binding.videoOff ? 1 : 0;
    source->m_ClipByte = binding.videoDisabled;
    source->m_AudioChannelMode = binding.sourceChannelMode;
}

// Callers ask this only for a binding that is itself outside its range, so a match in the list
// always comes from a different binding.
bool HeldByAnother(const std::vector<SourceId>& held, SourceId id)
{
    return std::find(held.begin(), held.end(), id) != held.end();
}

}  // namespace

void AppPlayKernel::TickPlay()
{
    if (!player) return;
    const DWORD now = timeGetTime();
    // TickLoop writes lastTickTime after the tick, so this is the time since the end of the
    // previous one. Unsigned subtraction keeps it right when timeGetTime wraps to 0.
    tickInterval_ = now - lastTickTime;
    double clock;
    int restart;
    {
        // The status is copied in a short block, so statusLock is not held while bindingsLock is
        // taken and the sources are worked on.
        CLightLockHolder hold(statusLock);
        clock = status.clockMs;
        restart = status.restartPlayers;
    }
    // The frames before the one the queue mixes next are mixed already: the
    // sources are set for that one (c is the frame before it), and no frame is
    // mixed while they are.
    OutputQueue* queue = player->queue;
    const double next = queue ? queue->BeginTick(clockGeneration) : -1;
    // With 40 ms frames, a next frame at 400 ms and a clock at 320 ms, the later time wins: frame
    // 10, so c is 9. A negative answer, or no queue at all, falls back to the clock's own frame.
    const double c = next >= 0 ? FrameNumber(std::max(next, clock)) - 1 : FrameNumber(clock);
    {
        CLightLockHolder hold(bindingsLock);
        // Pieces of one media share a source: the one whose frames come next
        // is in charge of it, and a piece that ends leaves it running.
        auto inWindow = [&](const CompPlayerBind& binding) {
            // The window lies one frame early because c is the frame before the one to be mixed. A
            // clip on frames 10 up to but not including 20 is in it for c from 9 to 18, which
            // covers mixed frames 10 to 19.
            return c >= binding.startFrame - 1 && c < binding.endFrame - 1 && binding.idleCount == 0;
        };
        // Collected in a pass of its own, so the result does not depend on whether the ending
        // piece or the starting one comes first in the bindings.
        std::vector<SourceId> held;
        for (const CompPlayerBind* binding : bindings)
            if (inWindow(*binding)) held.push_back(BindingSource(*binding));
        for (CompPlayerBind* binding : bindings) {
            SourceRef source = player->FindSource(BindingSource(*binding));
            int s = SOURCE_STOPPED;
            if (source) {
                source->SetScrubbing(0);
                s = source->GetState();
                if (source->m_StarvationCount != 0) {
                    const int before = s;
                    source->Run(binding->speed > 0 ? binding->speed : 1.0f);
                    s = source->GetState();
                    KernelTrace(TRACE_WARNING,
                                "#### WARNING------- Starvation RUN Restore AT%.0f  Time=%u  ID=%u  State1=%d  State2=%d  "
                                "iCurTime=%d  iCurTimeBuf=%d  TimeIn=%d  TimeOut=%d----------\r\n ",
                                clock, unsigned(now), binding->sourceSerial, s, before, int(c), int(c),
                                int(binding->startFrame), int(binding->endFrame));
                }
                // A binding that shares its source without owning it still sets levels, but
                // neither starts nor pauses the source; that is left to the owner.
                const bool owner = binding->sharedSourceId == 0 || binding->ownsSource;
                if (inWindow(*binding)) {
                    PushEnableBytes(source.get(), *binding);
                    double lead = 0;
                    if (binding->speed != 1.0f && binding->speed > 0) {
                        // Slow clips start later: at speed 0.5 the lead is 1 frame, at 0.25 it is
                        // 3. At speed 2 it is -0.5, which changes nothing because c is a whole
                        // number.
                        lead = 1.0 / binding->speed - 1;
                        source->SetSuspended(0);
                    }
                    if (c >= binding->startFrame && s != SOURCE_RUNNING) source->m_CuePending = 1;
                    binding->inside = 1;
                    ApplySourceLevels(source.get(), *binding, PlaysWholeSource(bindings, *binding));
                    // At c equal to startFrame - 1 an ordinary clip at normal speed is prepared
                    // but not yet run, while effect and live clips already start on that frame.
                    const bool starts = c >= binding->startFrame + lead || binding->clipType == COMPONENT_EFFECT ||
                                        binding->clipType == COMPONENT_LIVE;
                    // Running is what the kernel started: a graph that runs to
                    // preroll a paused source has not been started for play.
                    const bool started = s == SOURCE_RUNNING && binding->sourceState == SOURCE_RUNNING;
                    // A source the kernel has started is left alone unless restartPlayers is set,
                    // which makes even running ones run again.
                    if (starts && !(started && restart == 0) && owner) {
                        if (binding->clipType == COMPONENT_VIDEO || binding->clipType == COMPONENT_AUDIO) ++mixStamp;
                        // Outside render mode, a clip first met after its start frame waits one
                        // tick. The counter stays at 1 until the clip is left, so later runs
                        // within the same stay are not delayed again.
                        if (renderMode == 0 && c > binding->startFrame && binding->restartCounter <= 0) {
                            binding->restartCounter = 1;  // entered late: runs on the next tick
                        } else {
                            // At the clip's own speed. A run the source took is
                            // running from now on (its control thread follows);
                            // a refused one leaves the state the source reports.
                            if (source->Run(binding->speed > 0 ? binding->speed : 1.0f) == 0) s = SOURCE_RUNNING;
                            else s = source->GetState();
                        }
                    }
                    source->SetSuspended(0);
                } else if (c >= binding->endFrame - 1 || binding->idleCount != 0) {
                    binding->inside = 0;
                    binding->restartCounter = 0;
                    // The source goes on for the piece that follows. The real state is kept, since
                    // recording a pause would make a running source look stopped by the kernel.
                    if (HeldByAnother(held, BindingSource(*binding))) {
                        binding->sourceState = s;
                        continue;
                    }
                    source->SetSuspended(1);
                    if (s == SOURCE_RUNNING) {
                        ++mixStamp;
                        // Never waits: a cut ends many clips in one tick.
                        if (owner) source->PauseAsync();
                    }
                    // Recorded even when no pause was asked for. The source then no longer counts
                    // as started, so coming back into the window runs it again.
                    s = SOURCE_PAUSED;
                }
            }
            binding->sourceState = s;
        }
        if (recueRequest) recueRequest = 0;
        grabbing = 0;
    }
    // UpdateComponentFlags reads this to learn which frame the sources are set for. Nothing
    // returns between BeginTick and EndTick, and that has to stay so, because the two belong
    // together.
    tickedNextMs = next;
    if (queue) queue->EndTick();
    CLightLockHolder hold(statusLock);
    status.restartPlayers = 0;
}

void AppPlayKernel::TickPaused()
{
    if (!player) return;
    double t;
    {
        CLightLockHolder hold(statusLock);
        t = status.clockMs;
    }
    const double halfFrame = FrameMs() / 2;
    const double c = FrameNumber(t);
    // Read once, so that every binding in this tick is judged by the same mode even if the editor
    // changes it meanwhile.
    const int previewMode = clipPreviewMode;
    SourceId previewId;
    {
        CLightLockHolder hold(previewLock_);
        previewId = previewSourceId_;
    }
    // A re-cue asked for by anything but an edit leaves a source that already
    // stands at its position as it is: seeking it again would only throw away
    // the picture it has decoded there (every source, on every play).
    const bool everySource = editRecue.exchange(0) != 0 || grabbing || previewMode != 0;
    {
        CLightLockHolder hold(bindingsLock);
        // Mode 1 holds the previewed source wherever the clock stands, mode 2 only while the clock
        // is within the clip. Without a preview the range is not shifted as it is in play: frames
        // 10 up to 20 hold for c from 10 to 19. A null preview id matches no binding.
        auto isInside = [&](const CompPlayerBind& binding) {
            const bool isPreview = BindingSource(binding) == previewId && !previewId.IsNull();
            if (previewMode == 2) return isPreview && binding.startFrame <= c && c < binding.endFrame;
            if (previewMode == 1) return isPreview;
            return binding.startFrame <= c && c < binding.endFrame && binding.idleCount == 0;
        };
        std::vector<SourceId> held;
        for (const CompPlayerBind* binding : bindings)
            if (isInside(*binding)) held.push_back(BindingSource(*binding));
        for (CompPlayerBind* binding : bindings) {
            SourceRef source = player->FindSource(BindingSource(*binding));
            if (!source) continue;
            source->SetScrubbing(scrubbing);
            int s = source->GetState();
            const bool inside = isInside(*binding);
            // A source another piece holds at the clock is that piece's to set.
            if (!inside && HeldByAnother(held, BindingSource(*binding))) {
                binding->inside = 0;
                binding->restartCounter = 0;
                binding->sourceState = s;
                continue;
            }
            ApplySourceLevels(source.get(), *binding, PlaysWholeSource(bindings, *binding));
            const bool owner = binding->sharedSourceId == 0 || binding->ownsSource;
            if (inside) {
                PushEnableBytes(source.get(), *binding);
                binding->inside = 1;
                binding->restartCounter = 0;
                const double v = binding->speed > 0 ? binding->speed : 1.0;
                // Milliseconds become units of 100 ns, counted in play time, so the in point is
                // divided by the speed. With sourceIn 2000, speed 2, start 1000 and t 1500 this is
                // (1000 + 500) * 10000 = 15000000, or 1.5 s.
                const double P = (binding->sourceIn / v + (t - binding->start)) * 10000;
                const bool early = previewMode != 0 && clipPreviewOption == 1;
                // Twice the half frame, so one whole frame before P: with 40 ms frames, 20 * 20000
                // = 400000 units, which is 40 ms.
                const int64_t target = early ? int64_t(P) - int64_t(halfFrame * 20000) : int64_t(P);
                auto* mix = dynamic_cast<MixSource*>(source.get());
                const bool standing = !everySource && mix && mix->IsCuedAt(target);
                // A source coming back from suspension has to be sought even if its position looks
                // right. The request stays set until the loop ends, so the bindings after this one
                // are cued again as well.
                if (source->m_Suspended && !standing) recueRequest = 1;
                // One standing there has its pause asked for already (its
                // control thread may not have got to it yet).
                if (s == SOURCE_PAUSED || standing) {
                    binding->pauseCounter = 0;
                    s = SOURCE_PAUSED;
                } else {
                    s = SOURCE_PAUSED;
                    // Seeks along with each pause request. The state is recorded as paused either
                    // way, although the source may still be on its way there.
                    if (binding->pauseCounter < kPauseRetries) {
                        ++mixStamp;
                        source->PauseAsync();
                        source->Seek(target, 10, 0, 200);
                        ++binding->pauseCounter;
                    } else {
                        binding->pauseCounter = 0;
                    }
                }
                const int type = binding->clipType;
                if (((type >= COMPONENT_VIDEO && type <= COMPONENT_TITLE) || type == COMPONENT_LIVE) && owner &&
                    !standing) {
                    // Without both positions nothing is sought. With them, a seek needs a reason:
                    // a re-cue, a grab, a preview or a position other than P.
                    int64_t current = 0, stop = 0;
                    if (source->GetPositions(&current, &stop) == 0 &&
                        (recueRequest || grabbing || previewMode || current != int64_t(P))) {
                        // The range is in units of 100 ns, but the last argument stays in
                        // milliseconds. With sourceIn 2000, start 1000 and end 4000 it runs from
                        // 20000000 to 50000000.
                        source->SetSourceRange(int64_t(binding->sourceIn * 10000),
                                               int64_t((binding->end - binding->start + binding->sourceIn) * 10000),
                                               int64_t(binding->start));
                        if (grabbing) {
                            if (mix) mix->m_ScrubPositioned = 1;
                            // A grab seeks to P itself, without the early frame and without the
                            // limit on repeated seeks below.
                            source->Seek(int64_t(P), 30, recueRequest, 201);
                        } else {
                            // Stops endless seeks on a source that never reports exactly P. A new
                            // position sets the count to 0 and seeks, the second tick makes it 1
                            // and seeks again, and from the third on it is 2 or more and only a
                            // re-cue or a preview seeks.
                            if (P == binding->lastSeekPosition) ++binding->seekCounter;
                            else binding->seekCounter = 0;
                            binding->lastSeekPosition = P;
                            if (!(binding->seekCounter >= 2 && !recueRequest && previewMode == 0))
                                source->Seek(target, 10, recueRequest, 202);
                        }
                        if (recueRequest && mix) ++mix->m_ActivityCount;
                    }
                }
                source->SetSuspended(0);
            } else {
                binding->inside = 0;
                binding->restartCounter = 0;
                if (s == SOURCE_RUNNING) {
                    ++mixStamp;
                    source->PauseAsync();
                    s = SOURCE_PAUSED;
                }
                // Suspended whether it was running or not. The next time the clip is inside, this
                // flag is what brings the re-cue.
                source->SetSuspended(1);
            }
            binding->sourceState = s;
        }
        // Cleared after the loop and not per binding, so that one request reaches all the
        // bindings.
        if (recueRequest) recueRequest = 0;
    }
    CLightLockHolder hold(statusLock);
    status.restartPlayers = 0;
}

// Works out levels from the track faders and the clip's level points and writes them to the
// bindings only; ApplySourceLevels hands them on during a tick. The locks are taken in the order
// timeline, bindings, tracks, clips, and other code that nests them must keep to that order or
// risk a deadlock.
void AppPlayKernel::ApplyAudioLevels()
{
    const double t = GetClockMs();
    CLightLockHolder timelineHold(timelineCopy.m_Lock);
    CLightLockHolder bindingsHold(bindingsLock);
    CLightLockHolder tracksHold(timelineCopy.m_Tracks.m_OuterLock);
    for (int32_t i = 0; i < timelineCopy.m_Tracks.GetCount(); ++i) {
        CTrack* track = timelineCopy.m_Tracks.GetAt(i);
        if (!track || (track->type != TRACK_VIDEO && track->type != TRACK_AUDIO)) continue;
        const float faderA = track->fader1, faderB = track->fader2;
        for (CompPlayerBind* binding : bindings) {
            if (binding->clipType != COMPONENT_AUDIO || binding->track != i || binding->activeIndex == -1) continue;
            if (track->mute) {
                binding->levelLeft = binding->levelRight = 0;
                continue;
            }
            if (binding->sharedSourceId == 0) {
                // The fader counts downwards: 0 gives level 100 and 20 gives 80. A source of its
                // own takes one fader for each side, while a shared one takes fader1 for whichever
                // channel it plays.
                binding->levelLeft = int(100 - faderA);
                binding->levelRight = int(100 - faderB);
            } else if (binding->channelMode == 0) {
                binding->levelLeft = int(100 - faderA);
            } else {
                binding->levelRight = int(100 - faderA);
            }
            // Sound clips on a picture track stay silent, whatever the faders say.
            if (track->type != TRACK_AUDIO) {
                binding->levelLeft = binding->levelRight = 0;
                continue;
            }
            CComponent* clip = nullptr;
            {
                // Held for the rest of the work on this clip, because the pointer and its level
                // points are used until the gain is known.
                CLightLockHolder clipsHold(track->m_Components.m_OuterLock);
                for (int32_t k = 0; k < track->m_Components.GetCount() && !clip; ++k) {
                    CComponent* candidate = track->m_Components.GetAt(k);
                    if (candidate && candidate->type == COMPONENT_AUDIO && candidate->id == binding->clipId) clip = candidate;
                }
                // A clip that is no longer on the track keeps the plain fader levels set above,
                // without its level points.
                if (!clip) continue;
                const double w = clip->speed > 0 ? double(float(clip->speed)) : 1.0;
                // The place within the media where the level is looked up. With t 1500, start 1000
                // and trimIn 2000 it is 2500 at speed 1 and 5000 at speed 2.
                const int64_t m = int64_t((t - double(clip->start) + double(clip->trimIn)) * w);
                const int64_t e = int64_t(double(clip->sourceDuration) + double(clip->trimIn));
                const float level = clip->m_LevelPoints.GetLevelAtAnchored(m, 0, e);
                // Maps level 0 to -1, 40 to 0, 80 to 1 and 100 to 1.5.
                const double v = (2.5 * level - 100) / 100;
                double gain;
                // Both curves give exactly 1 at v = 1, so level 80 leaves the fader level as it is
                // and there is no jump where they meet. Level 40 gives about 0.87 and level 100
                // about 1.17. Near -1 the lower curve would still give about 0.43, so silence has
                // to be set separately.
                if (v <= 1) {
                    const double k = double(1.56f);
                    gain = v <= -0.99 ? 0 : v + k * k - std::pow(k, v + 1);
                } else {
                    const double k = double(1.38f);
                    gain = v + k * k - std::pow(k, v + 1);
                }
                if (binding->channelMode == 0) {
                    // The small addition keeps a product such as 79.99999 from being cut to 79.
                    // Both sides end up equal, taken from the left level for channel 0 and from
                    // the right level otherwise.
                    binding->levelRight = int(binding->levelLeft * gain + 0.0001);
                    binding->levelLeft = binding->levelRight;
                } else {
                    binding->levelRight = int(binding->levelRight * gain + 0.0001);
                    binding->levelLeft = binding->levelRight;
                }
            }
        }
    }
}

// --- The editor's clip updates ---

int AppPlayKernel::UpdateBindingEffects(CComponent* clip, CompPlayerBind* binding)
{
    if (!player || !clip || !binding) return 0;
    return player->UpdateSourceEffects(BindingSource(*binding), clip);
}

int AppPlayKernel::UpdateComponentEffects(CComponent* clip)
{
    if (!player || !clip) return 0;
    SourceId id;
    {
        CLightLockHolder hold(bindingsLock);
        for (CompPlayerBind* binding : bindings)
            if (binding->clipId == clip->id) {
                id = BindingSource(*binding);
                break;
            }
    }
    // The effects are updated after bindingsLock is released, with just the id carried over. A
    // clip without a binding gives 0.
    return id.IsNull() ? 0 : player->UpdateSourceEffects(id, clip);
}

int AppPlayKernel::UpdateComponentListFlags(CComponentList* clips)
{
    if (!clips) return -1;
    CLightLockHolder hold(clips->m_OuterLock);
    for (int32_t i = 0; i < clips->GetCount(); ++i)
        if (CComponent* clip = clips->GetAt(i)) UpdateComponentFlags(clip);
    return 0;
}

// The enable bytes reach the bound source at once, so a cut shows on the
// next frame rather than after the next rebuild.
int AppPlayKernel::UpdateComponentFlags(CComponent* clip)
{
    if (!clip) return 0;
    // The time the sources are set for: the frame the tick set last while
    // playing, else the clock.
    const double at = std::max(double(tickedNextMs), GetClockMs());
    CLightLockHolder hold(bindingsLock);
    // The times say who plays: a binding made by the last rebuild has not been
    // marked inside by a tick yet, and one whose piece moved away still is.
    auto holds = [&](const CompPlayerBind& b) { return b.start <= at && at < b.end && b.idleCount == 0; };
    for (CompPlayerBind* binding : bindings) {
        if (binding->clipId != clip->id) continue;
        // Stored in the binding even when there is no player or another piece holds the source, so
        // that a later tick can pass the picture bytes on when this piece takes over.
        binding->audioDisabled = clip->audioDisabled;
        binding->videoDisabled = clip->videoDisabled;
        if (!player) break;
        // A source shared with the piece that plays now is that piece's to set.
        bool otherInCharge = false;
        if (!holds(*binding))
            for (const CompPlayerBind* other : bindings)
                otherInCharge = otherInCharge || (other != binding && other->sharedSourceId == 0 &&
                                                  BindingSource(*other) == BindingSource(*binding) &&
                                                  (holds(*other) || other->inside));
        if (otherInCharge) break;
        if (SourceRef source = player->FindSource(BindingSource(*binding))) {
            PushEnableBytes(source.get(), *binding);
            // Set outside PushEnableBytes, so it also reaches a source that a sound clip shares
            // with a picture.
            source->m_AudioDisabled = (binding->audioDisabled || binding->trackMute) ? 1 : 0;
        }
        break;
    }
    return 0;
}

int AppPlayKernel::ReloadEffectResources(CComponent* clip)
{
    if (!player || !clip) return 0;
    CLightLockHolder hold(bindingsLock);
    for (CompPlayerBind* binding : bindings) {
        if (binding->clipId != clip->id) continue;
        if (auto* mix = dynamic_cast<MixSource*>(player->FindSource(BindingSource(*binding)).get()))
            mix->LoadEffectResources();
        break;
    }
    return 0;
}

int AppPlayKernel::UpdateComponent(CComponent* clip)
{
    if (!clip) return -1;
    CLightLockHolder hold(timelineCopy.m_Lock);
    CLightLockHolder tracksHold(timelineCopy.m_Tracks.m_OuterLock);
    for (int32_t i = 0; i < timelineCopy.m_Tracks.GetCount(); ++i) {
        CTrack* track = timelineCopy.m_Tracks.GetAt(i);
        if (!track) continue;
        CLightLockHolder clipsHold(track->m_Components.m_OuterLock);
        for (int32_t k = 0; k < track->m_Components.GetCount(); ++k) {
            CComponent* own = track->m_Components.GetAt(k);
            if (own && own->id == clip->id) {
                // The track index belongs to this copy of the timeline, so it is saved before the
                // whole clip is overwritten and put back afterwards.
                const int32_t trackIndex = own->m_TrackIndex;
                *own = *clip;
                own->m_TrackIndex = trackIndex;
                // Leaves the clip loop only; the remaining tracks are searched too. A clip found
                // nowhere still gives 0.
                break;
            }
        }
    }
    return 0;
}

// Just marks the source as suspended and due for release; the release itself does not happen here.
// The request is counted even if the source is already gone, and -1 means that no binding has this
// clip.
int AppPlayKernel::ReleaseComponentPlayer(CComponent* clip)
{
    if (!player || !clip) return 0;
    CLightLockHolder hold(bindingsLock);
    for (CompPlayerBind* binding : bindings) {
        if (binding->clipId != clip->id) continue;
        ++releaseRequests_;
        if (SourceRef source = player->FindSource(BindingSource(*binding))) {
            source->SetSuspended(1);
            source->SetReleasePending(1);
        }
        return 0;
    }
    return -1;
}

int AppPlayKernel::ReleaseAllPlayers()
{
    if (!player) return 0;
    CLightLockHolder hold(bindingsLock);
    for (CompPlayerBind* binding : bindings) {
        if (SourceRef source = player->FindSource(BindingSource(*binding))) {
            source->SetSuspended(1);
            source->SetReleasePending(1);
        }
        ++releaseRequests_;
    }
    return 0;
}

// --- Clip preview ---

void AppPlayKernel::FillPreviewBinding(CComponent* clip)
{
    CompPlayerBind found;
    // Looked up before previewLock_ is taken, so that lock covers only the swap of the preview
    // data.
    const SourceId bound = FindBinding(clip, &found);
    CLightLockHolder hold(previewLock_);
    previewBinding = CompPlayerBind();
    previewSourceId_ = SourceId();
    if (!bound.IsNull()) {
        // A clip on the timeline is previewed through the source it already has. For other clips
        // the id stays null, so no binding counts as the preview in TickPaused and the bound
        // sources are paused and suspended.
        previewBinding = found;
        previewSourceId_ = bound;
        return;
    }
    FillBinding(previewBinding, clip, 0);
    size_t i = 0;
    // The bound leaves one byte for the closing zero, so a path that is too long is cut. The cast
    // matters because toupper is undefined for negative char values.
    for (; i + 1 < sizeof(previewBinding.fileName) && clip->mediaPath[i]; ++i)
        previewBinding.fileName[i] = char(std::toupper(static_cast<unsigned char>(clip->mediaPath[i])));
    previewBinding.fileName[i] = 0;
    previewBinding.clipId = clip->id;
    previewBinding.clipType = clip->type;
    previewBinding.channelMode = clip->sharedSourceChannel;
    previewBinding.clipLevel = previewBinding.shownLevel = int32_t(float(clip->volume));
    previewBinding.track = 0;
    previewBinding.ownsSource = 1;
    // Silences a picture clip that is out of sync: ApplySourceLevels sets both channels to 0 when
    // audioOff is set.
    previewBinding.audioOff = clip->type == COMPONENT_VIDEO && clip->unsynced ? 1 : 0;
}

int AppPlayKernel::BeginClipPreview(CComponent* clip, int flag)
{
    if (!clip || !player) return -1;
    FillPreviewBinding(clip);
    // Switched on after the binding is filled, so a tick that sees the new mode also finds the new
    // preview id. Option 1 below makes the paused tick cue one frame early.
    clipPreviewMode = flag ? 1 : 2;
    clipPreviewOption = 1;
    return 0;
}

int AppPlayKernel::SetClipPreview(CComponent* clip, int option)
{
    if (!clip || !player) return -1;
    FillPreviewBinding(clip);
    clipPreviewOption = option;
    clipPreviewMode = 1;
    return 0;
}

int AppPlayKernel::EndClipPreview()
{
    // Cleared first, and even without a player. The next paused tick then goes by the clock again
    // and seeks the sources that the preview left elsewhere.
    clipPreviewMode = 0;
    if (!player) return -1;
    CLightLockHolder hold(previewLock_);
    previewBinding = CompPlayerBind();
    previewSourceId_ = SourceId();
    return 0;
}

int AppPlayKernel::EndClipPreviewAndRefresh()
{
    return EndClipPreview();
}
