/*
 * Keeps a multi-line edit's caret, selection, scroll line and undo state beside the window's own
 * text, which is fetched afresh for each operation. Lines are never stored: painting, caret moves
 * and clicks each run Layout again with the control's font and width, so they agree on where lines
 * break. Edits by key, clipboard or message go through ReplaceSelection, which applies the limit
 * and stores the result by calling DefWindowProcA directly. The window procedure's own WM_SETTEXT
 * case is for text set from outside and resets the state. A dispatcher placed over the "Edit"
 * class picks this procedure or the earlier one by window style.
 */
#include "platform/ui/MultiLineEdit.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WinUser.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <string>
#include <vector>

namespace {

WNDPROC g_singleLine = nullptr;   // the class's own procedure, for single-line edits

constexpr int kMargin = 3;

// caret is the moving end of the selection and anchor the fixed one, so either may be the larger;
// code that needs a range takes their min and max. Equal values mean no selection.
struct MultiEditData : UiControlData {
    size_t caret = 0, anchor = 0;   // byte offsets into the text; the selection runs between them
    size_t limit = 30000;
    int top = 0;                    // first shown line
    // One level of undo, as the single-line edit has.
    bool canUndo = false, typing = false;
    std::string undoText;
    size_t undoCaret = 0;
};

struct Line {
    size_t start, end;   // [start, end) of the text shown on the line
};

// The buffer has one extra byte for the terminator GetWindowTextA writes, which the resize then
// cuts off.
std::string TextOf(HWND h)
{
    const int n = GetWindowTextLengthA(h);
    std::string s((size_t)n + 1, '\0');
    GetWindowTextA(h, s.data(), n + 1);
    s.resize((size_t)n);
    return s;
}

int LineHeight(CDC* dc)
{
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    return std::max<int>(1, tm.tmHeight);
}

// Lines broken at the breaks in the text and, within them, at spaces where the width runs out.
std::vector<Line> Layout(CDC* dc, const std::string& text, int width)
{
    // The result is never empty, which LineOf relies on: empty text gives one line [0, 0), and a
    // break at the very end gives an empty last line. In "ab\r\ncd" the lines are [0, 2) and [4,
    // 6), with the break belonging to neither.
    std::vector<Line> lines;
    size_t start = 0;
    while (true) {
        size_t brk = text.find('\n', start);
        size_t end = brk == std::string::npos ? text.size() : brk;
        const size_t shown = end > start && text[end - 1] == '\r' ? end - 1 : end;
        size_t from = start;
        while (true) {
            size_t cut = shown;
            if (width > 0 && dc->GetTextExtent(text.c_str() + from, (int)(shown - from)).cx > width) {
                // The longest run of whole words that fits; a single long word is cut where it must be.
                size_t fit = from;
                // Measures ever longer prefixes and stops at the first that is too wide, leaving
                // fit at the end of the longest that fits.
                for (size_t i = from + 1; i <= shown; ++i) {
                    if (dc->GetTextExtent(text.c_str() + from, (int)(i - from)).cx > width)
                        break;
                    fit = i;
                }
                const size_t space = text.rfind(' ', fit);
                // The space stays on the upper line. In "one two three" with room for 9 bytes, fit
                // is 9 and the space is at 7, so the line is [0, 8) and the next starts at 8.
                // Without a usable space the cut is at fit, but at least one byte on, or a width
                // narrower than one character would loop forever.
                cut = space != std::string::npos && space >= from && space < fit ? space + 1 : std::max(fit, from + 1);
            }
            lines.push_back({from, std::min(cut, shown)});
            if (cut >= shown)
                break;
            from = cut;
        }
        if (brk == std::string::npos)
            break;
        start = brk + 1;
    }
    return lines;
}

size_t LineOf(const std::vector<Line>& lines, size_t offset)
{
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (offset < lines[i + 1].start)
            return i;
    return lines.size() - 1;
}

size_t OffsetAt(CDC* dc, const std::string& text, const Line& line, int x)
{
    for (size_t i = line.start; i < line.end; ++i) {
        const int a = dc->GetTextExtent(text.c_str() + line.start, (int)(i - line.start)).cx;
        const int b = dc->GetTextExtent(text.c_str() + line.start, (int)(i + 1 - line.start)).cx;
        // The nearer edge of a character wins. With 8-pixel characters, x = 3 gives the first
        // offset and x = 4 the second; x left of the text gives the line's start, and x past it
        // the line's end.
        if (x < (a + b) / 2)
            return i;
    }
    return line.end;
}

// Runs fn with a DC that has the control's font, for measuring.
template <class F>
auto Measure(HWND h, F fn)
{
    HDC hdc = GetDC(h);
    CDC* dc = CDC::FromHandle(hdc);
    HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
    auto r = fn(dc);
    if (old)
        dc->SelectObject(old);
    ReleaseDC(h, hdc);
    return r;
}

int TextWidth(HWND h)
{
    RECT r;
    GetClientRect(h, &r);
    // At least 1, because Layout takes a width of 0 as no wrapping.
    return std::max(1, (int)r.right - 2 * kMargin);
}

void Changed(HWND h)
{
    InvalidateRect(h, nullptr, TRUE);
    uictl::Command(h, EN_CHANGE);
}

// Each edit is a replacement of the selection: an empty one inserts, and an empty string deletes.
// Callers that delete one character first stretch the selection over it.
void ReplaceSelection(HWND h, MultiEditData* d, const std::string& with, bool notify, bool typed = false)
{
    std::string text = TextOf(h);
    // The first typed character saves the text as it was and the following ones leave that
    // snapshot alone, so one undo removes the whole run.
    if (notify && !(typed && d->typing)) {
        d->canUndo = true;
        d->undoText = text;
        d->undoCaret = d->caret;
    }
    d->typing = typed;
    const size_t a = std::min(d->caret, d->anchor), b = std::max(d->caret, d->anchor);
    std::string insert = with;
    // The selected bytes are going away, so they count as free: limit 10, text 9 and selection 2
    // leave room for 3. The comparison comes first because the unsigned subtraction would wrap
    // when the text is already over the limit.
    const size_t room = d->limit > text.size() - (b - a) ? d->limit - (text.size() - (b - a)) : 0;
    if (insert.size() > room) {
        size_t cut = room;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the
        // character's first byte. A two-byte character with room for 1 is left out entirely.
        while (cut > 0 && ((unsigned char)insert[cut] & 0xC0) == 0x80)
            --cut;   // never half a character
        insert.resize(cut);
        if (!insert.empty() && insert.back() == '\r' && with[insert.size()] == '\n')
            insert.pop_back();   // never half a line break
        uictl::Command(h, EN_MAXTEXT);
    }
    text.replace(a, b - a, insert);
    d->caret = d->anchor = a + insert.size();
    // Sent straight to the default procedure: a WM_SETTEXT through this control's own procedure
    // would clear the undo state and put caret and scroll line back to 0.
    DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)text.c_str());
    if (notify)
        Changed(h);
    else
        InvalidateRect(h, nullptr, TRUE);
}

