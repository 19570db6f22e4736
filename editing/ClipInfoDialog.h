#pragma once
// Everything known about one clip: media file and format, source and trim
// times, timeline placement, speed, field mode and aspect ratio. The title
// and note can be edited, the field mode and aspect ratio changed through
// their own dialogs. Works on a copy; OK gives the caller's clip only what
// the dialog edits, so the caller can apply it to the clip as it is now.

#include "app/CustomDialog.h"
#include "model/Component.h"

#include <cstdint>

class ClipInfoDialog : public CCustomDialog {
public:
    ClipInfoDialog(CWnd* parent, CComponent* clip);

    CComponent m_Clip;               // the working copy
    CComponent* m_pClip;             // the caller's clip, or null
    int64_t m_TimecodeOffset = 0;    // ms, added to the timeline start and stop

    // The title, note, tape name, field mode and aspect ratio of the copy.
    void ApplyEdits(CComponent* clip) const;

    CString m_Title;
    CString m_Note;
    CString m_Tape;

    // The read-only texts, in the order of kInfoFieldIds (ClipInfoDialog.cpp).
    static constexpr int kFieldCount = 27;
    CString m_Fields[kFieldCount];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnExplore();
    afx_msg void OnFieldMode();
    afx_msg void OnAspectRatio();
    DECLARE_MESSAGE_MAP()

private:
    void FillFields();
    void SetField(int id, const CString& text);
    // The edited title, note and tape name into the copy, cut to their fields.
    void StoreTexts();
};
