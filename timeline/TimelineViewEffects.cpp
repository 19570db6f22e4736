// The editor view's effect commands: copying a clip's effects or its
// transition, effect files (".Efx" transitions and ".MEfx" macros) saved
// and loaded, pasting them onto the selected clips, and removing effects.

#include "timeline/TimelineView.h"

#include "editing/ClipAttributes.h"
#include "editing/ClipMoveEdit.h"
#include "editing/EffectFile.h"
#include "editing/EffectTransfer.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/MessageBoxes.h"
#include "timeline/ClipFileDialog.h"
#include "timeline/EffectClipboards.h"

#include <string>
#include <vector>

// Carries effects from clip to clip through two program-wide clipboards, one for effects and one
// for transitions. The copy commands fill them from the focused clip, and the load and import
// commands fill them from a file and then paste at once. Both kinds of paste end in
// PasteEffectsFrom, which edits the selected clips by id inside RunClipEdit and then tells the
// play kernel. The clipboards hold whole clips, not just effect lists, since the paste also needs
// the source's type and duration.
CComponent g_CopiedEffectsClip;
CComponent g_CopiedTransitionClip;
// Set to 1 when a copy command took a transition clip or an import read one, and to 0 when another
// type was copied. PasteEffectsFrom does not consult it: it goes by the source clip's own type.
int g_TransitionCopied = 0;

namespace {

void SayFileProblem(const char* what, const std::string& path, const std::string& why)
{
    AfxMessageBox((std::string(what) + "\n" + path + "\n" + why).c_str(), MB_OK | MB_ICONSTOP);
}

// A clip with a real type but a duration of 0 still counts as empty, so pasting from it does
// nothing.
bool Filled(const CComponent& clip) { return clip.type != COMPONENT_NONE && clip.duration > 0; }

bool PicturesTakeEffects(int32_t type)
{
    // Sound and transition clips are left out: a transition goes only onto another transition
    // clip, which PasteEffectsFrom tests for itself.
    return type == COMPONENT_VIDEO || type == COMPONENT_IMAGE || type == COMPONENT_LIVE;
}

} // namespace

void CTimelineView::ApplyEffectsToClip(const CEffectList* effects, CComponent* target)
{
    // A null list leaves the target as it is. The list may come from any caller, but the source
    // clip handed along with it is the one on the effects clipboard.
    if (effects != nullptr)
        CopyEffectsToClip(*effects, g_CopiedEffectsClip, target, false);
}

void CTimelineView::OnCopyVideoEffects()
{
    CComponent current;
    if (!GetFocusedComponent(&current))
        return;
    // One copy fills both clipboards, so either paste command can follow. Without a focused clip
    // the earlier contents stay.
    g_CopiedEffectsClip = current;
    g_CopiedTransitionClip = current;
    g_TransitionCopied = current.type == COMPONENT_EFFECT ? 1 : 0;
}

void CTimelineView::OnCopyTransition()
{
    CComponent current;
    if (!GetFocusedComponent(&current))
        return;
    g_CopiedTransitionClip = current;
    g_TransitionCopied = current.type == COMPONENT_EFFECT ? 1 : 0;
}

void CTimelineView::OnCopyEffectsOnly()
{
    CComponent current;
    if (GetFocusedComponent(&current))
        g_CopiedEffectsClip = current;
}

// Pastes the effects of `source` onto the selected clips that can take them:
// transitions onto transition clips, picture effects onto pictures.
void CTimelineView::PasteEffectsFrom(const CComponent& source, bool append)
{
    if (!g_pProject || !Filled(source))
        return;
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) == 0)
        return;
    CComponent reference;
    reference = source;   // a copy: the source may be one of the targets
    const bool transition = source.type == COMPONENT_EFFECT;
    // The edit works on the timeline passed to the lambda, so the clips are carried as ids and
    // looked up there again.
    std::vector<int64_t> ids = ClipIdsOf(&selected);
    const int written = RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id, transition ? "Paste Transition" : "Paste Effects",
                                    nullptr, [&](CTimeline& work) {
        bool changed = false;
        for (int64_t id : ids) {
            CComponent* clip = FindTimelineClip(&work, id);
            // The source's type decides which targets fit. With one video, one sound and one
            // transition clip selected, a picture source changes only the video and a transition
            // source only the transition; an id no longer in the timeline is skipped.
            if (clip == nullptr || (transition ? clip->type != COMPONENT_EFFECT : !PicturesTakeEffects(clip->type)))
                continue;
            CopyEffectsToClip(reference.m_Effects, reference, clip, append);
            changed = true;
        }
        // False when no selected clip could take the effects, which tells RunClipEdit that nothing
        // was changed.
        return changed;
    });
    if (written != 1)
        return;
    FinishClipCommand(ids);
    if (g_pPlayKernel) {
        CComponentList pasted;
        // Collected from m_Timeline after the edit, because the pointers found in `work` belong to
        // the lambda. The ids cover the whole selection, so skipped clips are refreshed too.
        CollectClipsById(&m_Timeline, ids, &pasted);
        for (int32_t i = 0; CComponent* clip = pasted.GetAt(i); ++i)
            g_pPlayKernel->UpdateComponentEffects(clip);
    }
}

void CTimelineView::OnPasteTransition() { PasteEffectsFrom(g_CopiedTransitionClip, false); }
void CTimelineView::OnPasteVideoEffects() { PasteEffectsFrom(g_CopiedEffectsClip, false); }
void CTimelineView::OnAppendVideoEffects() { PasteEffectsFrom(g_CopiedEffectsClip, true); }