void KeepCaretShown(HWND h, MultiEditData* d)
{
    const std::string text = TextOf(h);
    Measure(h, [&](CDC* dc) {
        const auto lines = Layout(dc, text, TextWidth(h));
        RECT r;
        GetClientRect(h, &r);
        const int rows = std::max(1, (int)(r.bottom - 2 * kMargin) / LineHeight(dc));
        const int line = (int)LineOf(lines, d->caret);
        if (line < d->top)
            d->top = line;
        else if (line >= d->top + rows)
            d->top = line - rows + 1;
        return 0;
    });
}

void Paint(HWND h, MultiEditData* d)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    CDC* dc = CDC::FromHandle(hdc);
    const bool readOnly = (GetWindowLongStyle(h) & ES_READONLY) != 0;
    uictl::FillBackground(h, hdc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                          GetSysColor(readOnly ? COLOR_BTNFACE : COLOR_WINDOW));
    RECT r;
    GetClientRect(h, &r);
    HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
    const std::string text = TextOf(h);
    const auto lines = Layout(dc, text, TextWidth(h));
    const int lh = LineHeight(dc);
    const size_t a = std::min(d->caret, d->anchor), b = std::max(d->caret, d->anchor);
    const bool focused = GetFocus() == h;
    // Read after FillBackground, so that a text colour set on the DC during that call is the one
    // used.
    const COLORREF ink = dc->GetTextColor();
    dc->SetBkMode(TRANSPARENT);
    for (int i = d->top; i < (int)lines.size(); ++i) {
        const int y = kMargin + (i - d->top) * lh;
        if (y >= r.bottom)
            break;
        const Line& line = lines[(size_t)i];
        dc->SetTextColor(IsWindowEnabled(h) ? ink : GetSysColor(COLOR_GRAYTEXT));
        dc->TextOut(kMargin, y, text.c_str() + line.start, (int)(line.end - line.start));
        // The selected part is painted over the finished line. Both ranges are half open, so a
        // selection that ends at this line's start doesn't touch it.
        if (focused && b > a && b > line.start && a < line.end) {
            const size_t s0 = std::max(a, line.start), s1 = std::min(b, line.end);
            const int x0 = kMargin + dc->GetTextExtent(text.c_str() + line.start, (int)(s0 - line.start)).cx;
            const int x1 = kMargin + dc->GetTextExtent(text.c_str() + line.start, (int)(s1 - line.start)).cx;
            RECT sel{x0, y, x1, y + lh};
            dc->FillSolidRect(&sel, GetSysColor(COLOR_HIGHLIGHT));
            dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
            dc->TextOut(x0, y, text.c_str() + s0, (int)(s1 - s0));
        }
    }
    if (focused && a == b) {
        const size_t line = LineOf(lines, d->caret);
        const int y = kMargin + ((int)line - d->top) * lh;
        // The caret can stand inside a line break, past the shown end, so it is drawn at the end
        // of the line.
        const int x = kMargin + dc->GetTextExtent(text.c_str() + lines[line].start, (int)(std::min(d->caret, lines[line].end) - lines[line].start)).cx;
        dc->FillSolidRect(x, y, 1, lh, GetSysColor(COLOR_WINDOWTEXT));
    }
    if (old)
        dc->SelectObject(old);
    if (GetWindowLongStyle(h) & WS_BORDER) {
        RECT frame = r;
        dc->DrawEdge(&frame, EDGE_SUNKEN, BF_RECT);
    }
    EndPaint(h, &ps);
}

