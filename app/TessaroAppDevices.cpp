// The settings dialog and the two device dialogs, and the kernel started
// again with the devices the person chose.

#include "app/ChangeDeviceDialog.h"
#include "app/ChangeLiveDeviceDialog.h"
#include "app/ChildFrames.h"
#include "app/MainFrm.h"
#include "app/SetupMainDialog.h"
#include "app/TessaroApp.h"
#include "kernel/AppPlayKernel.h"
#include "monitor/MonitorViews.h"
#include "monitor/VUMeterView.h"
#include "res/SetupIds.h"
#include "res/resource.h"
#include "timeline/TimelinesView.h"

#include <cstring>

namespace {

// The settings dialog's page number without a page: "Customized Folders Settings".
constexpr int kFoldersPage = 2;

// Copies only the CDeviceModeData part of a mode, byte for byte. Whatever CDeviceMode adds to it
// stays as it was in the target.
void CopyMode(CDeviceModeData& target, const CDeviceModeData& source)
{
    std::memcpy(static_cast<void*>(&target), static_cast<const void*>(&source), sizeof(CDeviceModeData));
}

// Compares the raw bytes of the CDeviceModeData parts, so one differing byte in one mode is enough
// to count as a change.
bool SameModes(const CDeviceMode* a, const CDeviceMode* b)
{
    for (int i = 0; i < kProjectDeviceModeCount; ++i)
        if (std::memcmp(static_cast<const CDeviceModeData*>(&a[i]), static_cast<const CDeviceModeData*>(&b[i]),
                        sizeof(CDeviceModeData)) != 0)
            return false;
    return true;
}

// Takes the field's bytes as a double, in the 100-ns units SetDefaultFrameRate expects: 400000 is
// 40 ms a frame, or 25 frames a second.
double FrameDurationOf(const CDeviceModeData& mode)
{
    double duration = 0;
    std::memcpy(&duration, &mode.frameDuration, sizeof duration);
    return duration;
}

// Calls OnUpdate on the views directly, without a sender or hint. A view or frame that does not
// exist yet is skipped.
void RefreshViews(CWnd* mainWnd)
{
    if (!mainWnd)
        return;
    if (g_pVUMeterView && g_pVUMeterView->m_hWnd)
        static_cast<CView*>(g_pVUMeterView)->OnUpdate(nullptr, 0, nullptr);
    if (g_pTimelineFrame)
        if (CTimelinesView* view = g_pTimelineFrame->GetTimelinesView(); view && view->m_hWnd)
            static_cast<CView*>(view)->OnUpdate(nullptr, 0, nullptr);
    if (auto* frame = dynamic_cast<CMainFrame*>(mainWnd))
        frame->OnUpdateFrameTitle(TRUE);
}

}  // namespace

void CTessaroApp::OnPreferences()
{
    if (g_pSetupMainDialog)
        g_pSetupMainDialog->ShowChild(nullptr);
}

void CTessaroApp::OnCustomizedFolders()
{
    if (!g_pSetupMainDialog)
        return;
    g_pSetupMainDialog->ShowChild(nullptr);
    g_pSetupMainDialog->SelectPage(kFoldersPage);
}

// Answers 0 without a kernel, the same as a successful start. Init takes non-const pointers, so
// callers pass a working copy rather than the project's own modes.
int CTessaroApp::InitKernelWithModes(CDeviceMode* modes)
{
    if (!m_pKernel)
        return 0;
    const int32_t layers = m_pProject->m_Timelines.GetCount() > 0 ? m_pProject->CountVideoTracks(0) : 0;
    m_pKernel->SetVideoLayerCount(layers);
    return m_pKernel->Init(&modes[0], &modes[1], &modes[2], &modes[3], &modes[4]);
}

