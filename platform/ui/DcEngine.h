#pragma once
// The state behind an HDC and the few calls the window code makes on DCs
// without a CDC. Internal to platform/ui.

#include "platform/ui/GdiObjects.h"

#include <QPainter>
#include <QRegion>
#include <functional>
#include <vector>

class CDC;

struct UiDcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;            // memory DCs: the selected bitmap
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int mapMode = MM_TEXT;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    SIZE viewportExt{1, 1};
    SIZE windowExt{1, 1};
    POINT pos{0, 0};                     // current position, logical
    bool hasAppClip = false;
    QRegion appClip;                     // device units
    UINT textAlign = 0;
};

struct UiDcHandle {
    static constexpr uint32_t kMagic = 0x48444321;
    uint32_t magic = kMagic;
    CDC* object = nullptr;               // the CDC wrapping this handle, if any
    bool ownsObject = false;
    HWND hwnd = nullptr;                 // window DCs
    bool clientOnly = true;
    bool memory = false;
    HBITMAP defaultBitmap = nullptr;     // memory DCs start with a one-pixel bitmap
    QRegion systemClip;                  // device units: what the DC may touch at all
    UiDcState s;
    std::vector<UiDcState> saved;
    // The last effective clip and what it was made of: drawing calls ask for
    // it every time, and it changes far less often.
    struct ClipCache {
        bool valid = false;
        QRegion system, app;
        bool hasApp = false;
        bool hasBitmap = false;
        QRect bitmap;
        QRegion clip;
    } clipCache;
};

// Runs fn with the DC's picture locked, the painter set up with the clip and
// device offset; fn draws in device pixels. Answers false when the DC has no
// picture (its window or bitmap is gone).
bool DcWithImage(HDC dc, const std::function<void(QImage& image, QPoint offset, const QRegion& clip)>& fn);
QRegion DcEffectiveClip(HDC dc);

HDC DcCreateForWindow(HWND hwnd, bool clientOnly);
HDC DcCreateMemory(HDC compatible);
void DcDelete(HDC dc);
bool DcIsValid(HDC dc);
void DcClipToDevice(HDC dc, const RECT& rect);
void DcFillRect(HDC dc, const RECT& rect, HBRUSH brush);
// The default answer to WM_CTLCOLOR*: system colours on the DC, a system brush back.
HBRUSH DcDefaultControlColour(HDC dc, UINT message);
