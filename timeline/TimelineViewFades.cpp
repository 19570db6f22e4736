// The editor view's fade commands: the audio and video fades from their
// dialog or its remembered lengths, the one-sided fades and the automatic
// fades of overlapping sound clips.

#include "timeline/TimelineView.h"

#include "editing/ClipAttributes.h"
#include "editing/ClipDialogSupport.h"
#include "editing/ClipFadeDialog.h"
#include "editing/ClipFades.h"
#include "editing/ClipMoveEdit.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "res/ClipCommandIds.h"

#include <vector>

namespace {

// A pair of fade lengths in milliseconds. FadeSelected fills it from the dialog, from stored
// settings or from RememberedFades, then hands it with the wanted sides to FadeProjectClips.
struct FadeLengths {
    int64_t in = 0;
    int64_t out = 0;
};

// The lengths the fade dialog remembers, read without showing it.
FadeLengths RememberedFades(bool video)
{
    // Built without a parent and never shown: it only loads its defaults, whose clock texts are
    // then turned into milliseconds.
    ClipFadeDialog dialog;
    dialog.m_Video = video ? 1 : 0;
    dialog.LoadDefaults();
    return {ClockTextMilliseconds(dialog.m_FadeIn), ClockTextMilliseconds(dialog.m_FadeOut)};
}

} // namespace

void CTimelineView::OnAudioFadeDialog() { FadeSelected(false, FADE_BOTH_SIDES, true); }

void CTimelineView::OnAudioFadeInOnly() { FadeSelected(false, FADE_IN_ONLY, false); }

void CTimelineView::OnAudioFadeOutOnly() { FadeSelected(false, FADE_OUT_ONLY, false); }

void CTimelineView::OnVideoFadeDialog() { FadeSelected(true, FADE_BOTH_SIDES, true); }

void CTimelineView::OnVideoFadeDefaults() { FadeSelected(true, FADE_BOTH_SIDES, false); }

void CTimelineView::OnVideoFadeInOnly() { FadeSelected(true, FADE_IN_ONLY, false); }

void CTimelineView::OnVideoFadeOutOnly() { FadeSelected(true, FADE_OUT_ONLY, false); }

void CTimelineView::FadeSelected(bool video, int sides, bool ask)
{
    CComponentList selected;
    if (!g_pProject || GetSelectedComponents(&selected, FALSE) == 0)
        return;
    // Taken as ids before the dialog opens, so the command works on the clips selected when it was
    // called.
    const std::vector<int64_t> ids = ClipIdsOf(&selected);
    FadeLengths lengths;
    if (ask) {
        ClipFadeDialog dialog(this);
        dialog.m_Video = video ? 1 : 0;
        if (dialog.DoModal() != IDOK)
            return;
        lengths = {ClockTextMilliseconds(dialog.m_FadeIn), ClockTextMilliseconds(dialog.m_FadeOut)};
    } else if (video && sides == FADE_BOTH_SIDES) {
        // The two-sided video fade without a dialog reads stored numbers directly, with 1000 ms
        // for a missing value; the one-sided fades use the dialog's remembered texts.
        lengths = {ReadClipDialogValue("\\FadeDialogVid", "iDefaultFadeInValue", 1000),
                   ReadClipDialogValue("\\FadeDialogVid", "iDefaultFadeOutValue", 1000)};
    } else {
        lengths = RememberedFades(video);
    }
    CComponentList written;
    // Both lengths are always passed, and `sides` tells which of them count.
    const int outcome = FadeProjectClips(g_pProject, g_pPlayKernel, m_Timeline.id, ids, video, lengths.in,
                                         lengths.out, sides, &written);
    // Only this refusal is explained to the user; other outcomes short of FADE_DONE end quietly.
    if (outcome == FADE_TOO_LONG) {
        CString text;
        text.LoadString(IDS_FADE_TOO_LONG);
        ::MessageBox(GetSafeHwnd(), text, kObjectCollisionCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (outcome != FADE_DONE)
        return;
    if (video && g_pPlayKernel) {
        // Held while the list is walked, so it cannot change between two GetAt calls; a null from
        // GetAt ends the loop.
        CLightLockHolder hold(written.m_OuterLock);
        for (int32_t i = 0; CComponent* clip = written.GetAt(i); ++i)
            g_pPlayKernel->UpdateComponentEffects(clip);
        g_pPlayKernel->PauseForEdit();
    }
    FinishClipCommand(ids);
}

void CTimelineView::OnAudioAutoFade()
{
    CComponentList selected;
    // An automatic fade needs two overlapping clips, so a single one is not enough.
    if (!g_pProject || GetSelectedComponents(&selected, FALSE) < 2)
        return;
    const std::vector<int64_t> ids = ClipIdsOf(&selected);
    // No message follows another result: without a change the view is left as it is.
    if (AutoFadeProjectClips(g_pProject, g_pPlayKernel, m_Timeline.id, ids, nullptr) == 1)
        FinishClipCommand(ids);
}
