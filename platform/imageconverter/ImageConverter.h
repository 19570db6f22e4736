#pragma once
#include <cstdint>
#include <memory>

#include "platform/imageconverter/ChromaKeyParams.h"
#include "platform/imageconverter/ConvolutionKernel.h"
#include "platform/imageconverter/GeomParams.h"
#include "platform/imageconverter/OldMovieParams.h"
#include "platform/imageconverter/PageCurlParams.h"
#include "platform/imageconverter/PerspectiveParams.h"
#include "platform/imageconverter/PicProps.h"
#include "platform/win32/Win32.h"

// Quality codes of Img_Resize; Img_ResizeARGB takes 1, 2 or 4.
enum eResizeQuality {
    RESIZE_NEAREST = 1,
    RESIZE_BILINEAR = 2,
    RESIZE_BICUBIC = 4,
    RESIZE_AREA = 32,     // averaging: best for shrinking stills
    RESIZE_LANCZOS = 67,  // sharpest: rebuilding a picture from one field
};

class ScalerCache;
struct PlanarPicture;

// The picture library. Unless said otherwise pictures are 32-bit (B, G, R, A in
// memory) and every operation reads the source (first) and writes the target
// (second), which must be another block; operations "in place" change their
// first picture. A target whose descriptor has a negative height is top-down,
// so copying into it flips.
// Interlaced operations (a field mode other than 0) treat the two fields as
// separate pictures: vertical neighbours come from the same field. Rectangles
// index memory rows. Every operation returns 0, or -1 for arguments it cannot
// use, in which case the target is left untouched.
// One instance is used by one thread at a time; instances run in parallel.
class CImageConverter {
public:
    CImageConverter();
    ~CImageConverter();
    CImageConverter(const CImageConverter&) = delete;
    CImageConverter& operator=(const CImageConverter&) = delete;

    // Sets the instance up: gpuRequest -1 is the plain path, any other value
    // asks for the accelerated one (granted when the library offers it);
    // threads > 1 splits work over the shared pool; width and height are the
    // usual picture size; option is reserved.
    long Img_InitConverter(int gpuRequest, int threads, HINSTANCE moduleInstance, int width, int height, int option,
                           int fieldMode = 0);
    // A zeroed ARGB block of height rows of pitchBytes (at least width x 4), page-aligned; null on failure.
    // Its memory is taken as it is written.
    uint8_t* AllocBuffersRGBA(int width, int height, int pitchBytes);
    // Frees a block from AllocBuffersRGBA; null is ignored.
    void FreeBuffers(void* buffer);
    // True when the instance runs the accelerated path: its transforms then
    // replace the whole target rectangle (transparent outside the picture) so
    // the caller mixes the result itself; on the plain path they draw over
    // what the target holds.
    bool isGpuEnabled() const { return m_gpu; }
    int ThreadCount() const { return m_threads; }

    // Converts the source rectangle (any supported format) into the target
    // rectangle; scales bilinearly when the two differ in size. RGB32 and YUV
    // sources become opaque, ARGB keeps its alpha. interlaced: 4:2:0 chroma
    // is taken per field.
    long Img_Convert2(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                      const RECT* srcRect, const RECT* dstRect, BOOL interlaced, void* reserved);
    // Converts the shown part of a decoded picture (a PlanarPicture) into the
    // target rectangle of a 32-bit target (null: the whole target), scaling
    // bilinearly when the sizes differ, in one pass; the result is opaque.
    // The source's rows are read in the target's row order, so a bottom-up
    // target is written forwards.
    long Img_ConvertPlanes(const PlanarPicture* src, void* dst, const tagPicProps* dstProps, const RECT* dstRect);
    // Scales the source rectangle into the target rectangle, alpha included;
    // quality 1 nearest, 2 bilinear, 4 bicubic; interlaced scales each field
    // on its own so the fields do not mix.
    long Img_ResizeARGB(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                        const RECT* srcRect, const RECT* dstRect, int interlaced, int quality);
    // Img_ResizeARGB with an eResizeQuality code; null rectangles mean whole pictures.
    long Img_Resize(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                    const RECT* srcRect, const RECT* dstRect, int quality, void* reserved, int interlaced);
    // Copies the source rectangle into the target at the target rectangle's
    // corner (the smaller size of the two), alpha included.
    long Img_CopyARGB(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                      const RECT* srcRect, const RECT* dstRect);
    // Copies one field of a full picture into a half-height target, rows in
    // memory order: firstField non-zero takes the field of the top line as
    // shown (rows 1, 3, 5... of an even-height bottom-up picture), else the other.
    long Img_CopyFieldRGB32(const void* src, void* dst, const tagPicProps* fullProps, const tagPicProps* halfProps,
                            int firstField);
    // In place: every alpha byte := alpha.
    long Img_SetAlphaARGB(void* picture, const tagPicProps* props, BYTE alpha);
    // Turns count pixels into a grey map: each target pixel gets the source
    // pixel's luma in all four bytes (a wipe or mask level per pixel).
    long GetAlphaPlaneRGB32(void* plane, const void* pixels, int count);

