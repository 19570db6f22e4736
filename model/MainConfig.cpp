/*
 * Fills, loads and saves the settings record by walking one table instead of naming each member in
 * code. A row ties a member's byte offset to its registry value name, subkey, kind and two
 * defaults; SetDefaults writes the fresh ones, LoadFromRegistry reads stored values with the row's
 * fallback, and SaveToRegistry writes members back. Load and save share one registry helper and
 * set its base key before touching a field. A new setting under an existing subkey needs a member,
 * a row and a higher row count, but no new load or save code.
 */
#include "model/MainConfig.h"

#include "model/RegistryHelper.h"

#include <cstring>

namespace {

// The kind decides how many bytes are moved at the row's offset: four, one, or the row's width. It
// must match the member's type: a one-byte member listed as SETTING_INT32 would have the three
// bytes after it overwritten.
enum SettingKind : uint8_t { SETTING_INT32, SETTING_INT8, SETTING_TEXT };

// The values index kSubkeySuffix, so the two lists must keep the same order. A new subkey also
// needs an entry in kSubkeyOrder, or the load and save loops pass its rows by.
enum SettingKey : uint8_t {
    KEY_CONFIGURATION,   // the configuration key itself
    KEY_PROGRAM,
    KEY_PLAYER,
    KEY_TIMELINE,
    KEY_REPOSITORY,
    KEY_ADVANCE,
};

constexpr const char* kConfigurationKey = "Qor\\Tessaro\\Configuration";
constexpr const char* kSubkeySuffix[] = {"", "\\Program", "\\Player", "\\Timeline", "\\Repository", "\\Advance"};

// One stored setting. A value missing from the registry takes `fallback`;
// a fresh record (SetDefaults) takes `fresh`.
struct SettingField {
    const char* name;
    SettingKey key;
    SettingKind kind;
    size_t offset;
    size_t width;               // bytes of a text field
    // The two numbers serve the integer kinds and are 0 in text rows; the two pointers below serve
    // text rows and are null in the others.
    int32_t fallback;
    int32_t fresh;
    const char* fallbackText;
    const char* freshText;
};

// The member's own name becomes the registry value name, so renaming a member makes settings
// stored under the old name unreachable. The initialisers are positional and must follow the order
// of SettingField.
#define INT32_FIELD(f, k, d, s) {#f, k, SETTING_INT32, offsetof(CMainConfig, f), 0, d, s, nullptr, nullptr}
#define INT8_FIELD(f, k, d, s) {#f, k, SETTING_INT8, offsetof(CMainConfig, f), 0, d, s, nullptr, nullptr}
// The width comes from sizeof, so the member must be a char array; for a pointer it would be the
// size of the pointer, not the room for text.
#define TEXT_FIELD(f, k, d, s) \
    {#f, k, SETTING_TEXT, offsetof(CMainConfig, f), sizeof(CMainConfig::f), 0, 0, d, s}

// The third argument is the fallback and the fourth the fresh value, and they can differ:
// iScrubSize is 80 after SetDefaults but 1 after a load that finds no stored value.
const SettingField kSettingFields[] = {
    INT32_FIELD(iSaveBeforeMovie, KEY_PROGRAM, 0, 0),
    INT32_FIELD(iAutoExTrimWinOnMovieOut, KEY_PROGRAM, 0, 0),
    INT32_FIELD(iAutoScrollSize, KEY_TIMELINE, 100, 100),
    INT32_FIELD(isAutoScrollEnabled, KEY_TIMELINE, 1, 1),
    INT8_FIELD(isAutoAudioDissolve, KEY_TIMELINE, 1, 1),
    INT32_FIELD(iDefTrackAudioSizeY, KEY_TIMELINE, 30, 30),
    INT32_FIELD(iDefTrackVideoSizeY, KEY_TIMELINE, 30, 30),
    INT32_FIELD(iDefTrackEffectSizeY, KEY_TIMELINE, 20, 20),
    INT8_FIELD(iAutoPlayHiRange, KEY_TIMELINE, 1, 1),
    TEXT_FIELD(sDefaultImageSize, KEY_TIMELINE, "00:00:10:00", "00:00:10:00"),
    INT8_FIELD(iDisableOrizMove, KEY_TIMELINE, 0, 0),
    INT8_FIELD(iNumVidTraks, KEY_TIMELINE, 6, 6),
    INT8_FIELD(iNumAudTraks, KEY_TIMELINE, 8, 8),
    INT8_FIELD(iEnableAutoDissolve, KEY_TIMELINE, 0, 0),
    INT8_FIELD(iPlayMovieRange, KEY_TIMELINE, 1, 1),
    INT8_FIELD(iUseShiftToUnlock, KEY_TIMELINE, 1, 0),
    INT8_FIELD(iLinkChInClipMode, KEY_TIMELINE, 1, 0),
    INT8_FIELD(iDefTimeZoom, KEY_TIMELINE, 9, 9),
    INT8_FIELD(isShowVirtualClipWarning, KEY_TIMELINE, 0, 0),
    INT8_FIELD(iMulticamMode, KEY_TIMELINE, 1, 0),
    INT8_FIELD(iUseFrameScale, KEY_TIMELINE, 0, 0),
    INT32_FIELD(iMarkoutOffsetSec, KEY_TIMELINE, 0, 0),
    INT32_FIELD(iViewMode, KEY_REPOSITORY, 0, 0),
    INT32_FIELD(iThumbSort, KEY_REPOSITORY, 0, 0),
    INT32_FIELD(iThumbSize, KEY_REPOSITORY, 1, 1),
    TEXT_FIELD(sSystemDir, KEY_REPOSITORY, "c:\\", ""),
    TEXT_FIELD(sPrefDir, KEY_REPOSITORY, "c:\\", ""),
    TEXT_FIELD(sQorEncoderPath, KEY_PROGRAM, "C:\\Programmi\\QOR\\qorEncoder\\qorEncoder.exe", ""),
    TEXT_FIELD(sQorConverterPath, KEY_PROGRAM, "C:\\Programmi\\QOR\\qorBatchConverter\\qorBatchConverter.exe", ""),
    TEXT_FIELD(sDefaultTimelineLen, KEY_TIMELINE, "00:10:00:00", "00:10:00:00"),
    INT32_FIELD(iScrubSize, KEY_PLAYER, 1, 80),
    INT8_FIELD(isScrubRepeat, KEY_PLAYER, 1, 1),
    INT8_FIELD(iDisableAudioPreview, KEY_PLAYER, 0, 0),
    INT32_FIELD(iUseQorResampler, KEY_PLAYER, 1, 1),
    INT32_FIELD(iUseFpsDecodingConversion, KEY_PLAYER, 0, 0),
    INT32_FIELD(iUseMlMp4Mp4Splitter, KEY_ADVANCE, 1, 1),
    INT32_FIELD(iUseMlMp4MovSplitter, KEY_ADVANCE, 1, 1),
    INT32_FIELD(iScrubSeekDelay, KEY_ADVANCE, 0, 0),
    INT8_FIELD(iSingleImageExpMode, KEY_PLAYER, 1, 0),
    INT32_FIELD(iLockLeftRightHandle, KEY_TIMELINE, 0, 0),
    INT8_FIELD(iPreviewMode, KEY_PLAYER, 0, 0),
    INT8_FIELD(isScrubEnabled, KEY_PLAYER, 0, 0),
    INT8_FIELD(iReleaseDeviceBeforeCall, KEY_PROGRAM, 1, 0),
    INT8_FIELD(iDisableScreenSaver, KEY_PLAYER, 1, 0),
    INT8_FIELD(iUseMultiThreadMixer, KEY_PLAYER, 1, 1),
    INT8_FIELD(iDisableVideoPreview, KEY_PLAYER, 0, 0),
    INT8_FIELD(iPreviewAR, KEY_PLAYER, 0, 0),
    INT8_FIELD(iEnableFrameBorder, KEY_PLAYER, 1, 1),
    INT8_FIELD(iPauseScrubMode, KEY_PLAYER, 1, 0),
    INT8_FIELD(iUseDefaultDirectSoundDevice, KEY_PLAYER, 1, 0),
    INT8_FIELD(iAutoResizeClip, KEY_TIMELINE, 0, 0),
    INT8_FIELD(iPreservePosOnTrim, KEY_TIMELINE, 1, 1),
    INT8_FIELD(useOnlyStereo, KEY_CONFIGURATION, 1, 0),
    INT8_FIELD(iWaitQorCaptureEnd, KEY_TIMELINE, 1, 0),
    INT8_FIELD(iEnableWaveForm, KEY_TIMELINE, 1, 0),
    INT8_FIELD(iPrebufferMode, KEY_PLAYER, 2, 0),
    INT8_FIELD(iPreviewUseLowRes, KEY_PLAYER, 1, 0),
    INT8_FIELD(iDisablePreviewInMovieOut, KEY_PLAYER, 1, 0),
    INT8_FIELD(iTCOverlay, KEY_PLAYER, 0, 0),
    INT8_FIELD(iEnablePicons, KEY_TIMELINE, 1, 1),
    INT8_FIELD(iPreviewVmrType, KEY_PLAYER, 0, 0),
    INT8_FIELD(iUseGpuAcc, KEY_PLAYER, 1, 0),
    INT8_FIELD(iStopPlayerOnFrameLost, KEY_PLAYER, 0, 0),
    INT8_FIELD(iAutoARResize, KEY_TIMELINE, 0, 0),
    INT8_FIELD(iTrimPreviewMode, KEY_PLAYER, 0, 0),
    INT8_FIELD(iTrimPreviewAR, KEY_PLAYER, 0, 0),
    INT8_FIELD(iUse32BitsMode, KEY_PLAYER, 0, 0),
    INT8_FIELD(iWaitForFullBuffering, KEY_PLAYER, 0, 0),
    INT8_FIELD(iTrimPreviewDevice, KEY_PLAYER, 0, 0),
    INT8_FIELD(iTrimScaleMode, KEY_PLAYER, 0, 0),
    INT8_FIELD(iTrimArCorrMode, KEY_PLAYER, 0, 0),
    INT8_FIELD(iEnableFrameInOverlay, KEY_PLAYER, 1, 1),
    INT32_FIELD(iOverlayPosX, KEY_PLAYER, 50, 50),
    INT32_FIELD(iOverlayPosY, KEY_PLAYER, 93, 93),
    INT8_FIELD(iShowSafeArea, KEY_PLAYER, 0, 0),
    INT8_FIELD(iShowSafeTitleArea, KEY_PLAYER, 0, 0),
    INT8_FIELD(iUseMp3Conversion, KEY_REPOSITORY, 1, 0),
    INT8_FIELD(m_VideoConversion, KEY_REPOSITORY, 0, 0),
    INT8_FIELD(iGotoFirstEffectFrame, KEY_PLAYER, 0, 0),
    INT32_FIELD(iTrimWinPosX, KEY_TIMELINE, 100, 100),
    INT32_FIELD(iTrimWinPosY, KEY_TIMELINE, 100, 100),
    INT32_FIELD(iTrimWinDimX, KEY_TIMELINE, 600, 600),
    INT32_FIELD(iTrimWinDimY, KEY_TIMELINE, 600, 600),
    INT8_FIELD(iUseAviSplitter, KEY_ADVANCE, 1, 1),
    INT8_FIELD(iUseDvFilters, KEY_ADVANCE, 1, 1),
    INT8_FIELD(iUseWaveParser, KEY_ADVANCE, 1, 1),
    INT8_FIELD(iUseMpegDecoders, KEY_ADVANCE, 1, 1),
    INT8_FIELD(iEnableGraphSave, KEY_ADVANCE, 0, 1),
    INT8_FIELD(iUseDvEncoders, KEY_ADVANCE, 1, 1),
    INT8_FIELD(iUseMxfSourceFilter, KEY_ADVANCE, 1, 1),
    INT8_FIELD(iUseMpegIndex, KEY_ADVANCE, 0, 0),
    INT8_FIELD(iTrimGroupOnMinDuration, KEY_ADVANCE, 1, 0),
    INT8_FIELD(iDisableWatchFolder, KEY_ADVANCE, 0, 0),
    INT8_FIELD(iEnableAutoimportR1, KEY_ADVANCE, 0, 0),
    INT32_FIELD(iDefaultAutoImpSeconds, KEY_ADVANCE, 40, 50),
    TEXT_FIELD(sExternalDir, KEY_ADVANCE, "c:\\exp\\", "c:\\exp\\"),
};

#undef INT32_FIELD
#undef INT8_FIELD
#undef TEXT_FIELD

// Stops the build when a row is added or dropped without this number being changed too.
static_assert(sizeof(kSettingFields) / sizeof(kSettingFields[0]) == 96);

// The settings code shares one helper, as every module of the program does.
CRegistryHelper& SettingsRegistry()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // modules are constructed.
    static CRegistryHelper helper;
    return helper;
}

uint8_t* FieldAt(CMainConfig* config, const SettingField& field)
{
    // The cast comes before the addition because the offset is in bytes; added to the typed
    // pointer it would step over whole CMainConfig objects.
    return reinterpret_cast<uint8_t*>(config) + field.offset;
}

const uint8_t* FieldAt(const CMainConfig* config, const SettingField& field)
{
    return reinterpret_cast<const uint8_t*>(config) + field.offset;
}

// The text cut to the field's width with its terminator: the store may have
// been edited by hand.
void StoreText(uint8_t* field, size_t width, const char* text)
{
    // Width must be at least 1, or width - 1 wraps to a huge limit. With width 4, "abcde" gives
    // length 3 and is stored as "abc" plus a zero; clearing the whole field first also wipes the
    // tail of a longer earlier text.
    size_t length = strnlen(text, width - 1);
    memset(field, 0, width);
    memcpy(field, text, length);
}

CString SubkeyOf(SettingKey key)
{
    CString subkey = kConfigurationKey;
    // KEY_PLAYER is 2, which picks "\\Player" and gives "Qor\\Tessaro\\Configuration\\Player";
    // KEY_CONFIGURATION adds an empty suffix and leaves the configuration key itself.
    subkey += kSubkeySuffix[key];
    return subkey;
}

void LoadField(CMainConfig* config, const SettingField& field, const CString& subkey)
{
    const CRegistryHelper& registry = SettingsRegistry();
    uint8_t* target = FieldAt(config, field);
    switch (field.kind) {
    case SETTING_INT32: {
        int32_t value = registry.GetDword(subkey, field.name, field.fallback);
        // Copied as bytes, since target is only a byte pointer into the record.
        memcpy(target, &value, sizeof value);
        break;
    }
    case SETTING_INT8: {
        // Only the low byte is kept, then read as signed: 300 (0x12C) becomes 44, and 255 becomes
        // -1.
        int32_t value = registry.GetDword(subkey, field.name, field.fallback);
        *reinterpret_cast<int8_t*>(target) = static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
        break;
    }
    case SETTING_TEXT: {
        CString text;
        registry.GetString(subkey, field.name, field.fallbackText, text);
        StoreText(target, field.width, text);
        break;
    }
    }
}

void SaveField(const CMainConfig* config, const SettingField& field, const CString& subkey)
{
    const CRegistryHelper& registry = SettingsRegistry();
    const uint8_t* source = FieldAt(config, field);
    switch (field.kind) {
    case SETTING_INT32: {
        int32_t value = 0;
        memcpy(&value, source, sizeof value);
        registry.SetDword(subkey, field.name, value);
        break;
    }
    case SETTING_INT8:
        // The signed read widens a stored byte of 0xFF to -1, whose low byte is again 0xFF, so
        // LoadField gets the same member value back.
        registry.SetDword(subkey, field.name, *reinterpret_cast<const int8_t*>(source));
        break;
    case SETTING_TEXT: {
        const char* text = reinterpret_cast<const char*>(source);
        // The length is bounded by the field's width, so a field filled to its last byte without a
        // terminator is not read past its end.
        registry.SetString(subkey, field.name, CString(text, static_cast<int>(strnlen(text, field.width))));
        break;
    }
    }
}

// The subkeys that the load and save loops visit. KEY_CONFIGURATION is not among them;
// LoadFromRegistry reads its rows in a separate loop.
constexpr SettingKey kSubkeyOrder[] = {KEY_PROGRAM, KEY_PLAYER, KEY_TIMELINE, KEY_REPOSITORY, KEY_ADVANCE};

} // namespace

