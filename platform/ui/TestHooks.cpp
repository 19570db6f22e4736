/*
 * Lets a test script the answers to dialogs, message boxes and popup menus, and read back what was
 * shown and which commands were noted. Tests queue answers through the Answer and Drive methods;
 * the UI side asks for them through the Take methods and AnswerPopupMenu with a menu handle, and a
 * used answer is removed. One mutex guards all queues and logs, while the two mode flags are
 * atomic. CommandSpy reads the shared command log from the position it had when the spy was made.
 */
#include "platform/ui/TestHooks.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"

#include <algorithm>

#include <atomic>
#include <deque>
#include <mutex>

namespace {
// The callback may fill in the dialog and sets the result. If it returns false the answer is not
// used and stays queued.
struct DialogAnswer {
    int templateId;                     // -1: chosen by caption
    std::string caption;
    std::function<bool(CDialog&, int*)> decide;
};
// Matches a message box whose text contains the part.
struct BoxAnswer {
    std::string part;
    int answer;
};
// When byText is set, the command is found by searching the menu that is shown; otherwise the
// given command is used without checking the menu.
struct PopupAnswer {
    UINT command;
    std::string text;
    bool byText;
};

// Not recursive, so callbacks supplied by a test must run with it released.
std::mutex g_lock;
std::atomic<bool> g_unattended{false};
std::atomic<bool> g_recording{false};
std::deque<DialogAnswer> g_dialogs;
std::vector<BoxAnswer> g_boxes;
std::deque<PopupAnswer> g_popups;
std::vector<UiShownMessageBox> g_shownBoxes;
std::vector<std::vector<std::string>> g_shownPopups;
std::vector<UiCommandRecord> g_commands;
// Take precedence over g_popups: while one is queued, AnswerPopupMenu leaves the menu to run for
// real.
std::deque<std::function<void(HWND)>> g_popupDrivers;

bool FindByText(HMENU menu, const std::string& text, int* id)
{
    // Searches depth first and stops at the first match. The id is written only on success.
    UiMenuHandle* m = UiLookupMenu(menu);
    if (!m)
        return false;
    for (const auto& item : m->items) {
        std::string plain;
        for (char c : item.text)
            if (c != '&')
                plain += c;
        // Compares without the mnemonic marker and shortcut: "&Save\tCtrl+S" becomes "Save". The
        // raw item text is accepted as well.
        const std::string label = plain.substr(0, plain.find('\t'));
        if (!item.popup && (label == text || item.text == text)) {
            *id = (int)item.id;
            return true;
        }
        if (item.popup && FindByText(item.popup, text, id))
            return true;
    }
    return false;
}

void Labels(HMENU menu, std::vector<std::string>& out)
{
    UiMenuHandle* m = UiLookupMenu(menu);
    if (!m)
        return;
    for (const auto& item : m->items) {
        if (item.flags & MF_SEPARATOR)
            continue;
        // Texts are stored raw, with any ampersand and shortcut. A submenu's title comes just
        // before its own items, all in one flat list.
        out.push_back(item.text);
        if (item.popup)
            Labels(item.popup, out);
    }
}
}  // namespace

void UiTestHooks::Reset()
{
    // Clears answers and logs but leaves the unattended and recording flags as they are. Do not
    // call it while a CommandSpy is in use, because the spy's start position refers to the old
    // log.
    std::lock_guard<std::mutex> guard(g_lock);
    g_dialogs.clear();
    g_boxes.clear();
    g_popups.clear();
    g_popupDrivers.clear();
    g_shownBoxes.clear();
    g_shownPopups.clear();
    g_commands.clear();
}

void UiTestHooks::SetUnattended(bool unattended) { g_unattended = unattended; }
bool UiTestHooks::Unattended() { return g_unattended; }

void UiTestHooks::AnswerDialog(int templateId, int result, std::function<void(CDialog&)> fill)
{
    // The callback accepts every time, so this answer is used up by the first dialog it is tried
    // on. The fill step runs before the result is set.
    AnswerDialogWhen(templateId, [result, fill](CDialog& d, int* r) {
        if (fill)
            fill(d);
        *r = result;
        return true;
    });
}

void UiTestHooks::AnswerDialogWhen(int templateId, std::function<bool(CDialog&, int*)> decide)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_dialogs.push_back({templateId, {}, std::move(decide)});
}

void UiTestHooks::AnswerDialogTitled(const std::string& captionPart, int result, std::function<void(CDialog&)> fill)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // The -1 selects matching by caption part in TakeDialogAnswer.
    g_dialogs.push_back({-1, captionPart, [result, fill](CDialog& d, int* r) {
                             if (fill)
                                 fill(d);
                             *r = result;
                             return true;
                         }});
}

void UiTestHooks::AnswerMessageBox(const std::string& part, int answer)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_boxes.push_back({part, answer});
}

void UiTestHooks::AnswerPopupMenu(UINT command)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_popups.push_back({command, {}, false});
}

void UiTestHooks::DrivePopupMenu(std::function<void(HWND)> drive)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_popupDrivers.push_back(std::move(drive));
}

std::function<void(HWND)> UiTestHooks::TakePopupDriver()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_popupDrivers.empty())
        return {};
    // The driver is moved out, so the caller can run it after the lock is released. An empty
    // function means none was queued.
    auto d = std::move(g_popupDrivers.front());
    g_popupDrivers.pop_front();
    return d;
}

