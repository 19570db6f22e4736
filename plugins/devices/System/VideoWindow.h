#pragma once
// The picture window an output draws into: a child window of its own inside
// the window the host hands over, on top of what the host draws there. Any
// thread hands it the newest picture; the window's thread paints it, so a
// producer never waits for painting and a picture nobody saw in time is
// simply replaced by the next one.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32/Win32.h"

struct MediaBuffer;

// A picture handed from a producer to the painting thread. Its memory is its
// own and never changes once made, so both sides may hold it at once.
struct VideoPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;   // rows top-down
    QImage View() const;            // wraps the pixels without copying
};
using VideoPicturePtr = std::shared_ptr<const VideoPicture>;

class VideoWindow {
public:
    VideoWindow() = default;
    ~VideoWindow();
    VideoWindow(const VideoWindow&) = delete;
    VideoWindow& operator=(const VideoWindow&) = delete;

    // Makes the picture window inside owner, filling its client area; false
    // when owner is not a window this process knows.
    bool Attach(HWND owner);
    void Detach();
    void SetSize(int cx, int cy);
    QSize Size() const;
    // False once the window is gone (its owner was destroyed): nothing is drawn any more.
    bool IsAlive() const;
    bool Present(VideoPicturePtr picture);
    HWND Handle() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The picture of a frame (32-bit, rows bottom-up) as an upright image no
// larger than fit (when given); null for a frame whose fields do not hold.
QImage FrameToImage(const MediaBuffer& frame, QSize fit = QSize());
// The same as a picture for the painting thread.
VideoPicturePtr FrameToPicture(const MediaBuffer& frame, QSize fit = QSize());
// A copy of an image as such a picture; null for a null image.
VideoPicturePtr PictureOf(const QImage& image);
// The largest rectangle of the picture's shape centred in area: a window of
// another shape shows bars beside or above the picture, never a stretched one.
QRect AspectFitRect(QSize picture, const QRect& area);
