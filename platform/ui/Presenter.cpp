#include "platform/ui/Presenter.h"
#include "platform/ui/UiText.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/WndBridge.h"

#include "platform/win32/Win32.h"

#include <QCloseEvent>
#include <QCursor>
#include <QPixmap>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>

namespace {

UINT VirtualKeyOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Period: return VK_OEM_PERIOD;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Semicolon: return VK_OEM_1;
    }
    return 0;
}

class WindowWidget : public QWidget {
public:
    explicit WindowWidget(HWND hwnd) : hwnd_(hwnd)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Our windows activate as ours do (SetActiveWindow, a click); Qt making a
        // newly shown widget active a moment later would undo that.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    HWND hwnd_;
    uint64_t shown = 0;
    bool activationAsked = false;
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, picture);
    }
    POINT Screen(const QPointF& local) const
    {
        RECT r;
        GetWindowRect(hwnd_, &r);
        return POINT{r.left + (LONG)local.x(), r.top + (LONG)local.y()};
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const POINT s = Screen(e->position());
        InjectMouse(e->button() == Qt::RightButton ? WM_RBUTTONDOWN
                    : e->button() == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN, s, 0);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        InjectMouse(e->button() == Qt::RightButton ? WM_RBUTTONUP
                    : e->button() == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP, Screen(e->position()), 0);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override { InjectMouse(WM_MOUSEMOVE, Screen(e->position()), 0); }
    void wheelEvent(QWheelEvent* e) override
    {
        InjectMouse(WM_MOUSEWHEEL, Screen(e->position()), 0, (short)e->angleDelta().y());
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (const UINT vk = VirtualKeyOf(e->key())) {
            if (e->key() == Qt::Key_Backtab)
                SetInputKeyState(VK_SHIFT, true);
            InjectKey((e->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN, vk);
        } else if (!e->text().isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Letters without a key code of their own ("è", "€" on an Italian keyboard) come as characters.
            for (const uint cp : e->text().toUcs4())
                if (cp >= 32)
                    InjectChar(cp);
        }
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        // A held key repeats as release and press pairs on X11: the key stays
        // down, so the repeated press comes as a repeat (bit 30), as on Windows.
        if (e->isAutoRepeat())
            return;
        if (const UINT vk = VirtualKeyOf(e->key()))
            InjectKey((e->modifiers() & Qt::AltModifier) ? WM_SYSKEYUP : WM_KEYUP, vk);
    }
    bool focusNextPrevChild(bool) override { return false; }   // Tab belongs to our dialogs
    // The desktop moved or sized the window, or made it active: our window follows.
    void moveEvent(QMoveEvent*) override { Follow(); }
    void resizeEvent(QResizeEvent*) override { Follow(); }
    void changeEvent(QEvent* e) override
    {
        // The desktop activating a widget is a click of the user's, unless it
        // answers an activation we asked for: that answer may come after our
        // active window has moved on, and must not pull it back.
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
            if (activationAsked)
                activationAsked = false;
            else if (IsWindow(hwnd_) && GetActiveWindow() != hwnd_ && IsWindowEnabled(hwnd_))
                SetActiveWindow(hwnd_);
        }
        QWidget::changeEvent(e);
    }
    void Follow()
    {
        if (!IsWindow(hwnd_) || !isVisible())
            return;
        RECT r;
        GetWindowRect(hwnd_, &r);
        const QRect g = geometry();
        if (g.x() != r.left || g.y() != r.top || g.width() != r.right - r.left || g.height() != r.bottom - r.top)
            SetWindowPos(hwnd_, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();   // the window decides: WM_CLOSE may ask first
        PostMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
};

std::map<HWND, std::unique_ptr<WindowWidget>>& Widgets()
{
    static std::map<HWND, std::unique_ptr<WindowWidget>> widgets;
    return widgets;
}

bool g_installed = false;
uint64_t g_presented = 0;

// The pictures last sent of the windows drawn into that have no borders or
// bars of their own (what is composed of them is their picture alone).
// Copies an area of a picture into `into`, in the pixels it already has where
// size and format match: a fresh picture on every present costs its page
// faults and its unmapping, more than the copy itself.
void CopyArea(QImage& into, const QImage& from, const QRect& area)
{
    if (area.isEmpty() || from.depth() % 8) {
        into = from.copy(area);
        return;
    }
    if (into.size() != area.size() || into.format() != from.format())
        into = QImage(area.size(), from.format());
    const size_t pixel = size_t(from.depth() / 8), bytes = size_t(area.width()) * pixel;
    for (int y = 0; y < area.height(); ++y)
        memcpy(into.scanLine(y), from.constScanLine(area.top() + y) + size_t(area.left()) * pixel, bytes);
}

std::map<HWND, QImage>& SentPictures()
{
    static std::map<HWND, QImage> sent;
    return sent;
}

// A window drawn again just as it was (a preview given the same frame, a
// panel repainting on a timer) need not be put together and sent again.
bool DrawnAsBefore(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> tree(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(hwnd);
    if (!w)
        return false;
    const RECT& m = w->margins;
    if (m.left || m.top || m.right || m.bottom || (w->style & (WS_VSCROLL | WS_HSCROLL)))
        return false;
    std::lock_guard<std::recursive_mutex> guard(w->pictureLock);
    QImage& sent = SentPictures()[hwnd];
    if (!sent.isNull() && sent == w->picture)
        return true;
    CopyArea(sent, w->picture, w->picture.rect());
    return false;
}

// The Qt cursor for one of ours: the standard shapes by name, the program's
// own from their pictures with their hot spots.
QCursor QtCursorOf(HCURSOR cursor, int showCount)
{
    if (showCount < 0)
        return QCursor(Qt::BlankCursor);
    if (!cursor)
        return QCursor(Qt::ArrowCursor);
    switch (UiStandardCursorId(cursor)) {
    case 32513: return QCursor(Qt::IBeamCursor);
    case 32514: return QCursor(Qt::WaitCursor);
    case 32515: return QCursor(Qt::CrossCursor);
    case 32516: return QCursor(Qt::UpArrowCursor);
    case 32642: return QCursor(Qt::SizeFDiagCursor);
    case 32643: return QCursor(Qt::SizeBDiagCursor);
    case 32644: return QCursor(Qt::SizeHorCursor);
    case 32645: return QCursor(Qt::SizeVerCursor);
    case 32646: return QCursor(Qt::SizeAllCursor);
    case 32648: return QCursor(Qt::ForbiddenCursor);
    case 32649: return QCursor(Qt::PointingHandCursor);
    case 32650: return QCursor(Qt::BusyCursor);
    case 0: break;
    default: return QCursor(Qt::ArrowCursor);
    }
    static std::map<HCURSOR, QCursor> own;
    auto it = own.find(cursor);
    if (it == own.end()) {
        QPixmap picture;
        if (const UiImageRes* r = UiFindImageResource(cursor->id, UiImage_Cursor))
            picture.loadFromData(r->data, (uint)r->size);
        it = own.emplace(cursor, picture.isNull() ? QCursor(Qt::ArrowCursor)
                                                  : QCursor(picture, cursor->hotX, cursor->hotY)).first;
    }
    return it->second;
}

void FeedScreenMetrics()
{
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        if (g.width() > 0 && g.height() > 0) {
            SetSystemMetricForDisplay(SM_CXSCREEN, g.width());
            SetSystemMetricForDisplay(SM_CYSCREEN, g.height());
        }
    }
}

void Pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    UiPresenter::Present();
}

}  // namespace