// With extend the anchor stays and the selection grows or shrinks; without it the selection
// collapses to the new caret. WM_CHAR and WM_KEYDOWN also use this to select the one character
// that Backspace or Delete removes.
void MoveCaret(HWND h, MultiEditData* d, UINT vk, bool extend)
{
    const std::string text = TextOf(h);
    size_t next = d->caret;
    switch (vk) {
    case VK_LEFT:
        if (next > 0)
            next = next >= 2 && text[next - 1] == '\n' && text[next - 2] == '\r' ? next - 2
                                                                               : (size_t)UiPrevCharPos(text, (int)next);
        break;
    case VK_RIGHT:
        if (next < text.size())
            next = text.compare(next, 2, "\r\n") == 0 ? next + 2 : (size_t)UiNextCharPos(text, (int)next);
        break;
    default:
        next = Measure(h, [&](CDC* dc) {
            const auto lines = Layout(dc, text, TextWidth(h));
            const size_t line = LineOf(lines, d->caret);
            // Up and Down look for the offset nearest to this x on the neighbouring line; on the
            // first or last line the caret stays where it is.
            const int x = dc->GetTextExtent(text.c_str() + lines[line].start, (int)(std::min(d->caret, lines[line].end) - lines[line].start)).cx;
            switch (vk) {
            case VK_HOME: return lines[line].start;
            case VK_END: return lines[line].end;
            case VK_UP: return line == 0 ? d->caret : OffsetAt(dc, text, lines[line - 1], x);
            case VK_DOWN: return line + 1 >= lines.size() ? d->caret : OffsetAt(dc, text, lines[line + 1], x);
            }
            return d->caret;
        });
    }
    d->caret = next;
    if (!extend)
        d->anchor = next;
    KeepCaretShown(h, d);
    InvalidateRect(h, nullptr, TRUE);
}

}  // namespace

