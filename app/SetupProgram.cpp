// The program page of the settings dialog: preview, timecode overlay, scrub
// and buffering settings, and the paths of the two external tools.

#include "app/SetupPages.h"

#include "app/FileBrowse.h"
#include "model/AppConfig.h"
#include "model/FileUtils.h"
#include "model/SystemUtils.h"
#include "res/SetupIds.h"
#include "res/resource.h"

#include <cstring>
#include <string>

namespace {

// Row order matters: Browse uses a row's position as the index of its text in m_Texts, so the
// converter path, row 20 counting from 0, is m_Texts[20]. The last column picks the branch of
// OnSettingChanged that follows a change; rows with None take the default branch, which does
// nothing.
const SetupField kProgramFields[] = {
    {IDC_PROG_VIDEO_MODE, SetupKind::Choice, SETUP_SETTING(iPreviewMode), 0, 1, IDS_CHOICES_VIDEO_MODE, 0, SetupAction::RestartPreview},
    {IDC_PROG_ASPECT, SetupKind::Choice, SETUP_SETTING(iPreviewAR), 0, 6, IDS_CHOICES_ASPECT, 0, SetupAction::RestartPreview},
    {IDC_PROG_FRAME_BORDER, SetupKind::Check, SETUP_SETTING(iEnableFrameBorder), 0, 1, 0, 0, SetupAction::RestartPreview},
    {IDC_PROG_NO_VIDEO_PREVIEW, SetupKind::Check, SETUP_SETTING(iDisableVideoPreview), 0, 1, 0, 0, SetupAction::RestartPreview},
    {IDC_PROG_NO_AUDIO_PREVIEW, SetupKind::Check, SETUP_SETTING(iDisableAudioPreview), 0, 1, 0, 0, SetupAction::RestartPreview},
    {IDC_PROG_NO_SCREEN_SAVER, SetupKind::Check, SETUP_SETTING(iDisableScreenSaver), 0, 1, 0, 0, SetupAction::ScreenSaver},
    {IDC_PROG_TC_OVERLAY, SetupKind::Choice, SETUP_SETTING(iTCOverlay), 0, 2, IDS_CHOICES_TC_OVERLAY, 0, SetupAction::None},
    {IDC_PROG_SCRUB_MODE, SetupKind::Choice, SETUP_SETTING(iPauseScrubMode), 0, 1, IDS_CHOICES_SCRUB_MODE, 0, SetupAction::None},
    {IDC_PROG_AUDIO_SCRUB, SetupKind::Check, SETUP_SETTING(isScrubEnabled), 0, 1, 0, 0, SetupAction::None},
    // Positions of the overlay in percent of the picture.
    {IDC_PROG_OVERLAY_X, SetupKind::Number, SETUP_SETTING(iOverlayPosX), 0, 100, 0, IDC_PROG_OVERLAY_X_SPIN, SetupAction::None},
    {IDC_PROG_OVERLAY_Y, SetupKind::Number, SETUP_SETTING(iOverlayPosY), 0, 100, 0, IDC_PROG_OVERLAY_Y_SPIN, SetupAction::None},
    {IDC_PROG_SHOW_FRAMES, SetupKind::Check, SETUP_SETTING(iEnableFrameInOverlay), 0, 1, 0, 0, SetupAction::None},
    {IDC_PROG_SAFE_AREA, SetupKind::Check, SETUP_SETTING(iShowSafeArea), 0, 1, 0, 0, SetupAction::None},
    {IDC_PROG_SAFE_TITLE, SetupKind::Check, SETUP_SETTING(iShowSafeTitleArea), 0, 1, 0, 0, SetupAction::None},
    {IDC_PROG_VFX_FIRST_FRAME, SetupKind::Check, SETUP_SETTING(iGotoFirstEffectFrame), 0, 1, 0, 0, SetupAction::None},
    {IDC_PROG_STILL_EXPORT, SetupKind::Choice, SETUP_SETTING(iSingleImageExpMode), 0, 3, IDS_CHOICES_STILL_EXPORT, 0, SetupAction::None},
    {IDC_PROG_BUFFERING, SetupKind::Choice, SETUP_SETTING(iPrebufferMode), 0, 4, IDS_CHOICES_BUFFERING, 0, SetupAction::RestartWarning},
    {IDC_PROG_FULL_BUFFERING, SetupKind::Check, SETUP_SETTING(iWaitForFullBuffering), 0, 1, 0, 0, SetupAction::None},
    {IDC_PROG_NO_PREVIEW_IN_MOVIE, SetupKind::Check, SETUP_SETTING(iDisablePreviewInMovieOut), 0, 1, 0, 0, SetupAction::None},
    {IDC_PROG_STOP_ON_LOST, SetupKind::Check, SETUP_SETTING(iStopPlayerOnFrameLost), 0, 1, 0, 0, SetupAction::None},
    {IDC_PROG_CONVERTER_PATH, SetupKind::Text, SETUP_SETTING(sQorConverterPath), 0, 0, 0, 0, SetupAction::None},
    {IDC_PROG_ENCODER_PATH, SetupKind::Text, SETUP_SETTING(sQorEncoderPath), 0, 0, 0, 0, SetupAction::None},
    {IDC_PROG_RELEASE_DEVICE, SetupKind::Check, SETUP_SETTING(iReleaseDeviceBeforeCall), 0, 1, 0, 0, SetupAction::None},
    {IDC_PROG_SCRUB_SIZE, SetupKind::Choice, SETUP_SETTING(iScrubSize), 0, 2, IDS_CHOICES_SCRUB_SIZE, 0, SetupAction::None},
    {IDC_PROG_SCRUB_REPEAT, SetupKind::Check, SETUP_SETTING(isScrubRepeat), 0, 1, 0, 0, SetupAction::None},
    {IDC_PROG_WAIT_CAPTURE, SetupKind::Check, SETUP_SETTING(iWaitQorCaptureEnd), 0, 1, 0, 0, SetupAction::None},
};

// Several of these ids also have rows in kProgramFields. Hiding them takes the controls off the
// screen but leaves their rows, and so their settings, part of the page.
const int kHiddenProgramControls[] = {
    IDC_PROG_RECODE_LABEL, IDC_PROG_CAPTURE_LABEL, IDC_PROG_RELEASE_LABEL, IDC_PROG_CONVERTER_PATH,
    IDC_PROG_ENCODER_PATH, IDC_PROG_RELEASE_DEVICE, IDC_PROG_CONVERTER_BROWSE, IDC_PROG_ENCODER_BROWSE,
    IDC_PROG_LABEL_1391, IDC_PROG_STILL_EXPORT, IDC_PROG_BUFFERING, IDC_PROG_FULL_BUFFERING, IDC_PROG_LABEL_1393,
    IDC_PROG_NO_PREVIEW_IN_MOVIE, IDC_PROG_STOP_ON_LOST,
};

// The folder part of a stored or host path, without its last separator.
std::string FolderOf(const char* path)
{
    // A null path becomes an empty string, because std::string must not be built from a null
    // pointer.
    const std::string text = path ? path : "";
    // Either kind of slash counts and the last one wins: "D:\tools\conv.exe" is cut at position 8
    // and gives "D:\tools". A bare file name has no slash and gives an empty string.
    const size_t slash = text.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

}  // namespace

BOOL BrowseForProgramFile(CWnd* owner, const char* title, const char* folder, CString& path)
{
    return BrowseForFile(owner, TRUE, title, "exe", folder, "*.exe;", path);
}

// The hook is static, so one function serves every instance of the page and a replacement stays in
// force until it is assigned again. Browse treats an empty hook like a cancelled dialog.
SetupBrowseFunction SetupProgram::s_Browse = BrowseForProgramFile;

BEGIN_MESSAGE_MAP(SetupProgram, CSetupPage)
    ON_BN_CLICKED(IDC_PROG_CONVERTER_BROWSE, OnBrowseConverter)
    ON_BN_CLICKED(IDC_PROG_ENCODER_BROWSE, OnBrowseEncoder)
    ON_BN_CLICKED(IDC_PROG_OVERLAY_KEEPER, OnOverlayKeeper)
END_MESSAGE_MAP()

SetupProgram::SetupProgram(CWnd* host)
    : CSetupPage(IDD_SETUP_PROGRAM, host, kProgramFields, std::size(kProgramFields))
{
}

BOOL SetupProgram::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    // An id without a control in the dialog is passed over, so the list may name more than the
    // dialog holds.
    for (int id : kHiddenProgramControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    // TRUE leaves the choice of the first focused control to the dialog manager.
    return TRUE;
}

void SetupProgram::OnSettingChanged(const SetupField& field)
{
    switch (field.action) {
    case SetupAction::RestartPreview:
        // The restart is posted, not sent, so it runs from the message loop after this handler has
        // returned. Without a host window no request is made.
        if (m_pHost && m_pHost->m_hWnd)
            m_pHost->PostMessage(WM_COMMAND, ID_PLAYER_RESTART_PREVIEW, 0);
        break;
    case SetupAction::ScreenSaver:
        // The branch goes by the stored setting and not by the check box, so the new value must be
        // in g_AppConfig before this runs.
        if (g_AppConfig.m_MainConfig.iDisableScreenSaver)
            DisableScreenSaver();
        else
            EnableScreenSaver();
        break;
    case SetupAction::RestartWarning: {
        CString text;
        text.LoadString(IDS_NEED_RESTART);
        MessageBox(text, "Warning", MB_OK | MB_ICONSTOP);
        break;
    }
    default: break;
    }
}

void SetupProgram::Browse(int fieldControl, UINT title)
{
    // The data exchange comes first; when its validation fails, nothing is browsed, changed or
    // saved.
    if (!UpdateData(TRUE))
        return;
    const SetupField* field = FindField(fieldControl);
    if (!field)
        return;
    // The subtraction holds only because FindField answers a pointer into kProgramFields; the
    // encoder path, for example, gives 21.
    const size_t index = size_t(field - kProgramFields);
    char savedDir[MAX_PATH] = {};
    int32_t savedDrive = 0;
    // A file dialog can change the current directory of the whole process, on which relative paths
    // depend. It is noted here and put back below, whether or not a file was chosen.
    SaveCurrentDir(savedDir, &savedDrive);
    CString caption;
    caption.LoadString(title);
    // This is a working copy: it supplies the starting folder, and after a cancel it is dropped
    // while m_Texts keeps its text.
    CString path = m_Texts[index];
    const std::string folder = FolderOf(path);
    if (s_Browse && s_Browse(this, caption, folder.c_str(), path)) {
        // The member and the edit box change together, so a later exchange from the controls does
        // not bring back the old path.
        m_Texts[index] = path;
        SetDlgItemText(fieldControl, path);
    }
    RestoreCurrentDir(savedDir, savedDrive);
    // Reached after a cancel as well as after a choice.
    SaveSettings();
}

void SetupProgram::OnBrowseConverter() { Browse(IDC_PROG_CONVERTER_PATH, IDS_CONVERTER_TITLE); }
void SetupProgram::OnBrowseEncoder() { Browse(IDC_PROG_ENCODER_PATH, IDS_ENCODER_TITLE); }

// The keeper is switched by the application while this waits, so the flag
// read afterwards is the switch's own answer.
void SetupProgram::OnOverlayKeeper()
{
    BeginWaitCursor();
    UpdateData(TRUE);
    const bool enable = IsDlgButtonChecked(IDC_PROG_OVERLAY_KEEPER) == BST_CHECKED;
    // The command goes to the host if it has a window, otherwise to the main window. With neither,
    // the flag below simply keeps its earlier value.
    CWnd* route = m_pHost && m_pHost->m_hWnd ? m_pHost : AfxGetMainWnd();
    if (route)
        route->SendMessage(WM_COMMAND, enable ? ID_PLAYER_ENABLE_OVR_KEEPER : ID_PLAYER_DISABLE_OVR_KEEPER, 0);
    // Reduced to 0 or 1, the value serves both for the comparison and as the button state,
    // BST_UNCHECKED or BST_CHECKED.
    const int active = g_AppConfig.m_MainConfig.iOverlayKeeperActive ? 1 : 0;
    // A warning appears only when wish and result differ: box ticked and flag still 0 gives the
    // "not taken" text, box cleared and flag still 1 the "not freed" one.
    if (enable != (active == 1)) {
        CString text;
        text.LoadString(enable ? IDS_OVERLAY_NOT_TAKEN : IDS_OVERLAY_NOT_FREED);
        MessageBox(text, "Warning..", MB_OK | MB_ICONSTOP);
    }
    // The box ends up showing the real state, so a refused switch visibly jumps back.
    CheckDlgButton(IDC_PROG_OVERLAY_KEEPER, active);
    EndWaitCursor();
}
