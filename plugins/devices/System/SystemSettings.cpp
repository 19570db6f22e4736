/*
 * Loads and saves the output's two settings as registry values under one key, applying the same
 * limits both ways. Load starts from the struct's defaults and replaces a field only when its
 * stored value has the right type and passes its check, so one bad value leaves the other in
 * force. Save checks both fields before it touches the registry.
 */
#include "plugins/devices/System/SystemSettings.h"

#include <cstring>

#include "platform/win32/Win32.h"

const char kSystemSettingsKey[] = "Software\\Tessaro\\MixDevices\\System Output";

namespace {

const char kDeviceValue[] = "sAlsaDevice";
const char kBufferValue[] = "iBufferFrames";

// An ALSA device name is short text; anything else is not one.
bool IsUsableDeviceName(const std::string& name)
{
    // The limit keeps a saved name, with its terminator, inside the 256-byte buffer of Load.
    if (name.empty() || name.size() > 200) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

SystemSettings SystemSettings::Load()
{
    SystemSettings settings;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSystemSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return settings;
    char text[256] = {};
    // One byte is held back so the text can be terminated even when the stored data has no zero at
    // its end.
    DWORD type = 0, size = sizeof(text) - 1;
    if (RegQueryValueExA(key, kDeviceValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        text[std::min<DWORD>(size, sizeof(text) - 1)] = 0;
        std::string name(text);
        if (IsUsableDeviceName(name)) settings.alsaDevice = name;
    }
    DWORD frames = 0;
    // The query before left the string's length in size, so it is set again.
    size = sizeof(frames);
    if (RegQueryValueExA(key, kBufferValue, nullptr, &type, reinterpret_cast<BYTE*>(&frames), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && frames >= DWORD(kMinBufferFrames) && frames <= DWORD(kMaxBufferFrames))
        settings.bufferFrames = int(frames);
    RegCloseKey(key);
    return settings;
}

bool SystemSettings::Save() const
{
    if (!IsUsableDeviceName(alsaDevice) || bufferFrames < kMinBufferFrames || bufferFrames > kMaxBufferFrames)
        return false;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSystemSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD frames = DWORD(bufferFrames);
    bool saved = RegSetValueExA(key, kDeviceValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(alsaDevice.c_str()),
                                DWORD(alsaDevice.size() + 1)) == ERROR_SUCCESS;
    // The write stands before "&& saved", so it runs even when the device name failed.
    saved = RegSetValueExA(key, kBufferValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&frames), sizeof(frames)) ==
                ERROR_SUCCESS && saved;
    RegCloseKey(key);
    return saved;
}