    // Target := top over bottom by the top's alpha (source-over; the result's
    // alpha is the union of both). The top is read at the source rectangle and
    // lands at the target rectangle (the smaller size wins). A bottom of the
    // target's size (a composite) is read under the target rectangle and shows
    // unchanged everywhere else in the target; a bottom of another size is
    // read at the source rectangle and the rest of the target is left alone.
    long Img_MixARGB(const void* top, const void* bottom, void* dst, const tagPicProps* topProps,
                     const tagPicProps* bottomProps, const tagPicProps* dstProps, const RECT* srcRect,
                     const RECT* dstRect);
    // Cross-fade: the top drawn over the bottom at opacity (1 - bottomLevel)
    // times its own alpha; bottomLevel 1 shows the bottom only, 0 the top over
    // the bottom. Rectangles as for Img_MixARGB. mode and the work blocks are
    // not needed by this version.
    long Img_ConstMixARGB(const void* top, const void* bottom, void* dst, const tagPicProps* topProps,
                          const tagPicProps* bottomProps, const tagPicProps* dstProps, const RECT* srcRect,
                          const RECT* dstRect, float bottomLevel, int mode, void* work1, void* work2);
    // Wipe through a grey map: where the map level lies below the moving edge
    // the incoming picture shows, else the outgoing one. progress 0 shows only
    // the outgoing picture, 255 only the incoming one; softness (0..20) widens
    // the blend at the edge; border (0..64) draws a white band ahead of it;
    // a non-zero mode runs the map from its bright end. map2 is used when map
    // is null. Rectangles as for Img_MixARGB, the outgoing picture in the
    // bottom's place. Both fields use the same edge.
    long Img_MixAlphaWipeRGB32(const void* incoming, const void* outgoing, const void* map, const void* map2,
                               void* dst, const tagPicProps* inProps, const tagPicProps* outProps,
                               const tagPicProps* mapProps, const tagPicProps* dstProps, int progress, int softness,
                               int border, int mode, const RECT* srcRect, const RECT* dstRect, int fieldMode);