// The project takes the new modes only once the kernel runs with them; when
// it cannot, the old ones are started again and the project keeps them.
int CTessaroApp::ApplyDeviceModes(const CDeviceMode* chosen)
{
    CDeviceMode before[kProjectDeviceModeCount];
    CDeviceMode after[kProjectDeviceModeCount];
    for (int i = 0; i < kProjectDeviceModeCount; ++i) {
        CopyMode(before[i], m_pProject->m_DeviceModes[i]);
        CopyMode(after[i], chosen[i]);
    }
    // Unchanged modes end here: playback is not interrupted and the project is not marked as
    // modified.
    if (SameModes(before, after))
        return 0;

    BeginWaitCursor();
    // The monitor windows' threads read the kernel while it goes down and comes up.
    MonitorThreadsHold monitorThreads;
    // The kernel's threads read the frame rate: it changes only while they are down.
    if (m_pKernel)
        m_pKernel->Shutdown();
    SetDefaultFrameRate(FrameDurationOf(after[0]));
    // Init gets this copy, so "after" still holds exactly what was chosen when it is stored in the
    // project below.
    CDeviceMode started[kProjectDeviceModeCount];
    for (int i = 0; i < kProjectDeviceModeCount; ++i)
        CopyMode(started[i], after[i]);
    // Without a kernel there is nothing to start, so the chosen modes go straight into the
    // project.
    if (m_pKernel && InitKernelWithModes(started) != 0) {
        // The failed start is shut down first, so the frame rate can go back before the old modes
        // start.
        m_pKernel->Shutdown();
        SetDefaultFrameRate(FrameDurationOf(before[0]));
        for (int i = 0; i < kProjectDeviceModeCount; ++i)
            CopyMode(started[i], before[i]);
        InitKernelWithModes(started);
        // Released before the message box, which waits for the user; the monitor threads would
        // otherwise rest until it is closed.
        monitorThreads.Release();
        EndWaitCursor();
        AfxMessageBox(IDS_DEVICE_INIT_FAILED, MB_OK | MB_ICONSTOP);
        return -1;
    }
    for (int i = 0; i < kProjectDeviceModeCount; ++i)
        CopyMode(m_pProject->m_DeviceModes[i], after[i]);
    // A nonzero count makes opening another project ask about unsaved changes first.
    ++m_pProject->m_Modified;
    monitorThreads.Release();
    RefreshViews(m_pMainWnd);
    EndWaitCursor();
    return 0;
}

// The dialog edits a copy of mode 0, so cancelling leaves the project untouched. The live modes
// are passed on unchanged.
void CTessaroApp::OnOutputDeviceSettings()
{
    ChangeDeviceDialog dialog(m_pMainWnd);
    CopyMode(dialog.DeviceMode(), m_pProject->m_DeviceModes[0]);
    if (dialog.DoModal() != IDOK)
        return;
    CDeviceMode chosen[kProjectDeviceModeCount];
    for (int i = 0; i < kProjectDeviceModeCount; ++i)
        CopyMode(chosen[i], m_pProject->m_DeviceModes[i]);
    CopyMode(chosen[0], dialog.DeviceMode());
    ApplyDeviceModes(chosen);
}

void CTessaroApp::OnLiveDeviceSettings()
{
    ChangeLiveDeviceDialog dialog(m_pMainWnd);
    // Mode 0 is the output, so the rows are shifted by one: row 0 edits mode 1, row 1 edits mode
    // 2.
    for (int row = 0; row < LIVE_DIALOG_ROWS; ++row) {
        CopyMode(dialog.m_Rows[row].m_Mode, m_pProject->m_DeviceModes[row + 1]);
        dialog.m_Enabled[row] = m_pProject->m_DeviceModes[row + 1].liveEnabled ? 1 : 0;
    }
    if (dialog.DoModal() != IDOK)
        return;
    CDeviceMode chosen[kProjectDeviceModeCount];
    CopyMode(chosen[0], m_pProject->m_DeviceModes[0]);
    for (int row = 0; row < LIVE_DIALOG_ROWS; ++row) {
        CopyMode(chosen[row + 1], dialog.m_Rows[row].m_Mode);
        // Set after the copy, so the dialog's m_Enabled decides and not a flag carried in the
        // row's mode.
        chosen[row + 1].liveEnabled = dialog.m_Enabled[row] ? 1 : 0;
    }
    ApplyDeviceModes(chosen);
}
