/*
 * Reads and writes the remembered values of the clip dialogs, converts between milliseconds and
 * clock text, and attaches skinned buttons. Both registry calls build their subkey the same way,
 * so a value is read back from where it was written.
 */
#include "editing/ClipDialogSupport.h"

#include "model/Timecode.h"

namespace {

// One helper for the dialogs; its base is set again before every access,
// since any other user may have moved it.
CRegistryHelper& DialogRegistry()
{
    static CRegistryHelper helper;
    helper.SetBaseKey(HKEY_CURRENT_USER, "Software");
    return helper;
}

}  // namespace

CString ClipDialogSubkey(const char* dialogPart)
{
    // No separator is added, so `dialogPart` has to begin with its own backslash.
    CString subkey = "Qor\\Tessaro\\Configuration";
    subkey += dialogPart;
    return subkey;
}

int32_t ReadClipDialogValue(const char* dialogPart, const char* valueName, int32_t defaultValue)
{
    return DialogRegistry().GetDword(ClipDialogSubkey(dialogPart), valueName, defaultValue);
}

bool WriteClipDialogValue(const char* dialogPart, const char* valueName, int32_t value)
{
    return DialogRegistry().SetDword(ClipDialogSubkey(dialogPart), valueName, value);
}

CString ClockTextOf(double ms)
{
    CTimecode tc;
    tc.SetMilliseconds(ms);
    CString text;
    tc.FormatClock(&text);
    return text;
}

int32_t ClockTextMilliseconds(const CString& text)
{
    CTimecode tc;
    tc.Parse(text);
    return static_cast<int32_t>(tc.GetMilliseconds());
}

// `ids` and `buttons` run in parallel and must each hold `count` entries.
void DDX_SkinnedButtons(CDataExchange* pDX, const int* ids, CCustomCheckButton* buttons, int count)
{
    for (int i = 0; i < count; ++i)
        DDX_Control(pDX, ids[i], buttons[i]);
}