void CMainConfig::SetDefaults()
{
    // Clears the whole object, so members that have no row in the table end up zero. This must
    // come before the loop, which would otherwise have its values wiped.
    memset(static_cast<void*>(this), 0, sizeof *this);
    for (const SettingField& field : kSettingFields) {
        uint8_t* target = FieldAt(this, field);
        switch (field.kind) {
        case SETTING_INT32:
            memcpy(target, &field.fresh, sizeof field.fresh);
            break;
        case SETTING_INT8:
            *reinterpret_cast<int8_t*>(target) = static_cast<int8_t>(field.fresh);
            break;
        case SETTING_TEXT:
            StoreText(target, field.width, field.freshText);
            break;
        }
    }
}

// Assigns every member that has a row, from the store or from the row's fallback, so these need no
// SetDefaults first. Members without a row keep what they held.
int CMainConfig::LoadFromRegistry()
{
    SettingsRegistry().SetBaseKey(HKEY_CURRENT_USER, "Software");
    for (const SettingField& field : kSettingFields)
        if (field.key == KEY_CONFIGURATION)
            LoadField(this, field, SubkeyOf(KEY_CONFIGURATION));
    // Going subkey by subkey builds each path once and passes over the table five times, so rows
    // may stand in the table in any order.
    for (SettingKey key : kSubkeyOrder) {
        CString subkey = SubkeyOf(key);
        for (const SettingField& field : kSettingFields)
            if (field.key == key)
                LoadField(this, field, subkey);
    }
    return 0;
}

// Writes the rows of the subkeys in kSubkeyOrder, each under the path and value name that
// LoadFromRegistry uses, so a later load finds them.
int CMainConfig::SaveToRegistry() const
{
    // Set here as well as in the load, so that saving does not depend on a load having run before.
    SettingsRegistry().SetBaseKey(HKEY_CURRENT_USER, "Software");
    for (SettingKey key : kSubkeyOrder) {
        CString subkey = SubkeyOf(key);
        for (const SettingField& field : kSettingFields)
            if (field.key == key)
                SaveField(this, field, subkey);
    }
    return 0;
}
