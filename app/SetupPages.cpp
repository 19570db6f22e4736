// The timeline, keyboard, VU-meter and multicam pages of the settings dialog.

#include "app/SetupPages.h"

#include "app/TessaroApp.h"
#include "model/AppConfig.h"
#include "res/SetupIds.h"
#include "res/resource.h"

#include <cstdio>
#include <vector>

namespace {

// SETUP_SETTING supplies both the offset and the size of a row. A choice is stored as the index of
// its item, so its maximum must be the item count less one. The markout row names no string
// because OnInitDialog fills that combo, and the text rows leave their range at 0 because text is
// not clamped. Rows for controls hidden below still take part in loading and saving.
const SetupField kTimelineFields[] = {
    {IDC_TL_AUTOSCROLL, SetupKind::Check, SETUP_SETTING(isAutoScrollEnabled), 0, 1, 0, 0, SetupAction::None},
    {IDC_TL_AUTOPLAY_RANGE, SetupKind::Check, SETUP_SETTING(iAutoPlayHiRange), 0, 1, 0, 0, SetupAction::None},
    {IDC_TL_PLAY_MOVIE_RANGE, SetupKind::Check, SETUP_SETTING(iPlayMovieRange), 0, 1, 0, 0, SetupAction::None},
    {IDC_TL_SHIFT_UNLOCK, SetupKind::Check, SETUP_SETTING(iUseShiftToUnlock), 0, 1, 0, 0, SetupAction::None},
    {IDC_TL_FRAME_SCALE, SetupKind::Check, SETUP_SETTING(iUseFrameScale), 0, 1, 0, 0, SetupAction::FrameScale},
    {IDC_TL_WAVEFORM, SetupKind::Check, SETUP_SETTING(iEnableWaveForm), 0, 1, 0, 0, SetupAction::None},
    {IDC_TL_PICONS, SetupKind::Check, SETUP_SETTING(iEnablePicons), 0, 1, 0, 0, SetupAction::None},
    {IDC_TL_VIRTUAL_WARNING, SetupKind::Check, SETUP_SETTING(isShowVirtualClipWarning), 0, 1, 0, 0, SetupAction::None},
    {IDC_TL_VIDEO_SIZE, SetupKind::Number, SETUP_SETTING(iDefTrackVideoSizeY), 2, 200, 0, IDC_TL_VIDEO_SIZE_SPIN, SetupAction::None},
    {IDC_TL_AUDIO_SIZE, SetupKind::Number, SETUP_SETTING(iDefTrackAudioSizeY), 2, 200, 0, IDC_TL_AUDIO_SIZE_SPIN, SetupAction::None},
    {IDC_TL_SCALING, SetupKind::Choice, SETUP_SETTING(iAutoResizeClip), 0, 3, IDS_CHOICES_SCALING, 0, SetupAction::None},
    {IDC_TL_AR_CORRECTION, SetupKind::Choice, SETUP_SETTING(iAutoARResize), 0, 2, IDS_CHOICES_AR_CORRECTION, 0, SetupAction::None},
    {IDC_TL_MARKOUT_OFFSET, SetupKind::Choice, SETUP_SETTING(iMarkoutOffsetSec), 0, 10, 0, 0, SetupAction::None},
    {IDC_TL_EFFECT_SIZE, SetupKind::Number, SETUP_SETTING(iDefTrackEffectSizeY), 2, 50, 0, IDC_TL_EFFECT_SIZE_SPIN, SetupAction::None},
    {IDC_TL_NUM_VIDEO, SetupKind::Number, SETUP_SETTING(iNumVidTraks), 2, 16, 0, IDC_TL_NUM_VIDEO_SPIN, SetupAction::None},
    {IDC_TL_NUM_AUDIO, SetupKind::Number, SETUP_SETTING(iNumAudTraks), 2, 32, 0, IDC_TL_NUM_AUDIO_SPIN, SetupAction::None},
    {IDC_TL_TIMELINE_LEN, SetupKind::Text, SETUP_SETTING(sDefaultTimelineLen), 0, 0, 0, 0, SetupAction::None},
    {IDC_TL_IMAGE_LEN, SetupKind::Text, SETUP_SETTING(sDefaultImageSize), 0, 0, 0, 0, SetupAction::None},
    {IDC_TL_ZOOM, SetupKind::Choice, SETUP_SETTING(iDefTimeZoom), 0, 15, IDS_CHOICES_ZOOM, 0, SetupAction::None},
    {IDC_TL_NO_HORZ_MOVE, SetupKind::Check, SETUP_SETTING(iDisableOrizMove), 0, 1, 0, 0, SetupAction::None},
    {IDC_TL_PRESERVE_POS, SetupKind::Check, SETUP_SETTING(iPreservePosOnTrim), 0, 1, 0, 0, SetupAction::None},
    {IDC_TL_AUTO_DISSOLVE, SetupKind::Check, SETUP_SETTING(iEnableAutoDissolve), 0, 1, 0, 0, SetupAction::None},
    {IDC_TL_AUDIO_DISSOLVE, SetupKind::Check, SETUP_SETTING(isAutoAudioDissolve), 0, 1, 0, 0, SetupAction::None},
};

// Hiding a control does not take it out of the data exchange: a field such as IDC_TL_NUM_VIDEO is
// still read and written with the page, so its stored setting carries through a save, brought into
// its range. A spin button or label has to be listed beside its field, or it would stay visible
// alone.
const int kHiddenTimelineControls[] = {
    IDC_TL_LABEL_1388, IDC_TL_LABEL_1389, IDC_TL_LABEL_1390, IDC_TL_EFFECT_SIZE, IDC_TL_NUM_VIDEO, IDC_TL_NUM_AUDIO,
    IDC_TL_EFFECT_SIZE_SPIN, IDC_TL_NUM_VIDEO_SPIN, IDC_TL_NUM_AUDIO_SPIN, IDC_TL_STACKED, IDC_TL_AUTO_DISSOLVE,
    IDC_TL_WARN_TRANSITIONS, IDC_TL_LABEL_1435, IDC_TL_LABEL_1436, IDC_TL_LABEL_1437, IDC_TL_TIMELINE_LEN,
    IDC_TL_IMAGE_LEN, IDC_TL_ZOOM, IDC_TL_NO_HORZ_MOVE, IDC_TL_PRESERVE_POS, IDC_TL_AUDIO_DISSOLVE,
};

// One row is enough for a working page: the base class loads, shows and saves the check box, and
// the action None asks for nothing more.
const SetupField kVumeterFields[] = {
    {IDC_VU_LINK_CHANNELS, SetupKind::Check, SETUP_SETTING(iLinkChInClipMode), 0, 1, 0, 0, SetupAction::None},
};

const SetupField kMulticamFields[] = {
    {IDC_MC_MERGE_LINES, SetupKind::Check, SETUP_SETTING(iMulticamMode), 0, 1, 0, 0, SetupAction::None},
};

struct KeyName { WORD key; const char* name; };
// Holds just the keys that KeyNameText cannot work out by itself. Function keys and the number pad
// are computed there, and letters and digits need no row because their virtual-key codes equal
// their characters.
const KeyName kKeyNames[] = {
    {8, "BACKSPACE"}, {13, "RETURN"}, {27, "ESCAPE"}, {28, "CONVERT"}, {31, "MODECHANGE"}, {32, "SPACE"},
    {33, "PRIOR"}, {34, "NEXT"}, {35, "END"}, {36, "HOME"}, {37, "LEFT"}, {38, "UP"}, {39, "RIGHT"},
    {40, "DOWN"}, {41, "SELECT"}, {42, "PRINT"}, {43, "EXECUTE"}, {44, "SNAPSHOT"}, {45, "INSERT"},
    {46, "DELETE"}, {47, "HELP"}, {106, "MULTIPLY"}, {107, "ADD"}, {108, "SEPARATOR"}, {109, "SUBTRACT"},
    {110, "DECIMAL"}, {111, "DIVIDE"}, {187, "+"}, {189, "-"},
};

}  // namespace