    // Convolution: target := clamp(sum(k x p) / divisor + bias) per colour
    // channel (the division truncates), alpha copied from the anchor pixel;
    // edges repeat the border pixel; a zero divisor counts as 1. Interlaced,
    // the rows of the window come from the pixel's own field.
    long Img_ApplyEffectRGB32(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                              ConvKernelSize size, ConvAnchor anchor, const int* kernel, int divisor, int bias,
                              int fieldMode);
    // Target := the source cropped by the margins (outside them transparent)
    // with a frame of lineWidth x lineHeight in colour (0xRRGGBB) inside the
    // margins, everything at opacity (0..255). In place (source is target) the
    // outside is kept, so the frame marks guides on the picture.
    long Img_BorderCropARGB(const void* src, const tagPicProps* srcProps, int lineWidth, int lineHeight,
                            DWORD colour, int reserved, int opacity, int left, int top, int right, int bottom,
                            int fieldMode, void* dst, const tagPicProps* dstProps);
    // In place, in Y'CbCr: brightness (-1..1) added, hue turned by hue x 360
    // degrees (-0.5..0.5), saturation times 1 + 2 x saturation (-0.5..0.5),
    // contrast (0..2) around mid grey. scratch and dstProps are not needed.
    long Img_ProcAmpYUV(void* picture, void* scratch, const tagPicProps* props, const tagPicProps* dstProps,
                        float brightness, float hue, float saturation, float contrast);
    // In place (target == source allowed; else into the target): per channel
    // v := ((v x gain - pivot) x contrast + pivot + brightness) ^ gamma, then
    // hue (-1..1 half turns) and saturation (0..1, 0.5 unchanged).
    long Img_ProcAmpRGB32(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                          float contrast, float pivot, float brightness, float hue, float saturation, float gamma,
                          float redGain, float greenGain, float blueGain);
    // In place: adds red, green and blue (-255..255) to every pixel; the second picture is never touched.
    long Img_ColorCorrectionRGB(void* picture, const void* untouched, const tagPicProps* props,
                                const tagPicProps* untouchedProps, int red, int green, int blue);
    // In place: the parts brighter than threshold (channel sum, 0..765) are
    // blurred by radius px and added back at intensity / 128 (0..255: up to
    // twice). The pitch of both descriptors counts bytes. scratch (same size)
    // holds the glow.
    long Img_GlowRGB32(void* picture, void* scratch, const tagPicProps* props, const tagPicProps* scratchProps,
                       float threshold, float intensity, float radius, int fieldMode);
    // In place: a defocus blur of radius size x 0.24 px (size 0..100) whose
    // highlights bloom by highlight (0..100); alpha is blurred with the rest.
    long Img_BokehRGB32(void* picture, void* scratch, const tagPicProps* props, const tagPicProps* scratchProps,
                        float highlight, int reserved1, float size, int reserved2);
    // In place: a pen cross-hatch drawing, denser where the picture is darker;
    // spacing (0..100) sets the line distance, strength (0..100) the mix;
    // alpha kept.
    long Img_CrosshRGB32(void* picture, void* scratch, const tagPicProps* props, const tagPicProps* scratchProps,
                         float spacing, int reserved1, float strength, int reserved2);
    // In place: the picture over a moving background at time timeMs (ms);
    // mode 0 colour waves, 1 drifting stripes, 2 a rolling checkerboard. The
    // result is opaque.
    long Img_ActBackRGB32(void* picture, void* scratch, const tagPicProps* props, const tagPicProps* scratchProps,
                          int mode, int timeMs, int reserved1, int reserved2);
    // Blur into the target; type 1 motion blur of length amount px at angle
    // m x 3.6 degrees (trailing one way), 2 the same both ways, 3 zoom blur of
    // amount percent around (m %, o %), 4 spin blur of amount / 100 degrees
    // around (m %, o %), any other a box blur of radius amount px, scaled by
    // m / 50 across and o / 50 up. passes (1..3, 0 or less means 3) smooths
    // the box blur. All four channels are blurred; interlaced, each field on
    // its own (vertical lengths halve).
    long Img_BlurARGB(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                      int fieldMode, int type, int amount, int passes, int m, int o);
    // Target := the source with R, G and B inverted, alpha kept.
    long Img_Invert(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps);
    // Target := the source flipped upside down (flipVertical) and/or
    // mirrored (flipHorizontal); interlaced, lines stay in their field.
    long Img_SwapXY(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                    int flipVertical, int flipHorizontal, int fieldMode);
    // Target := the source aged by the settings; the dirt changes every call.
    // Alpha kept; interlaced, the shake moves whole line pairs.
    long Img_OldMovie(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                      const OldMovieParams* params, int fieldMode);
    // Target := the source in blocks of blockSize px, each the mean of its
    // pixels, alpha included; below 2 a copy. Interlaced, blocks are taken
    // per field (half as tall in each).
    long Img_Mosaic(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                    int blockSize, int reserved, int fieldMode);
    // Target := a printed halftone: dots on a screen of cell 4 + 2 x cellStep px
    // at angleStep x 15 degrees, black on white or (colour) one screen per
    // channel, mixed with mixPercent of the original; alpha kept. Interlaced,
    // both lines of a pair get the same screen.
    long Img_HalfTone(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                      int colour, int cellStep, int angleStep, int mixPercent, int fieldMode);
    // In place: the picture fades to black where the mask map (maskA, or maskB
    // when null; the grey level in its first byte) is dark, by strength
    // (0..255); an odd mode inverts the map. The map is stretched to the
    // picture, row for row in memory order. Opaque result.
    long Img_MaskRGB32(void* picture, const void* maskA, const void* maskB, const tagPicProps* props,
                       const tagPicProps* maskProps, float strength, int mode, const RECT* srcRect,
                       const RECT* dstRect, int fieldMode);
    // In place: reveals the picture through the mask map as level (0..100)
    // rises, with a soft edge of softness (0..255) grey levels; the hidden part
    // becomes black (mode 0) or white (mode 1); invert runs the map from its
    // bright end. Map as for Img_MaskRGB32; opaque result; matte is not needed.
    long Img_HypMaskRGB32(void* picture, const void* maskA, const void* maskB, void* matte,
                          const tagPicProps* props, const tagPicProps* maskProps, float level, float softness,
                          int mode, int invert, const RECT* srcRect, const RECT* dstRect, int fieldMode);
    // Target := the source over its own shadow: the alpha shape moved by
    // (dx, dy) px, in colour (R<<24|G<<16|B<<8|A) at opacity (0..50, 50 full)
    // times the colour's alpha; dx runs right and dy down as shown. The
    // result's alpha covers picture and shadow. Interlaced, dy moves whole
    // line pairs. scratch is not needed.
    long Img_ShadowARGB32(const void* src, void* dst, void* scratch, const tagPicProps* props, float opacity,
                          int dx, int dy, DWORD colour, int fieldMode);
    // Bytes of the extra block Img_CK_MakeARGBImage needs for this picture.
    long Img_CK_GetRequiredBufferSize(const tagPicProps* props);
    // Target := the source with alpha from the key (see VM_CHROMA_KEY3):
    // 0 where the key matches fully, 255 where it does not, soft between,
    // never above the source's own alpha. extra (null: the instance's own)
    // holds the matte.
    long Img_CK_MakeARGBImage(const tagPicProps* props, const void* src, void* dst, const VM_CHROMA_KEY3* key,
                              void* extra);

