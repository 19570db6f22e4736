/*
 * Lets the user pick one of two fader modes and keeps the choice in the project header and in the
 * user's registry settings. The combo box starts from the registry value. OnSelChangeMode writes
 * the choice to the header, posts the matching command to the parent and then updates the
 * registry. The meter view reads the mode back through ProjectVUMeterMode.
 */
#include "monitor/VUMeterTool.h"

#include "app/ColorScheme.h"
#include "app/SkinPaint.h"
#include "model/Project.h"
#include "model/RegistryHelper.h"
#include "res/CommandIds.h"
#include "res/MonitorIds.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CVUMeterTool, CChildDialog)
    ON_CBN_SELCHANGE(IDC_MODE_COMBO, OnSelChangeMode)
    ON_BN_CLICKED(IDC_VUTOOL_B1, OnNothing)
    ON_BN_CLICKED(IDC_VUTOOL_B2, OnNothing)
    ON_BN_CLICKED(IDC_VUTOOL_B3, OnNothing)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

const char kModeKey[] = "Tessaro";
const char kModeValue[] = "iVumeterMode";

CRegistryHelper& ModeRegistry()
{
    static CRegistryHelper helper;
    helper.SetBaseKey(HKEY_CURRENT_USER, "Software");
    return helper;
}

}  // namespace

int ProjectVUMeterMode()
{
    if (!g_pProject)
        return 0;
    uint32_t mode = 0;
    memcpy(&mode, &g_pProject->m_Header.vuMeterMode, sizeof mode);
    // Only 1 selects clip mode here, and other header values count as 0. ReadStoredMode leans the
    // other way: only 0 gives 0.
    return mode == 1 ? 1 : 0;
}

CVUMeterTool::CVUMeterTool(CWnd* parent) : CChildDialog(IDD_VUMETER_TOOL, parent) {}

CVUMeterTool::~CVUMeterTool()
{
    if (m_ModeCombo.m_hWnd)
        m_ModeCombo.UnsubclassWindow();
    DestroyChild();
}

int CVUMeterTool::ReadStoredMode()
{
    const int32_t stored = ModeRegistry().GetDword(kModeKey, kModeValue, 1);
    return stored == 0 ? 0 : 1;
}

BOOL CVUMeterTool::OnInitDialog()
{
    CChildDialog::OnInitDialog();
    for (UINT id : {IDC_VUTOOL_B1, IDC_VUTOOL_B2, IDC_VUTOOL_B3, IDC_TOOL_SEPARATOR1})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    m_ModeCombo.SubclassDlgItem(IDC_MODE_COMBO, this);
    m_ModeCombo.AddString("  Volume - Track Gain");
    m_ModeCombo.AddString("  Volume - Clip Gain");
    // The order of the items is the mode number. SetCurSel sends no CBN_SELCHANGE, so the project
    // header stays unchanged here.
    m_ModeCombo.SetCurSel(ReadStoredMode());
    return TRUE;
}

void CVUMeterTool::OnSelChangeMode()
{
    // No selection, reported as -1, counts as 0.
    const int selection = m_ModeCombo.GetCurSel() == 1 ? 1 : 0;
    if (g_pProject) {
        // The header is written before the command is posted, because the view's handler reads the
        // mode from there.
        const uint32_t mode = uint32_t(selection);
        memcpy(&g_pProject->m_Header.vuMeterMode, &mode, sizeof mode);
    }
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, selection == 1 ? ID_VUMETER_CHANGE_MODE_CLIP : ID_VUMETER_CHANGE_MODE_LEVEL, 0);
    ModeRegistry().SetDword(kModeKey, kModeValue, selection);
}

void CVUMeterTool::OnNothing() {}

void CVUMeterTool::OnPaint()
{
    CPaintDC dc(this);
    RECT r;
    GetClientRect(&r);
    DrawPanelTopEdge(&dc, r);
}