int UiPresenter::CursorShape(HWND hwnd)
{
    auto it = Widgets().find(hwnd);
    return it != Widgets().end() && it->second ? (int)it->second->cursor().shape() : (int)Qt::ArrowCursor;
}

void UiPresenter::Install()
{
    if (g_installed || !QGuiApplication::instance())
        return;
    g_installed = true;
    FeedScreenMetrics();
    UiSetHostPump(Pump);
}

void UiPresenter::Uninstall()
{
    if (!g_installed)
        return;
    UiSetHostPump(nullptr);
    Widgets().clear();
    g_installed = false;
}

bool UiPresenter::Installed() { return g_installed; }

void UiPresenter::Present()
{
    if (!g_installed)
        return;
    const uint64_t generation = uiwin::DrawGeneration().load();
    if (generation == g_presented)
        return;
    // At most about sixty pictures a second: drawing from threads bumps the
    // generation far more often than a screen can show.
    static auto last = std::chrono::steady_clock::time_point();
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(15))
        return;
    last = now;
    g_presented = generation;
    bool layoutChanged = false;
    std::vector<HWND> drawn;
    for (HWND hwnd : uiwin::TakeDrawnWindows(&layoutChanged))
        if (!DrawnAsBefore(hwnd))
            drawn.push_back(hwnd);
    for (auto it = SentPictures().begin(); it != SentPictures().end();)
        it = IsWindow(it->first) ? std::next(it) : SentPictures().erase(it);
    auto& widgets = Widgets();
    std::vector<std::pair<HWND, bool>> wanted;
    for (UiWindow* w : uiwin::TopLevelWindows())
        wanted.push_back({ToHandle(w), (w->style & WS_VISIBLE) && w->showState != SW_SHOWMINIMIZED});
    for (auto it = widgets.begin(); it != widgets.end();) {
        if (!IsWindow(it->first))
            it = widgets.erase(it);
        else
            ++it;
    }
    for (auto& [hwnd, visible] : wanted) {
        auto& widget = widgets[hwnd];
        if (!visible) {
            if (widget)
                widget->hide();
            continue;
        }
        if (!widget) {
            widget = std::make_unique<WindowWidget>(hwnd);
            char title[256] = {0};
            DefWindowProcA(hwnd, WM_GETTEXT, sizeof(title), (LPARAM)title);
            widget->setWindowTitle(UiToQString(title));
        }
        RECT r;
        GetWindowRect(hwnd, &r);
        const QRect g(r.left, r.top, std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top));
        if (widget->geometry() != g)
            widget->setGeometry(g);
        char title[256] = {0};
        DefWindowProcA(hwnd, WM_GETTEXT, sizeof(title), (LPARAM)title);
        if (widget->windowTitle() != UiToQString(title))
            widget->setWindowTitle(UiToQString(title));
        // Only what changed goes to the display: most pictures differ from
        // the last one by a meter or a preview. While no window came, went or
        // moved, only the windows drawn into are put together again.
        // A window drawn again as it was (a preview showing the same frame)
        // sends nothing.
        const bool whole = layoutChanged || !widget->isVisible() || widget->picture.size() != g.size();
        QRegion changed;
        if (whole) {
            QImage picture = UiComposeWindow(hwnd);
            changed = UiChangedArea(widget->picture, picture);
            widget->picture = std::move(picture);
        } else {
            // One copy of each size an area had: areas keep their sizes from one present to the next.
            static std::map<std::pair<int, int>, QImage> befores;
            if (befores.size() > 32)
                befores.clear();
            for (const QRect& area : UiDrawnArea(hwnd, drawn)) {
                const QRect inside = area.intersected(widget->picture.rect());
                QImage& before = befores[{inside.width(), inside.height()}];
                CopyArea(before, widget->picture, inside);
                UiComposeWindowArea(hwnd, widget->picture, inside);
                changed += UiChangedArea(before, widget->picture, inside).translated(inside.topLeft());
            }
        }
        if (!widget->isVisible())
            widget->show();
        if (!changed.isEmpty())
            widget->update(changed);
    }
    // The desktop's active window follows ours, so its keys come to the right widget.
    static HWND activated = nullptr;
    const HWND active = GetActiveWindow();
    if (active != activated) {
        auto it = widgets.find(active);
        if (it != widgets.end() && it->second && it->second->isVisible()) {
            if (!it->second->isActiveWindow()) {
                it->second->activationAsked = true;
                it->second->activateWindow();
            }
            activated = active;
        }
    }
    // The cursor SetCursor set shows over our widgets.
    static HCURSOR applied = nullptr;
    static int appliedShow = 0;
    static size_t appliedWidgets = 0;
    const int show = uiwin::State().cursorShowCount;
    if (GetCursor() != applied || show != appliedShow || widgets.size() != appliedWidgets) {
        const QCursor cursor = QtCursorOf(GetCursor(), show);
        for (auto& [hwnd, widget] : widgets)
            if (widget)
                widget->setCursor(cursor);
        applied = GetCursor();
        appliedShow = show;
        appliedWidgets = widgets.size();
    }
    // The desktop stacks the widgets as our Z order has the windows (owned above their owner).
    static std::vector<HWND> stacked;
    std::vector<HWND> order;
    for (UiWindow* w : uiwin::TopLevelZOrder())
        if (widgets.count(ToHandle(w)) && widgets[ToHandle(w)] && widgets[ToHandle(w)]->isVisible())
            order.push_back(ToHandle(w));
    if (order != stacked && QGuiApplication::platformName() != "offscreen") {
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            widgets[*it]->raise();
        stacked = order;
    }
}
