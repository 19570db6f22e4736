/*
 * Lays the settings out as one flat block of 3848 bytes: 32-bit numbers, single-byte values and
 * fixed-length text, with no pointers and no virtual methods, so its bytes can be stored or handed
 * over as they stand. SetDefaults supplies the starting values, LoadFromRegistry falls back on
 * them value by value, and SaveToRegistry leaves the record itself unchanged. The assertions after
 * the struct turn a shifted offset into a compile error instead of a plug-in reading the wrong
 * field.
 */
#pragma once
#include <cstddef>
#include <cstdint>

// The program settings record. Natural alignment, not packed: device plug-ins
// receive the settings object's address and read it with this layout, so the
// offsets below are fixed. Kept value by value in the registry (the value
// names are the field names) or raw in "MainConfig.cfg".
struct CMainConfig {
    // Zeroes the record, then sets the values a fresh record starts from.
    void SetDefaults();
    // Reads the 96 registry values; a missing one takes its default. 0.
    int LoadFromRegistry();
    // Writes 95 values (useOnlyStereo is read only); failed writes ignored. 0.
    int SaveToRegistry() const;

    int32_t iSaveBeforeMovie;
    // The number in a reserved block's name is its offset in hex. These 800 bytes run from 4 up to
    // 804, where the next field is asserted to start.
    uint8_t reserved004[800];
    int32_t iAutoExTrimWinOnMovieOut;
    int32_t iAutoScrollSize;
    int32_t isAutoScrollEnabled;
    // This single byte sits at 816 and the next field needs an address divisible by 4, so the
    // compiler leaves 817 to 819 as padding. Adding a byte field here would move nothing, but
    // widening this one past four bytes would.
    int8_t isAutoAudioDissolve;
    int32_t iDefTrackAudioSizeY;
    int32_t iDefTrackVideoSizeY;
    int32_t iDefTrackEffectSizeY;
    int8_t iAutoPlayHiRange;
    // Text needs no alignment, so it starts at the odd offset 833, right after the byte before it,
    // and its 30 bytes end at 863.
    char sDefaultImageSize[30];
    int8_t iDisableOrizMove;
    int8_t iNumVidTraks;
    int8_t iNumAudTraks;
    int8_t iEnableAutoDissolve;
    int8_t iPlayMovieRange;
    int8_t iUseShiftToUnlock;
    int8_t iLinkChInClipMode;
    int8_t iDefTimeZoom;
    int8_t isShowVirtualClipWarning;
    int8_t iMulticamMode;
    int8_t iUseFrameScale;
    int32_t iMarkoutOffsetSec;
    // Hex 370 is 880, and 880 + 368 = 1248, the asserted offset of iViewMode.
    uint8_t reserved370[368];
    int32_t iViewMode;
    int32_t iThumbSort;
    int32_t iThumbSize;
    char sSystemDir[260];
    char sPrefDir[260];
    char sQorEncoderPath[260];
    char sQorConverterPath[260];
    char sDefaultTimelineLen[400];
    int32_t iScrubSize;
    int8_t isScrubRepeat;
    int8_t iDisableAudioPreview;
    // Two single bytes end at 2706, so two bytes of padding come first and this field lands on
    // 2708.
    int32_t iUseQorResampler;
    int32_t iUseFpsDecodingConversion;
    int32_t iUseMlMp4Mp4Splitter;
    int32_t iUseMlMp4MovSplitter;
    int32_t iScrubSeekDelay;
    int8_t iSingleImageExpMode;
    int32_t iLockLeftRightHandle;
    int8_t iPreviewMode;
    int8_t isScrubEnabled;
    int8_t iReleaseDeviceBeforeCall;
    int8_t iDisableScreenSaver;
    int8_t iUseMultiThreadMixer;
    int8_t iDisableVideoPreview;
    int8_t iPreviewAR;
    int8_t iEnableFrameBorder;
    int8_t iOverlayKeeperActive;     // set by the application, never stored
    int8_t iPauseScrubMode;
    int8_t iUseDefaultDirectSoundDevice;
    int8_t iAutoResizeClip;
    int8_t iPreservePosOnTrim;
    int8_t useOnlyStereo;
    int8_t iWaitQorCaptureEnd;
    int8_t iEnableWaveForm;
    int8_t iPrebufferMode;
    int8_t iPreviewUseLowRes;
    int8_t iDisablePreviewInMovieOut;
    int8_t iTCOverlay;
    int8_t iEnablePicons;
    int8_t iPreviewVmrType;
    int8_t iUseGpuAcc;
    int8_t iStopPlayerOnFrameLost;
    int8_t iAutoARResize;
    int8_t iTrimPreviewMode;
    int8_t iTrimPreviewAR;
    int8_t iUse32BitsMode;
    int8_t iWaitForFullBuffering;
    int8_t iTrimPreviewDevice;
    int8_t iTrimScaleMode;
    int8_t iTrimArCorrMode;
    int8_t iEnableFrameInOverlay;
    int32_t iOverlayPosX;
    int32_t iOverlayPosY;
    int8_t iShowSafeArea;
    int8_t iShowSafeTitleArea;
    int8_t iUseMp3Conversion;
    int8_t m_VideoConversion;
    int8_t iGotoFirstEffectFrame;
    int32_t iTrimWinPosX;
    int32_t iTrimWinPosY;
    int32_t iTrimWinDimX;
    int32_t iTrimWinDimY;
    // Hex 0AF4 is 2804, the end of the four trim window numbers that start at 2788. The 768 bytes
    // carry on to 3572.
    uint8_t reserved0AF4[768];
    int8_t iUseAviSplitter;
    int8_t iUseDvFilters;
    int8_t iUseWaveParser;
    int8_t iUseMpegDecoders;
    int8_t iEnableGraphSave;
    int8_t iUseDvEncoders;
    int8_t iUseMxfSourceFilter;
    int8_t iUseMpegIndex;
    int8_t iTrimGroupOnMinDuration;
    int8_t iDisableWatchFolder;
    int8_t iEnableAutoimportR1;
    int32_t iDefaultAutoImpSeconds;
    char sExternalDir[260];
};
// The total guards the tail as well: sExternalDir starts at 3588 and takes 260 bytes, which gives
// 3848 with no padding at the end.
static_assert(sizeof(CMainConfig) == 3848);
// The offsets checked from here on are mostly those where a run of fields changes size or follows
// a reserved block, so a slip is caught close to the field that caused it.
static_assert(offsetof(CMainConfig, iAutoExTrimWinOnMovieOut) == 804);
static_assert(offsetof(CMainConfig, iDefTrackAudioSizeY) == 820);
static_assert(offsetof(CMainConfig, sDefaultImageSize) == 833);
static_assert(offsetof(CMainConfig, iDisableOrizMove) == 863);
static_assert(offsetof(CMainConfig, iUseFrameScale) == 873);
static_assert(offsetof(CMainConfig, iMarkoutOffsetSec) == 876);
static_assert(offsetof(CMainConfig, iViewMode) == 1248);
static_assert(offsetof(CMainConfig, sSystemDir) == 1260);
static_assert(offsetof(CMainConfig, sDefaultTimelineLen) == 2300);
static_assert(offsetof(CMainConfig, iScrubSize) == 2700);
static_assert(offsetof(CMainConfig, iUseQorResampler) == 2708);
static_assert(offsetof(CMainConfig, iSingleImageExpMode) == 2728);
static_assert(offsetof(CMainConfig, iLockLeftRightHandle) == 2732);
static_assert(offsetof(CMainConfig, iPreviewMode) == 2736);
static_assert(offsetof(CMainConfig, useOnlyStereo) == 2749);
static_assert(offsetof(CMainConfig, iEnableFrameInOverlay) == 2768);
static_assert(offsetof(CMainConfig, iOverlayPosX) == 2772);
static_assert(offsetof(CMainConfig, iShowSafeArea) == 2780);
static_assert(offsetof(CMainConfig, iGotoFirstEffectFrame) == 2784);
static_assert(offsetof(CMainConfig, iTrimWinPosX) == 2788);
static_assert(offsetof(CMainConfig, iUseAviSplitter) == 3572);
static_assert(offsetof(CMainConfig, iEnableAutoimportR1) == 3582);
static_assert(offsetof(CMainConfig, iDefaultAutoImpSeconds) == 3584);
static_assert(offsetof(CMainConfig, sExternalDir) == 3588);
