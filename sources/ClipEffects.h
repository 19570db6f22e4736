#pragma once
// Clip effects applied to each picture a source delivers: every effect reads
// its key curves at the picture's time, turns them into the arguments of one
// image-library operation and runs it on the picture. Values from the curves
// are kept within their key group's range (and within 0..100 for the percent
// keys) before they become arguments, so no curve can make a divisor zero or
// a size negative.

#include "kernel/MediaBuffer.h"

#include <cstdint>

class CEffect;
class CImageConverter;

enum ClipEffectType {
    EFFECT_DISSOLVE = 1, EFFECT_WIPE = 2, EFFECT_PERSPECTIVE = 3, EFFECT_SOFTEN = 5, EFFECT_BORDER_CROP = 6,
    EFFECT_PROC_AMP_YUV = 7, EFFECT_SHARPEN = 8, EFFECT_EMBOSS = 9, EFFECT_PROC_AMP_RGB = 10, EFFECT_GLOW = 11,
    EFFECT_CHROMA_KEY = 14, EFFECT_BLUR = 15, EFFECT_INVERT = 16, EFFECT_SWAP_XY = 17, EFFECT_OLD_MOVIE = 18,
    EFFECT_MOSAIC = 19, EFFECT_HALF_TONE = 20, EFFECT_MASK = 21, EFFECT_HYP_MASK = 22, EFFECT_PAGE_CURL = 23,
    EFFECT_SHADOW = 24, EFFECT_COLOR_CORRECTION = 25, EFFECT_BOKEH = 26, EFFECT_CROSSH = 27, EFFECT_ACT_BACK = 28,
    EFFECT_GEOMETRY = 29,
};

// What a handler needs of the source besides the picture.
struct ClipEffectContext {
    CImageConverter* converter = nullptr;
    int fieldMode = 0;
    int fieldOrder = 0;
    double frameDurationMs = 40.0;
    float aspect = 16.0f / 9.0f;            // of the output picture
    MediaBuffer* effectPicture = nullptr;   // wipe or mask planes (data, data2, data3), may be empty
};

// The time on the effects' key curves (100-ns units) of the picture that
// covers media times start..stop of a clip cued with trim in mediaIn and a
// media part of mediaLength. The curves run in timeline time, counted from the
// trim in at the clip's speed (media time / speed), as the clip's keys are
// fitted to its length: a clip at twice the speed runs its curves at the
// timeline's pace, not twice as fast. A reversed clip shows its media from
// the end of its part back to the trim in, so its curves run forwards from
// the trim in while the media runs back: the picture's stop is the edge it
// enters with. A speed of 0 or less counts as 1.
int64_t ClipEffectTime(int64_t start, int64_t stop, double speed, bool reverse, int64_t mediaIn, int64_t mediaLength);

// 0 (also when a handler skipped the effect), -1 without effect, picture or
// converter, or when the handler threw.
int ApplyClipEffect(const ClipEffectContext& context, int64_t time, CEffect* effect, MediaBuffer* picture);

struct PerspectiveParams;
struct PageCurlParams;

// The parameter records of perspective and page curl from key groups 0..8 / 0..6
// at t and t2 (the second field); false when a group is missing.
bool FillPerspectiveParams(PerspectiveParams& p, CEffect* effect, int64_t t, int64_t t2, int softness,
                           int scaleFlag, int mode, float aspect, double width, double height);
bool FillPageCurlParams(PageCurlParams& p, CEffect* effect, int64_t t, int64_t t2, int softness, int scaleFlag,
                        int invert, float aspect, double width, double height);

// The level of key group k at ms, clamped to the group's range; false when the group is missing.
bool ReadKey(CEffect* effect, int k, int64_t ms, float& value);

// The effect picture at W x H: plane A the grey map, plane B scratch (masks also M).
// 0; -1 missing or unreadable file; -2 size below 1.
int LoadWipePicture(const char* name, MediaBuffer* picture, int width, int height);
int LoadMaskPicture(const char* path, MediaBuffer* picture, int width, int height);
void FreeEffectPicture(MediaBuffer* picture);
