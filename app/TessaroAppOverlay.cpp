// Switching the overlay keeper: created on first use and kept for the life
// of the application; the preview outputs are closed while it switches.

#include "app/OverlayKeeper.h"
#include "app/TessaroApp.h"
#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "model/AppConfig.h"

// The preview is restarted a second time whether or not the switch worked, so a failed switch
// still brings it back. The result goes to the caller only after that, and -1 means that nothing
// was touched.
int SwitchOverlayKeeper(IOverlayKeeper* keeper, PlayKernel* kernel, bool enable)
{
    if (!keeper || !kernel)
        return -1;
    kernel->RestartPreview(REOPEN_CLOSE_ONLY);
    const HRESULT result = enable ? keeper->Enable() : keeper->Disable();
    // Only a result of exactly 0 changes the stored flag; after any other result it keeps its
    // former value.
    if (result == 0)
        g_AppConfig.m_MainConfig.iOverlayKeeperActive = enable ? 1 : 0;
    kernel->RestartPreview(REOPEN_WITHOUT_CLOSE);
    return result;
}

void CTessaroApp::SwitchOverlayKeeper(bool enable)
{
    // A failed creation leaves the pointer null, so the next command tries again; after a success
    // the same object serves both enabling and disabling.
    if (!m_pOverlayKeeper) {
        void* object = nullptr;
        const HRESULT created =
            CoCreateInstance(CLSID_OverlayKeeper, nullptr, CLSCTX_INPROC_SERVER, IID_IOverlayKeeper, &object);
        if (FAILED(created) || !object) {
            UiMessageBox(nullptr, "Cannot create overlay keeper interface.  \r\n ZUZiviruvOzozur.dll not Registered.",
                         "Error", MB_OK | MB_ICONSTOP);
            return;
        }
        m_pOverlayKeeper = static_cast<IOverlayKeeper*>(object);
    }
    ::SwitchOverlayKeeper(m_pOverlayKeeper, m_pKernel, enable);
}

void CTessaroApp::OnEnableOverlayKeeper() { SwitchOverlayKeeper(true); }

void CTessaroApp::OnDisableOverlayKeeper() { SwitchOverlayKeeper(false); }