LRESULT UiMultiLineEditProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    MultiEditData* d = uictl::DataOf<MultiEditData>(h);
    if (!d)
        return 0;
    const bool readOnly = (GetWindowLongStyle(h) & ES_READONLY) != 0;
    switch (m) {
    case WM_PAINT:
        Paint(h, d);
        return 0;
    case WM_ERASEBKGND:
        // Reported as done because Paint fills the whole background itself.
        return 1;
    case WM_GETDLGCODE: {
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
                    ((GetWindowLongStyle(h) & ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0);
        // The editing keys that type no character are the edit's too.
        if (const MSG* msg = reinterpret_cast<const MSG*>(l); msg && msg->message == WM_KEYDOWN &&
            (msg->wParam == VK_DELETE || msg->wParam == VK_HOME || msg->wParam == VK_END || msg->wParam == VK_INSERT))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProcA(h, m, w, l);
        d->canUndo = d->typing = false;   // a text set from outside cannot be undone
        // The old offsets may lie past the end of the new text.
        d->caret = d->anchor = 0;
        d->top = 0;
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case EM_SETSEL: {
        const size_t n = TextOf(h).size();
        const int a = (int)w, b = (int)l;
        // A negative end means the end of the text and larger values are cut to it: (0, -1) on 12
        // bytes gives anchor 0 and caret 12. A start of -1 selects nothing and leaves just the
        // caret.
        d->anchor = a < 0 ? n : std::min<size_t>((size_t)a, n);
        d->caret = b < 0 ? n : std::min<size_t>((size_t)b, n);
        if (a == -1)
            d->anchor = d->caret;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_GETSEL: {
        const DWORD a = (DWORD)std::min(d->caret, d->anchor), b = (DWORD)std::max(d->caret, d->anchor);
        if (w) *reinterpret_cast<DWORD*>(w) = a;
        if (l) *reinterpret_cast<DWORD*>(l) = b;
        // The return value has 16 bits for each end; offsets above 65535 come out whole only
        // through the pointers.
        return MAKELONG(a, b);
    }
    case EM_REPLACESEL:
        ReplaceSelection(h, d, l ? reinterpret_cast<const char*>(l) : "", false);
        return 0;
    case EM_LIMITTEXT:
        d->limit = w ? (size_t)w : 0x7FFFFFFE;
        return 0;
    case 0x00D5:   // EM_GETLIMITTEXT
        return (LRESULT)d->limit;
    case EM_SETREADONLY:
        SetWindowLongStyle(h, w ? (GetWindowLongStyle(h) | ES_READONLY) : (GetWindowLongStyle(h) & ~ES_READONLY));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_CHAR: {
        if (readOnly)
            return 0;
        if (w == VK_BACK) {
            if (d->caret == d->anchor && d->caret > 0)
                MoveCaret(h, d, VK_LEFT, true);
            ReplaceSelection(h, d, "", true);
        } else if (w == '\r') {
            // Not marked as typed, so a line break gets its own undo snapshot and the next
            // character starts a new run.
            ReplaceSelection(h, d, "\r\n", true);
        } else if ((w >= ' ' && w != 127) || w == '\t') {
            ReplaceSelection(h, d, UiUtf8Of((uint32_t)w), true, true);   // a code point, kept as UTF-8
        } else if (w == 3 || w == 24 || w == 22 || w == 26) {
            SendMessageA(h, w == 3 ? WM_COPY : w == 24 ? WM_CUT : w == 22 ? WM_PASTE : EM_UNDO, 0, 0);
        } else if (w == 1) {
            d->anchor = 0;
            d->caret = TextOf(h).size();
            InvalidateRect(h, nullptr, TRUE);
        }
        KeepCaretShown(h, d);
        return 0;
    }
    case WM_COPY:
    case WM_CUT: {
        const std::string text = TextOf(h);
        const size_t a = std::min(d->caret, d->anchor), b = std::max(d->caret, d->anchor);
        // An empty selection leaves the clipboard's content as it is.
        if (a == b)
            return 0;
        if (QGuiApplication::instance())
            QGuiApplication::clipboard()->setText(UiToQString(text.substr(a, b - a)));
        if (m == WM_CUT && !readOnly)
            ReplaceSelection(h, d, "", true);
        return 0;
    }
    case WM_PASTE: {
        if (readOnly || !QGuiApplication::instance())
            return 0;
        // Line breaks come as the control keeps them.
        const QString pasted = QGuiApplication::clipboard()->text();
        // Pairs are reduced to "\n" first, otherwise the second step would turn "\r\n" into
        // "\r\r\n". "a\r\nb\nc" becomes "a\r\nb\r\nc".
        std::string text = UiFromQString(QString(pasted).replace("\r\n", "\n").replace('\n', "\r\n"));
        if (!text.empty())
            ReplaceSelection(h, d, text, true);
        KeepCaretShown(h, d);
        return 0;
    }
    case WM_UNDO:
    case EM_UNDO: {
        if (!d->canUndo || readOnly)
            return FALSE;
        const std::string current = TextOf(h);
        const size_t caret = d->caret;
        DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)d->undoText.c_str());
        d->caret = d->anchor = std::min(d->undoCaret, d->undoText.size());
        // The replaced text becomes the new snapshot and canUndo stays set, so a second undo
        // brings the edit back.
        d->undoText = current;
        d->undoCaret = caret;
        d->typing = false;
        Changed(h);
        return TRUE;
    }
    case EM_CANUNDO:
        return d->canUndo;
    case EM_EMPTYUNDOBUFFER:
        d->canUndo = false;
        d->undoText.clear();
        return 0;
    case WM_KEYDOWN: {
        const bool shift = IsInputKeyDown(VK_SHIFT);
        // Shift and Control are left out because they are pressed in the middle of typing, for a
        // capital letter for instance.
        if (w != VK_SHIFT && w != VK_CONTROL && UiCharOfKey((UINT)w) == 0)
            d->typing = false;   // a move ends a run of typing
        switch (w) {
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
            MoveCaret(h, d, (UINT)w, shift);
            return 0;
        case VK_DELETE:
            if (readOnly)
                return 0;
            if (d->caret == d->anchor)
                MoveCaret(h, d, VK_RIGHT, true);
            ReplaceSelection(h, d, "", true);
            return 0;
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(h);
        const std::string text = TextOf(h);
        const int x = GET_X_LPARAM(l) - kMargin, y = GET_Y_LPARAM(l) - kMargin;
        d->caret = d->anchor = Measure(h, [&](CDC* dc) {
            const auto lines = Layout(dc, text, TextWidth(h));
            // Clicks above the text count as its first shown row and clicks below the last line as
            // that line. With top 2, 16-pixel lines and y = 40 the line is 2 + 2 = 4.
            const size_t line = (size_t)std::clamp(d->top + (y < 0 ? 0 : y / LineHeight(dc)), 0, (int)lines.size() - 1);
            return OffsetAt(dc, text, lines[line], x);
        });
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_MOUSEWHEEL:
        // One wheel notch is three lines; turning up gives a positive delta and lowers top, which
        // stops at 0.
        d->top = std::max(0, d->top - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        uictl::Command(h, EN_SETFOCUS);
        // Caret and selection are drawn only with the focus, so gaining or losing it needs a
        // repaint.
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        uictl::Command(h, EN_KILLFOCUS);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

namespace {

LRESULT EditDispatchProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (GetWindowLongStyle(h) & ES_MULTILINE)
        return UiMultiLineEditProc(h, m, w, l);
    return g_singleLine ? g_singleLine(h, m, w, l) : DefWindowProcA(h, m, w, l);
}

}  // namespace

void UiRegisterMultiLineEdit()
{
    const UiWindowClass* edit = FindUiClass("Edit");
    // A second registration must stop here: g_singleLine would otherwise become EditDispatchProc
    // itself, and single-line windows would recurse without end.
    if (!edit || edit->proc == EditDispatchProc)
        return;
    UiWindowClass cls = *edit;
    g_singleLine = cls.proc;
    cls.proc = EditDispatchProc;
    RegisterUiClass(cls);
}
