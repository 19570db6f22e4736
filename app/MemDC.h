#pragma once
// Flicker-free painting: draws into an off-screen bitmap in the target's
// coordinates and copies it onto the target when it goes out of scope. This
// window layer has no printer DCs, so every target is a screen DC.

#include "platform/ui/Mfc.h"

class CMemDC : public CDC {
public:
    explicit CMemDC(CDC* target, const RECT* rect = nullptr);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

private:
    CBitmap m_Bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CDC* m_pTarget;
    RECT m_Rect{};
    bool m_OffScreen;
};