void CTimelineView::OnExportEfx()
{
    CComponent current;
    // Nothing written, and the clipboard left as it was, without a current transition.
    if (!GetFocusedComponent(&current) || current.type != COMPONENT_EFFECT)
        return;
    // Copied before the dialog opens, so the transition can be pasted even if the user cancels the
    // save.
    g_CopiedTransitionClip = current;
    const std::string folder = EffectFileFolder(EFFECT_FILE_TRANSITION);
    std::string path;
    if (!AskClipFileName(this, true, "Export to Efx File", "Efx file", "*.Efx", folder.c_str(), &path))
        return;
    // The adjusted name replaces the chosen one, so a failure message shows the path that was
    // really tried.
    path = EffectFileName(path, EFFECT_FILE_TRANSITION);
    std::string why;
    if (WriteEffectFile(path.c_str(), current, EFFECT_FILE_TRANSITION, &why) != 0)
        SayFileProblem("The effect file could not be saved.", path, why);
}

void CTimelineView::OnImportEfx()
{
    const std::string folder = EffectFileFolder(EFFECT_FILE_TRANSITION);
    std::string path;
    if (!AskClipFileName(this, false, "Import from Efx File", "Effect File(.Efx)", "*.Efx", folder.c_str(), &path))
        return;
    CComponent clip;
    std::string why;
    // A file that cannot be read returns here, before the clipboard is touched, so the last copied
    // transition survives.
    if (ReadEffectFile(path.c_str(), EFFECT_FILE_TRANSITION, &clip, &why) != 0) {
        SayFileProblem("The effect file cannot be used.", path, why);
        return;
    }
    g_CopiedTransitionClip = clip;
    g_TransitionCopied = 1;
    PasteEffectsFrom(g_CopiedTransitionClip, false);
}

void CTimelineView::OnSaveMacroEffects()
{
    CComponent current;
    if (!GetFocusedComponent(&current))
        return;
    // Copied ahead of the checks: even a clip that has no macro to save, such as a sound clip,
    // replaces the effects clipboard.
    g_CopiedEffectsClip = current;
    if (!PicturesTakeEffects(current.type) || current.m_Effects.GetCount() == 0)
        return;
    const std::string folder = EffectFileFolder(EFFECT_FILE_MACRO);
    std::string path;
    if (!AskClipFileName(this, true, "Save to Macro Effect File(.MEfx) ", "Macro Effect File(.MEfx)", "*.MEfx",
                         folder.c_str(), &path))
        return;
    path = EffectFileName(path, EFFECT_FILE_MACRO);
    std::string why;
    if (WriteEffectFile(path.c_str(), current, EFFECT_FILE_MACRO, &why) != 0)
        SayFileProblem("The macro file could not be saved.", path, why);
}

// Shared by the load and append commands. False means either Cancel or an unusable file; the
// latter has already been reported here, so callers just return.
static bool LoadMacro(CWnd* owner, CComponent* out)
{
    const std::string folder = EffectFileFolder(EFFECT_FILE_MACRO);
    std::string path;
    if (!AskClipFileName(owner, false, "Load MEfx File", "Macro Effect File(.MEfx)", "*.MEfx", folder.c_str(), &path))
        return false;
    std::string why;
    if (ReadEffectFile(path.c_str(), EFFECT_FILE_MACRO, out, &why) != 0) {
        SayFileProblem("The macro file cannot be used.", path, why);
        return false;
    }
    return true;
}

void CTimelineView::OnLoadMacroEffects()
{
    CComponent clip;
    if (!LoadMacro(this, &clip))
        return;
    // The loaded macro stays on the clipboard even when no clip is selected, and can then be
    // pasted later.
    g_CopiedEffectsClip = clip;
    PasteEffectsFrom(g_CopiedEffectsClip, false);
}

void CTimelineView::OnAppendMacroEffects()
{
    CComponent clip;
    if (!LoadMacro(this, &clip))
        return;
    g_CopiedEffectsClip = clip;
    PasteEffectsFrom(g_CopiedEffectsClip, true);
}

void CTimelineView::OnNoEffects()
{
    if (!g_pProject)
        return;
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) == 0)
        return;
    std::vector<int64_t> ids = ClipIdsOf(&selected);
    const int written = RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id, "No Effect", nullptr, [&](CTimeline& work) {
        bool changed = false;
        for (int64_t id : ids) {
            CComponent* clip = FindTimelineClip(&work, id);
            // Unlike the paste, this excludes types instead of listing them: apart from sound and
            // transition clips, any clip with effects loses them. Clips without effects are passed
            // over so that they do not count as a change.
            if (clip == nullptr || clip->type == COMPONENT_AUDIO || clip->type == COMPONENT_EFFECT ||
                clip->m_Effects.GetCount() == 0)
                continue;
            clip->m_Effects.RemoveAll();
            // The count is a separate field and has to follow the emptied list.
            clip->effectCount = 0;
            changed = true;
        }
        return changed;
    });
    if (written == 1) {
        if (g_pPlayKernel)
            g_pPlayKernel->PauseForEdit();
        FinishClipCommand(ids);
    }
}

void CTimelineView::OnUpdateEffectCommand(CCmdUI* ui) { ui->Enable(GetSelectedCount() > 0); }