// --- Timeline page ---

SetupTimeline::SetupTimeline(CWnd* host)
    : CSetupPage(IDD_SETUP_TIMELINE, host, kTimelineFields, std::size(kTimelineFields))
{
}

BOOL SetupTimeline::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    if (CWnd* markout = GetDlgItem(IDC_TL_MARKOUT_OFFSET)) {
        CString format;
        format.LoadString(IDS_MARKOUT_SECONDS);
        // The stored setting is the selected index, so the items go in by rising seconds from 0:
        // index 3 means 3 seconds. The upper bound must match the maximum of 10 in the table's
        // markout row.
        for (int seconds = 0; seconds <= 10; ++seconds) {
            CString item;
            item.Format(format, seconds);
            markout->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetString()));
        }
    }
    // Runs after the base has set up the combos and spins; an identifier without a control in the
    // dialog is passed over.
    for (int id : kHiddenTimelineControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    return TRUE;
}

void SetupTimeline::OnSettingChanged(const SetupField& field)
{
    // Posted, not sent, so the command is handled after the current change has been dealt with. By
    // then the setting is saved, as the base calls this only after SaveSettings succeeded.
    if (field.action == SetupAction::FrameScale && m_pHost && m_pHost->m_hWnd)
        m_pHost->PostMessage(WM_COMMAND, ID_SETUP_FRAME_SCALE_CHANGED, 0);
}

// --- Keyboard page ---

std::string KeyDescription(const char* commandText)
{
    // "Open.\nOpens a file" gives "Open ": a full stop becomes a space and the line break, 10,
    // ends the text. Without the cast to unsigned char, bytes above 127 could count as negative
    // and end it early. Null gives an empty text.
    std::string text;
    // The tooltip part follows a line break. UTF-8 bytes are all above the
    // control characters, so a letter of the Italian texts is never split.
    for (const char* p = commandText ? commandText : ""; *p && static_cast<unsigned char>(*p) >= 24; ++p)
        text += *p == '.' ? ' ' : *p;
    return text;
}

