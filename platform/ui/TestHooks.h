#pragma once
// Answers for what would wait for a person: modal dialogs, message boxes and
// popup menus, by id or by text; and a record of the commands each window
// was sent or posted. Tests install answers; the layer asks here first.

#include "platform/ui/UiTypes.h"

#include <functional>
#include <string>
#include <vector>

class CDialog;

struct UiShownMessageBox {
    std::string text;
    std::string caption;
    UINT type;
    int answer;
    bool answered;   // false: nobody had an answer and the default button was taken
};

struct UiCommandRecord {
    HWND hwnd;
    UINT id;
    UINT code;
    LPARAM lParam;
    bool posted;
};

class UiTestHooks {
public:
    // Ends hooks and records; unattended mode (the default of UiTestApp) makes
    // unanswered message boxes take their default button and popups close.
    static void Reset();
    static void SetUnattended(bool unattended);
    static bool Unattended();

    // The next modal run of the dialog with this template id ends with result
    // once its loop is idle; fill (optional) runs first, on the dialog.
    static void AnswerDialog(int templateId, int result, std::function<void(CDialog&)> fill = {});
    // As AnswerDialog, asked at every idle pass until it answers (returns true).
    static void AnswerDialogWhen(int templateId, std::function<bool(CDialog&, int* result)> decide);
    // As AnswerDialog, for the next dialog whose caption contains the text.
    static void AnswerDialogTitled(const std::string& captionPart, int result, std::function<void(CDialog&)> fill = {});
    // The first message box whose text contains the part gets the answer.
    static void AnswerMessageBox(const std::string& textPart, int answer);
    // The next popup menu answers this command (0 dismisses it), or the item with this text.
    static void AnswerPopupMenu(UINT command);
    static void AnswerPopupMenuText(const std::string& itemText);
    // The next popup menu runs its own window, also unattended; drive is called
    // once it is up (with its window) to give it input as a person would.
    static void DrivePopupMenu(std::function<void(HWND popup)> drive);
    static std::function<void(HWND)> TakePopupDriver();
    static std::vector<UiShownMessageBox> MessageBoxesShown();
    static std::vector<std::vector<std::string>> PopupMenusShown();

    // Asked by the layer.
    static bool TakeDialogAnswer(CDialog& dialog, int templateId, int* result);
    static bool TakeMessageBoxAnswer(const char* text, const char* caption, UINT type, int* answer);
    static void NoteMessageBox(const char* text, const char* caption, UINT type, int answer, bool answered);
    static bool AnswerPopupMenu(HMENU menu, int* chosen);
    static void NoteCommand(HWND hwnd, WPARAM wParam, LPARAM lParam, bool posted);
    static std::vector<UiCommandRecord> Commands();
    static bool Recording();
    static void SetRecording(bool on);
};

// The commands sent and posted to one window since the spy was made.
class CommandSpy {
public:
    explicit CommandSpy(HWND hwnd);
    template <class W>
    explicit CommandSpy(W& wnd) : CommandSpy(wnd.m_hWnd) {}
    std::vector<UINT> Sent() const;
    std::vector<UINT> Posted() const;
    std::vector<UINT> All() const;
private:
    HWND hwnd_;
    size_t start_;
};
