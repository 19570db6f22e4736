/*
 * Builds the output's settings dialog in code and runs it. The first call registers a dialog
 * template with the window layer; the dialog then binds its two combo boxes, fills them from the
 * listed ALSA devices and the allowed buffer range with the stored settings selected, and on OK
 * writes the choice back through SystemSettings. Cancelling leaves the stored settings alone.
 */
#include "plugins/devices/System/SettingsDialog.h"

#include <cstring>
#include <mutex>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif
#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/Resources.h"
#include "plugins/devices/System/AlsaOutput.h"
#include "plugins/devices/System/SystemSettings.h"

namespace {

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;

// The template is registered with the host's window layer, which keeps it
// after this library is unloaded; so it and its texts live on the heap.
template <class T>
T* KeepForProcess(T* block)
{
#ifdef __SANITIZE_ADDRESS__
    // The block is kept on purpose, so the leak checker is told not to report it.
    __lsan_ignore_object(block);
#endif
    return block;
}

const char* Keep(const char* text)
{
    return KeepForProcess(strdup(text));
}

void RegisterTemplate()
{
    // One registration serves the later dialogs too; a second thread arriving meanwhile waits
    // until the table is complete.
    static std::once_flag once;
    std::call_once(once, [] {
        auto* items = KeepForProcess(new UiDialogItemRes[6]{
            {Keep("Static"), Keep("Sound device:"), IDC_STATIC, 7, 9, 90, 10, kChild, 0},
            {Keep("ComboBox"), Keep(""), IDC_SYSTEM_DEVICE, 100, 7, 140, 80, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0},
            {Keep("Static"), Keep("Sound buffer (frames):"), IDC_STATIC, 7, 27, 90, 10, kChild, 0},
            {Keep("ComboBox"), Keep(""), IDC_SYSTEM_BUFFER, 100, 25, 40, 80, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0},
            {Keep("Button"), Keep("OK"), IDOK, 136, 48, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
            {Keep("Button"), Keep("Cancel"), IDCANCEL, 190, 48, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
        });
        auto* dialog = KeepForProcess(new UiDialogRes{IDD_SYSTEM_OUTPUT_SETTINGS,
                                       0, 0, 247, 69,
                                       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                                       0, Keep("System Output"), nullptr, 0, 0, items, 6});
        UiRegisterResourceTable(KeepForProcess(new UiResourceTable{UiLanguage_English, dialog, 1, nullptr, 0, nullptr, 0,
                                                                   nullptr, 0, nullptr, 0, nullptr, 0}));
    });
}

class CSystemSettingsDialog : public CDialog {
public:
    explicit CSystemSettingsDialog(CWnd* parent) : CDialog(IDD_SYSTEM_OUTPUT_SETTINGS, parent) {}

    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_SYSTEM_DEVICE, m_device);
        DDX_Control(pDX, IDC_SYSTEM_BUFFER, m_buffer);
    }

    BOOL OnInitDialog() override
    {
        // The base call runs DoDataExchange, which attaches the combo boxes used below.
        CDialog::OnInitDialog();
        const SystemSettings settings = SystemSettings::Load();
        for (const std::string& name : ListAlsaPlaybackDevices()) m_device.AddString(name.c_str());
        // A stored name that is not in the list still shows, as typed text.
        if (m_device.SelectString(-1, settings.alsaDevice.c_str()) < 0) m_device.SetWindowText(settings.alsaDevice.c_str());
        for (int frames = SystemSettings::kMinBufferFrames; frames <= SystemSettings::kMaxBufferFrames; ++frames)
            m_buffer.AddString(std::to_string(frames).c_str());
        // Entries start at the minimum, so the index is the value less that minimum; OnOK adds it
        // back.
        m_buffer.SetCurSel(settings.bufferFrames - SystemSettings::kMinBufferFrames);
        return TRUE;
    }

    void OnOK() override
    {
        // Starts from the stored settings, so a blank name or a missing selection keeps the old
        // value.
        SystemSettings settings = SystemSettings::Load();
        CString text;
        m_device.GetWindowText(text);
        std::string name = static_cast<const char*>(text);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!name.empty() && name.front() == ' ') name.erase(name.begin());
        if (!name.empty()) settings.alsaDevice = name;
        const int chosen = m_buffer.GetCurSel();
        if (chosen >= 0) settings.bufferFrames = SystemSettings::kMinBufferFrames + chosen;
        // A refused save leaves the dialog open for another try, since the base OnOK that ends it
        // is not reached.
        if (!settings.Save()) {
            MessageBox("The sound device name is not usable.", "System Output", MB_OK | MB_ICONWARNING);
            return;
        }
        CDialog::OnOK();
    }

private:
    CComboBox m_device;
    CComboBox m_buffer;
};

}  // namespace

int ShowSystemSettingsDialog(HWND parent)
{
    // The template has to be registered before the dialog looks it up by its ID.
    RegisterTemplate();
    CSystemSettingsDialog dialog(parent ? CWnd::FromHandle(parent) : nullptr);
    return dialog.DoModal() == IDOK ? 0 : 1;
}