void UiTestHooks::AnswerPopupMenuText(const std::string& itemText)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_popups.push_back({0, itemText, true});
}

std::vector<UiShownMessageBox> UiTestHooks::MessageBoxesShown()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_shownBoxes;
}

std::vector<std::vector<std::string>> UiTestHooks::PopupMenusShown()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_shownPopups;
}

bool UiTestHooks::TakeDialogAnswer(CDialog& dialog, int templateId, int* result)
{
    CString captionText;
    dialog.GetWindowText(captionText);
    // Read once, before the callback runs, so a callback that changes the title does not affect
    // the second search.
    const std::string caption = (const char*)captionText;
    auto matches = [&](const DialogAnswer& a) {
        return a.templateId == -1 ? caption.find(a.caption) != std::string::npos : a.templateId == templateId;
    };
    std::function<bool(CDialog&, int*)> decide;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = std::find_if(g_dialogs.begin(), g_dialogs.end(), matches);
        if (it == g_dialogs.end())
            return false;
        // Copied, not moved, because the entry must stay usable if the callback declines. Only the
        // first match is tried, even if later entries would match too.
        decide = it->decide;
    }
    // The decision runs without the lock: it may drive the dialog.
    if (!decide(dialog, result))
        return false;
    std::lock_guard<std::mutex> guard(g_lock);
    // Searches again because the queue may have changed while the lock was free, which would make
    // the earlier iterator invalid.
    auto it = std::find_if(g_dialogs.begin(), g_dialogs.end(), matches);
    if (it != g_dialogs.end())
        g_dialogs.erase(it);
    return true;
}

bool UiTestHooks::TakeMessageBoxAnswer(const char* text, const char*, UINT, int* answer)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const std::string t = text ? text : "";
    // Answers are tried in the order they were added, so a more specific part must be queued
    // before a general one. Caption and type play no role.
    for (auto it = g_boxes.begin(); it != g_boxes.end(); ++it) {
        if (t.find(it->part) != std::string::npos) {
            *answer = it->answer;
            g_boxes.erase(it);
            return true;
        }
    }
    return false;
}

void UiTestHooks::NoteMessageBox(const char* text, const char* caption, UINT type, int answer, bool answered)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // A null text or caption is stored as empty, since a std::string cannot be built from null.
    g_shownBoxes.push_back({text ? text : "", caption ? caption : "", type, answer, answered});
}

bool UiTestHooks::AnswerPopupMenu(HMENU menu, int* chosen)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<std::string> labels;
    Labels(menu, labels);
    // Logged before any decision, so the menu appears in PopupMenusShown even when it goes on to
    // run for real.
    g_shownPopups.push_back(labels);
    if (!g_popupDrivers.empty())
        return false;   // the real popup runs, driven by the test
    if (g_popups.empty()) {
        // In unattended mode a menu without an answer counts as dismissed, with 0 chosen.
        // Otherwise false tells the caller that nothing was decided.
        if (g_unattended) {
            *chosen = 0;
            return true;
        }
        return false;
    }
    PopupAnswer a = g_popups.front();
    // The answer is used up even if its text is not found in the menu; the choice is then 0.
    g_popups.pop_front();
    *chosen = 0;
    if (a.byText) {
        int id = 0;
        if (FindByText(menu, a.text, &id))
            *chosen = id;
    } else {
        *chosen = (int)a.command;
    }
    return true;
}

void UiTestHooks::NoteCommand(HWND hwnd, WPARAM wParam, LPARAM lParam, bool posted)
{
    // Checked before locking, so commands cost almost nothing while recording is off.
    if (!g_recording)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    // For a wParam of 0x00010064 the low word gives id 100 and the high word gives 1.
    g_commands.push_back({hwnd, LOWORD(wParam), HIWORD(wParam), lParam, posted});
}

std::vector<UiCommandRecord> UiTestHooks::Commands()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_commands;
}

bool UiTestHooks::Recording() { return g_recording; }
void UiTestHooks::SetRecording(bool on) { g_recording = on; }

CommandSpy::CommandSpy(HWND hwnd) : hwnd_(hwnd)
{
    UiTestHooks::SetRecording(true);
    // If 5 commands are already logged, the spy starts at index 5 and ignores those before it.
    start_ = UiTestHooks::Commands().size();
}

std::vector<UINT> CommandSpy::Sent() const
{
    std::vector<UINT> out;
    // Works on a copy of the log, so the loop needs no lock and each call sees the commands noted
    // so far.
    auto all = UiTestHooks::Commands();
    for (size_t i = start_; i < all.size(); ++i)
        if (all[i].hwnd == hwnd_ && !all[i].posted)
            out.push_back(all[i].id);
    return out;
}

std::vector<UINT> CommandSpy::Posted() const
{
    std::vector<UINT> out;
    auto all = UiTestHooks::Commands();
    for (size_t i = start_; i < all.size(); ++i)
        if (all[i].hwnd == hwnd_ && all[i].posted)
            out.push_back(all[i].id);
    return out;
}

std::vector<UINT> CommandSpy::All() const
{
    std::vector<UINT> out;
    // Keeps sent and posted commands in the order they were noted, which the two separate lists
    // cannot show.
    auto all = UiTestHooks::Commands();
    for (size_t i = start_; i < all.size(); ++i)
        if (all[i].hwnd == hwnd_)
            out.push_back(all[i].id);
    return out;
}
