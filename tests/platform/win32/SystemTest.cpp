/*
 * Checks key states, screen metrics, power and screen saver switches, message boxes and page
 * allocation. Keys, screen sizes and message box answers are fed in through setter calls, and the
 * Win32 calls must then reflect them. This state belongs to the whole program, so the keys, the
 * screen width and the message box hook are set back before their tests end.
 */
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(Input, KeyTableWithLeftAndRightVariants) {
    // The 0x8000 bit means the key is down now. VK_SHIFT combines both sides, so it clears only
    // when left and right are both up.
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    SetKeyStateForInput(VK_LSHIFT, true);
    SetKeyStateForInput(VK_RSHIFT, true);
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    SetKeyStateForInput(VK_LSHIFT, false);
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0) << "the right shift is still down";
    SetKeyStateForInput(VK_RSHIFT, false);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // Codes outside the key table answer 0 instead of reading beyond it.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(4096), 0);
}

TEST(Display, ScreenSizeAndSaverSwitches) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    SetSystemMetricForDisplay(SM_CXSCREEN, 2560);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 2560);
    // Puts the width back, as the first check of this test expects 1920 when run again.
    SetSystemMetricForDisplay(SM_CXSCREEN, 1920);
    BOOL active = FALSE;
    // The setter takes its new value in the second argument, while the getter writes through the
    // pointer.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE));
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_FALSE(active);
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, TRUE, nullptr, 0));
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETLOWPOWERACTIVE, 0, &active, 0));
    EXPECT_TRUE(active);
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
}

std::string g_lastText;
int RecordingBox(HWND, LPCSTR text, LPCSTR, UINT) {
    // Copies the text, so it can be compared after the call has returned.
    g_lastText = text;
    // An MB_OK box has no such button, so this answer proves that the hook replied.
    return IDNO;
}

TEST(MessageBoxes, DefaultAnswersAndHook) {
    struct Case { UINT type; int answer; };
    // Without a hook the default button answers at once, for example the second of Yes and No
    // gives IDNO.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},    // no third button: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << c.type;
    EXPECT_EQ(SetMessageBoxHook(RecordingBox), nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "Out of Memory Error!", "AllocBuffers Error", MB_OK), IDNO);
    EXPECT_EQ(g_lastText, "Out of Memory Error!");
    // Setting a hook returns the previous one, so this call both removes the hook and confirms
    // which was in place.
    EXPECT_EQ(SetMessageBoxHook(nullptr), &RecordingBox);
}

TEST(Memory, BlocksArePageAlignedZeroedAndRefuseZeroSize) {
    const SIZE_T size = 4 * 1024;
    auto* block = static_cast<uint8_t*>(VirtualAlloc(nullptr, size * 3, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u);
    EXPECT_EQ(block[0], 0);
    // The last byte of the three pages shows that the whole size is zeroed and usable, not just
    // the first page.
    EXPECT_EQ(block[size * 3 - 1], 0);
    block[size * 3 - 1] = 9;
    // MEM_RELEASE frees the whole block and requires a size of 0.
    EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(block, 0, MEM_RELEASE)) << "freed once only";
    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
}

}  // namespace