std::string KeyModifierText(BYTE virtFlags, const char* none)
{
    std::string text;
    // The order is fixed as Alt, Shift, Ctrl, whichever flags are set: FSHIFT with FCONTROL gives
    // "Shift+Ctrl". The text for no modifier is used only when none of the three is present.
    if (virtFlags & FALT)
        text = "Alt";
    if (virtFlags & FSHIFT)
        text += text.empty() ? "Shift" : "+Shift";
    if (virtFlags & FCONTROL)
        text += text.empty() ? "Ctrl" : "+Ctrl";
    return text.empty() ? std::string(none ? none : "") : text;
}

std::string KeyNameText(BYTE virtFlags, WORD key)
{
    // Without FVIRTKEY the entry holds a character code, not a virtual key, so it must not go
    // through the ranges below, where the same number would mean another key: 112 is "p" as a
    // character but F1 as a virtual key.
    if (!(virtFlags & FVIRTKEY))
        return std::string(1, static_cast<char>(key));
    // Covers F1 to F24, the codes 112 to 135; 116 gives "F5". This range, the number pad's 96 to
    // 105 and the table do not overlap, so the order of the tests does not affect the result.
    if (key >= VK_F1 && key <= VK_F1 + 23)
        return "F" + std::to_string(key - VK_F1 + 1);
    if (key >= 96 && key <= 105)
        return "NUMPAD" + std::to_string(key - 96);
    for (const KeyName& name : kKeyNames)
        if (name.key == key)
            return name.name;
    // Letters and digits end here: code 65 gives "A". Another code without a name is shown as the
    // character of its low byte.
    return std::string(1, static_cast<char>(key));
}

// Built on CChildDialog instead of CSetupPage, as the page lists shortcuts and has no table of
// settings to edit.
SetupKeyboard::SetupKeyboard(CWnd* host) : CChildDialog(IDD_SETUP_KEYBOARD, host) {}

BOOL SetupKeyboard::OnInitDialog()
{
    CChildDialog::OnInitDialog();
    auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_KEY_LIST));
    if (list) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        const struct { UINT text; int width; } columns[] = {
            {IDS_KEY_COLUMN_DESCRIPTION, 250}, {IDS_KEY_COLUMN_SHIFT, 80}, {IDS_KEY_COLUMN_KEY, 90}};
        // The column order is tied to FillKeyList, which writes the description to column 0, the
        // modifiers to 1 and the key to 2.
        for (int i = 0; i < 3; ++i) {
            CString heading;
            heading.LoadString(columns[i].text);
            list->InsertColumn(i, heading, LVCFMT_LEFT, columns[i].width);
        }
    }
    // Reads the main accelerator table, which must be loaded by now; otherwise the list stays
    // empty.
    FillKeyList();
    return TRUE;
}

// Every entry of the main table is listed, the last one too.
void SetupKeyboard::FillKeyList()
{
    auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_KEY_LIST));
    if (!list)
        return;
    // Emptied before the table is looked at, so a repeated call rebuilds the list without doubling
    // its rows.
    list->DeleteAllItems();
    if (!g_hMainAccel)
        return;
    // With a null buffer the call only counts the entries; the second call copies them into a
    // vector of that size.
    const int count = CopyAcceleratorTable(g_hMainAccel, nullptr, 0);
    if (count <= 0)
        return;
    std::vector<ACCEL> entries(static_cast<size_t>(count));
    CopyAcceleratorTable(g_hMainAccel, entries.data(), count);
    CString none;
    none.LoadString(IDS_KEY_NONE);
    int row = 0;
    for (const ACCEL& entry : entries) {
        // An entry without a command takes no row, and row advances only for listed entries, so
        // the rows stay without gaps.
        if (entry.cmd == 0)
            continue;
        CString command;
        command.LoadString(entry.cmd);
        // The row number the list answers is used for the other two columns, so they land beside
        // their description even if the list placed the item elsewhere.
        const int item = list->InsertItem(row++, KeyDescription(command).c_str());
        list->SetItemText(item, 1, KeyModifierText(entry.fVirt, none).c_str());
        list->SetItemText(item, 2, KeyNameText(entry.fVirt, entry.key).c_str());
    }
}

// --- VU-meter and multicam pages ---

SetupVumeter::SetupVumeter(CWnd* host)
    : CSetupPage(IDD_SETUP_VUMETER, host, kVumeterFields, std::size(kVumeterFields))
{
}

// std::size takes the row count from the table, so a row added there reaches the base without a
// change here.
SetupMulticam::SetupMulticam(CWnd* host)
    : CSetupPage(IDD_SETUP_MULTICAM, host, kMulticamFields, std::size(kMulticamFields))
{
}
