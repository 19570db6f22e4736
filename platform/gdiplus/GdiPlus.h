#pragma once
// The picture layer: images, bitmaps, drawing, text and encoders in the
// shape the program's picture code was written against, in namespace
// Gdiplus. Call GdiplusStartup before making any image or graphics object.

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/gdiplus/GdiPlusImageAttributes.h"
#include "platform/gdiplus/GdiPlusImaging.h"
#include "platform/gdiplus/GdiPlusMatrix.h"
#include "platform/gdiplus/GdiPlusText.h"
#include "platform/gdiplus/GdiPlusTypes.h"
