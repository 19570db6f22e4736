/*
 * Turns bottom-up frames into upright pictures and shows the newest one in a child window. Present
 * puts the picture into a State that the VideoWindow shares with a table keyed by window handle;
 * the window procedure finds the same State there and paints from it. Either side may go first:
 * Detach and WM_DESTROY both mark the State destroyed and drop its table entry. The table's lock
 * and a State's lock are not held together, and neither is held across a call that creates, moves,
 * invalidates or destroys a window.
 */
#include "plugins/devices/System/VideoWindow.h"

#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "kernel/MediaBuffer.h"
#include "platform/ui/DcEngine.h"
#include "platform/ui/WinUser.h"

struct VideoWindow::State {
    std::mutex mutex;
    HWND hwnd = nullptr;
    // Goes from false to true once and stays so; a new Attach makes a new State.
    bool destroyed = false;
    // True from the moment Present asks for a paint until Paint has taken the newest picture.
    bool paintPending = false;
    VideoPicturePtr newest;
    QSize size;
};

namespace {

// Every picture window is destroyed before this library goes (Close detaches
// it), so the table may go with the library.
std::mutex g_windowsMutex;
std::map<HWND, std::shared_ptr<VideoWindow::State>>& Windows()
{
    static std::map<HWND, std::shared_ptr<VideoWindow::State>> windows;
    return windows;
}

// Hands out a shared pointer, so the State stays valid after the table's lock is released, even if
// Forget removes the entry meanwhile.
std::shared_ptr<VideoWindow::State> StateOf(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(g_windowsMutex);
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second;
}

void Forget(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(g_windowsMutex);
    Windows().erase(hwnd);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    // BeginPaint must come before paintPending is cleared. It validates the window, so an
    // invalidation made by Present between the two in the other order would be swallowed, and the
    // flag would stay set with no paint to come.
    HDC dc = BeginPaint(hwnd, &ps);
    VideoPicturePtr picture;
    if (auto state = StateOf(hwnd)) {
        // Only the pointer is taken under the lock; the drawing below runs without it, so Present
        // does not wait for the painter.
        std::lock_guard<std::mutex> guard(state->mutex);
        picture = state->newest;
        state->paintPending = false;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    DcWithImage(dc, [&](QImage& target, QPoint offset, const QRegion& clip) {
        QPainter painter(&target);
        painter.setClipRegion(clip.translated(offset));
        const QRect area(offset, QSize(client.right - client.left, client.bottom - client.top));
        // The view borrows the pixels, so picture has to be held until the drawing is done.
        const QImage view = picture ? picture->View() : QImage();
        const QRect fitted = view.isNull() ? QRect() : AspectFitRect(view.size(), area);
        painter.fillRect(area, Qt::black);
        if (!fitted.isEmpty())
            painter.drawImage(fitted, view);
    });
    EndPaint(hwnd, &ps);
}

LRESULT VideoWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // the paint covers the whole area
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_DESTROY:
        // Also when the host destroys its window with ours inside.
        if (auto state = StateOf(hwnd)) {
            std::lock_guard<std::mutex> guard(state->mutex);
            state->destroyed = true;
            state->hwnd = nullptr;
        }
        // When Detach started the destruction, the entry is already gone: StateOf gave null above
        // and this erases nothing.
        Forget(hwnd);
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

const char* ClassName()
{
    // The window layer keeps the class record beyond this library's life; a
    // later load registers it again with its own procedure, under the name
    // the first load left there.
    static const char* name = [] {
        const char* wanted = "SystemVideoOutput";
        const UiWindowClass* known = FindUiClassRegistered(wanted) ? FindUiClass(wanted) : nullptr;
        // The copy is not freed, because the class record goes on pointing at the name after the
        // library's own strings are gone.
        const char* kept = known ? known->name : strdup(wanted);
        RegisterUiClass(UiWindowClass{kept, &VideoWindowProc, nullptr, nullptr, 0, nullptr});
        return kept;
    }();
    return name;
}

}  // namespace

VideoWindow::~VideoWindow()
{
    Detach();
}

// The earlier window is given up first, so after a false return there is no window at all, not the
// old one.
bool VideoWindow::Attach(HWND owner)
{
    Detach();
    if (!owner || !IsWindow(owner)) return false;
    RECT client{};
    GetClientRect(owner, &client);
    const int cx = client.right - client.left, cy = client.bottom - client.top;
    HWND hwnd = CreateWindowExA(0, ClassName(), "", WS_CHILD | WS_VISIBLE, 0, 0, cx, cy, owner, nullptr, nullptr, nullptr);
    if (!hwnd) return false;
    auto state = std::make_shared<State>();
    state->hwnd = hwnd;
    state->size = QSize(cx, cy);
    {
        std::lock_guard<std::mutex> guard(g_windowsMutex);
        // Messages that arrive while CreateWindowExA runs find no entry yet; the handlers accept
        // the null State, and a paint then shows black.
        Windows()[hwnd] = state;
    }
    // No lock here guards state_ itself, only what it points to. Callers keep Attach and Detach
    // apart from the other calls, as WindowOutput does with its mutex.
    state_ = state;
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

void VideoWindow::Detach()
{
    // Moving the pointer out makes a second Detach do nothing. The handle is then read and cleared
    // in one locked step, so it is null here if WM_DESTROY came first.
    std::shared_ptr<State> state = std::move(state_);
    if (!state) return;
    HWND hwnd;
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        hwnd = state->hwnd;
        state->hwnd = nullptr;
        state->destroyed = true;
    }
    if (hwnd) {
        Forget(hwnd);
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
}

void VideoWindow::SetSize(int cx, int cy)
{
    if (!state_ || cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384) return;
    HWND hwnd;
    {
        std::lock_guard<std::mutex> guard(state_->mutex);
        hwnd = state_->hwnd;
        state_->size = QSize(cx, cy);
    }
    // MoveWindow can lead straight into VideoWindowProc, whose Paint takes the same non-recursive
    // mutex, so the lock must be released by now.
    if (hwnd) MoveWindow(hwnd, 0, 0, cx, cy, TRUE);
}

QSize VideoWindow::Size() const
{
    if (!state_) return QSize();
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->size;
}

bool VideoWindow::IsAlive() const
{
    if (!state_) return false;
    std::lock_guard<std::mutex> guard(state_->mutex);
    return !state_->destroyed;
}

HWND VideoWindow::Handle() const
{
    if (!state_) return nullptr;
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->hwnd;
}

// True means the picture was stored, not that it was drawn. If A, B and C arrive before one paint,
// A asks for the paint, B and C only replace newest, and the paint shows C.
bool VideoWindow::Present(VideoPicturePtr picture)
{
    if (!state_ || !picture) return false;
    HWND hwnd;
    {
        std::lock_guard<std::mutex> guard(state_->mutex);
        if (state_->destroyed) return false;
        state_->newest = std::move(picture);
        if (state_->paintPending) return true;  // the paint to come takes the newest
        state_->paintPending = true;
        hwnd = state_->hwnd;
    }
    // Outside our lock: the window layer takes its own.
    if (!InvalidateRect(hwnd, nullptr, FALSE)) {
        std::lock_guard<std::mutex> guard(state_->mutex);
        // A failed invalidation counts as a lost window, so IsAlive turns false and later pictures
        // are refused at the check above.
        state_->destroyed = true;
        return false;
    }
    return true;
}

namespace {

// The frame's picture wrapped without a copy, still bottom-up, scaled down
// to fit when it is larger; null for a frame whose fields do not hold.
QImage BottomUpView(const MediaBuffer& frame, QSize fit)
{
    const int width = frame.width;
    const int height = std::abs(int(frame.height));
    // Without a positive stride the rows count as tightly packed: a width of 1920 gives 7680
    // bytes.
    const int stride = frame.stride > 0 ? frame.stride : width * 4;
    if (!frame.data || frame.format == MEDIA_FORMAT_PLANAR || width <= 0 || height <= 0 || width > 16384 ||
        height > 16384 || stride < width * 4)
        return QImage();
    // A byteSize of zero or less skips this check. The product is taken in 64 bits because stride
    // has no upper limit.
    if (frame.byteSize > 0 && int64_t(frame.byteSize) < int64_t(stride) * height) return QImage();
    // The alpha of a transparent composite is not shown.
    const QImage view(frame.data, width, height, stride, QImage::Format_RGB32);
    // Pictures are only ever made smaller: 1920x1080 with a fit of 640x480 becomes 640x360. The
    // default QSize is not valid and leaves the size alone.
    if (fit.isValid() && (fit.width() < width || fit.height() < height))
        return view.scaled(fit.boundedTo(QSize(width, height)), Qt::KeepAspectRatio, Qt::FastTransformation);
    return view;
}

}  // namespace

QRect AspectFitRect(QSize picture, const QRect& area)
{
    if (picture.isEmpty() || area.isEmpty())
        return QRect();
    // A 1920x1080 picture in an 800x600 area becomes 800x450 and starts 75 rows down.
    const QSize size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

QImage FrameToImage(const MediaBuffer& frame, QSize fit)
{
    const QImage view = BottomUpView(frame, fit);
    return view.isNull() ? QImage() : view.mirrored(false, true);
}

VideoPicturePtr FrameToPicture(const MediaBuffer& frame, QSize fit)
{
    const QImage view = BottomUpView(frame, fit);
    if (view.isNull()) return nullptr;
    auto picture = std::make_shared<VideoPicture>();
    picture->width = view.width();
    picture->height = view.height();
    picture->pixels.resize(size_t(picture->width) * size_t(picture->height));
    // Row 0 of the picture comes from the last row of the view, which turns it upright. Copying by
    // row also drops any padding the stride holds.
    for (int y = 0; y < picture->height; ++y)
        std::memcpy(&picture->pixels[size_t(y) * picture->width], view.constScanLine(picture->height - 1 - y),
                    size_t(picture->width) * 4);
    return picture;
}

// The image does not own its memory, so it may be used only while this VideoPicture lives.
QImage VideoPicture::View() const
{
    return QImage(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4, QImage::Format_RGB32);
}

VideoPicturePtr PictureOf(const QImage& image)
{
    if (image.isNull()) return nullptr;
    const QImage source = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    auto picture = std::make_shared<VideoPicture>();
    picture->width = source.width();
    picture->height = source.height();
    picture->pixels.resize(size_t(picture->width) * size_t(picture->height));
    // A QImage is top-down already, so the rows keep their order here, unlike in FrameToPicture.
    for (int y = 0; y < picture->height; ++y)
        std::memcpy(&picture->pixels[size_t(y) * picture->width], source.constScanLine(y), size_t(picture->width) * 4);
    return picture;
}
