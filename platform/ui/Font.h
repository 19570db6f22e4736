/*
 * Declares the font wrapper: its Create methods end in a font handle kept in the inherited
 * m_hObject, which the HFONT conversion hands out, so the handle is usable only while this object
 * still holds it.
 */
#pragma once
#include "platform/ui/GdiObject.h"

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    CFont() = default;
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* faceName);
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // Height in tenths of a point at 96 dots per inch.
    BOOL CreatePointFont(int pointSize, const char* faceName, class CDC* dc = nullptr);
    int GetLogFont(LOGFONT* lf) const;
    operator HFONT() const { return m_hObject; }
    static CFont* FromHandle(HFONT h);
};
