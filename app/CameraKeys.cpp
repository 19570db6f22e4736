/*
 * Tests a key message by type, then key code, then bit 30; null, key-up and the 0 keys answer
 * false.
 */
#include "app/CameraKeys.h"

bool IsCameraKeyRepeat(const MSG* msg)
{
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return false;
    const WPARAM vk = msg->wParam;
    const bool cameraKey = (vk >= '1' && vk <= '9') || (vk >= VK_NUMPAD0 + 1 && vk <= VK_NUMPAD0 + 9);
    return cameraKey && (msg->lParam & (LPARAM{1} << 30)) != 0;
}