    // Draws the source rectangle placed in space onto the target rectangle:
    // at zoom 1 one source pixel covers one target pixel, the centres meeting;
    // it is scaled, rotated, tilted and moved about the target centre; its alpha is kept and its edge is
    // soft over one target pixel. interpolation 1 nearest, else bilinear.
    // With fieldOrder and scaleFlag set, each field gets its own values (the
    // first of each pair for the field shown first: order 1 the top line's)
    // and reads only the same field of the source.
    long Img_PerspectiveCoeffARGB(const void* src, const tagPicProps* srcProps, const RECT* srcRect, int fieldOrder,
                                  int scaleFlag, int interpolation, void* dst, const tagPicProps* dstProps,
                                  const RECT* dstRect, const PerspectiveParams* params);
    // Draws the source turning over like a page: progress 0 lies flat, 1 has
    // turned away; the curled part shows the back colour and the page casts a
    // shadow on what lies below. Fields and interpolation as for perspective.
    long Img_PageCurlARGB(const void* src, const tagPicProps* srcProps, const RECT* srcRect, int fieldOrder,
                          int scaleFlag, int interpolation, void* dst, const tagPicProps* dstProps,
                          const RECT* dstRect, const PageCurlParams* params);
    // Draws the source as a picture in picture: cropped, scaled to size
    // percent, centred at the position (percent of the target, from the top
    // left as shown), with a frame and a half-dark drop shadow, all faded by
    // the transparency. Fields as for perspective.
    long Img_GeomRGB32(const void* src, const tagPicProps* srcProps, const RECT* srcRect, int fieldOrder,
                       int scaleFlag, int interpolation, void* dst, const tagPicProps* dstProps, const RECT* dstRect,
                       const GeomParams* params);

private:
    int Bands() const { return m_threads; }
    // Bands for operations that only stream memory: below about a million
    // pixels waking the workers costs more than it saves.
    int StreamBands(long pixels) const { return pixels >= (1L << 20) ? m_threads : 1; }
    // Scales or converts: 32-bit pictures through our resampler when ownFilter
    // names one of its filters (else -1), everything else through the scaler.
    long ScalePicture(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                      const RECT* srcRect, const RECT* dstRect, int flags, bool interlaced, int ownFilter);
    // Per-instance scratch that grows to the largest picture seen and then stays.
    uint8_t* Scratch(int slot, size_t bytes);

    bool m_gpu = false;
    int m_threads = 1;
    int m_width = 720;
    int m_height = 576;
    int m_fieldMode = 0;
    uint32_t m_noiseSeed = 0x9E3779B9u;  // the old-film dirt, new every frame
    float m_flicker = 1.0f;             // the old-film brightness, drifting between frames
    static constexpr int kMaxBands = 16;
    std::unique_ptr<ScalerCache[]> m_scalers;  // one per band: a context serves one thread
    struct ScratchBlock {
        uint8_t* data = nullptr;
        size_t size = 0;
    };
    ScratchBlock m_scratch[5];
};

// Library life: the application starts and ends the library once.
int InitConverterLib();
void ReleaseConverterLib();
// 1: the accelerated path is available (this library computes it on the CPU).
int IsConverterGpuEnabled();
// An initialised instance from the pool (arguments as Img_InitConverter); null on failure.
CImageConverter* GetConvInstance(int gpuRequest, int threads, HINSTANCE moduleInstance, int width, int height,
                                 int option, int fieldMode);
// Returns an instance to the pool; null is ignored.
void ReleaseConvInstance(CImageConverter* instance);
// Deletes the pooled instances nobody holds.
void ConverterPoolReleaseUnused();
