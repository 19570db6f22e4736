/*
 * Shows a clip's data as formatted text and lets a small part of it be edited. The constructor
 * copies the clip into m_Clip; FillFields turns that copy into the text members, and
 * DoDataExchange moves them to and from the controls. A handler that opens another dialog first
 * pulls the typed text into the copy, changes the copy, then refills the members from it, so
 * m_Clip is the one source of what is shown. The caller's clip is changed only in OnOK, through
 * ApplyEdits.
 */
#include "editing/ClipInfoDialog.h"

#include "editing/ClipAspectRatioDialog.h"
#include "editing/ClipFieldModeDialog.h"
#include "model/Timecode.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "platform/win32/Process.h"
#include "res/ClipDialogIds.h"

#include <algorithm>
#include <cstring>

namespace {

// Position i here is the index into m_Fields, so the number of ids must stay equal to kFieldCount:
// a missing one would leave a zero id at the end.
const int kInfoFieldIds[ClipInfoDialog::kFieldCount] = {
    IDC_INFO_FILE_NAME, IDC_INFO_FILE_TYPE, IDC_INFO_QUALITY, IDC_INFO_FIELDS, IDC_INFO_BITS,
    IDC_INFO_DIM, IDC_INFO_AUDIO, IDC_INFO_INITIAL_TC, IDC_INFO_FPS, IDC_INFO_SOURCE_IN,
    IDC_INFO_SOURCE_OUT, IDC_INFO_SOURCE_DURATION, IDC_INFO_SOURCE_FRAMES, IDC_INFO_TRIM_IN, IDC_INFO_TRIM_OUT,
    IDC_INFO_REL_IN, IDC_INFO_REL_OUT, IDC_INFO_DURATION, IDC_INFO_FRAMES, IDC_INFO_EFFECTS,
    IDC_INFO_SPEED, IDC_INFO_TL_START, IDC_INFO_TL_STOP, IDC_INFO_TL_DURATION, IDC_INFO_TL_FRAMES,
    IDC_INFO_INTERLACE, IDC_INFO_AR,
};

// A fixed text field of the record as a string, never reading past it.
CString FieldString(const char* field, size_t width)
{
    // A field filled to its last byte has no terminator, so the search for one stops at the width.
    return CString(field, static_cast<int>(strnlen(field, width)));
}

// The text cut to the field's width (keeping whole UTF-8 characters) and
// terminated.
void StoreField(char* field, size_t width, const CString& text)
{
    size_t length = std::min<size_t>(static_cast<size_t>(text.GetLength()), width - 1);
    const char* bytes = text;
    // Steps back while the first byte left out continues a character: for width 4, "abé" has 4
    // bytes and length 3, byte 3 is the second half of "é", so the length drops to 2 and "ab" is
    // stored.
    while (length > 0 && length < static_cast<size_t>(text.GetLength()) &&
           (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
        --length;
    // Clearing the whole field both ends the text and removes the tail of a longer old one.
    memset(field, 0, width);
    memcpy(field, bytes, length);
}

template <class... Args>
CString Text(const char* format, Args... args)
{
    CString text;
    text.Format(format, args...);
    return text;
}

struct TimeTexts {
    double rate;
    CTimecode At(double ms) const
    {
        CTimecode tc;
        tc.SetFrameRate(rate);
        tc.SetMilliseconds(ms);
        return tc;
    }
    CString Clock(double ms) const
    {
        CString text;
        At(ms).FormatClock(&text);
        return text;
    }
    CString Frame(double ms) const
    {
        CString text;
        At(ms).Format(&text);
        return text;
    }
    CString Frames(double ms) const
    {
        CString text;
        text.Format("%d", static_cast<int>(At(ms).GetFrames()));
        return text;
    }
};

// The part of the path after its last ".", upper-case; a dot in a folder name does not count.
CString FileTypeOf(const CString& path)
{
    const int dot = path.ReverseFind('.');
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    if (dot < 0 || dot < slash)
        return CString();
    CString type = path.Mid(dot + 1);
    type.MakeUpper();
    return type;
}

}  // namespace

BEGIN_MESSAGE_MAP(ClipInfoDialog, CCustomDialog)
    ON_BN_CLICKED(IDC_INFO_EXPLORE, OnExplore)
    ON_BN_CLICKED(IDC_INFO_FIELD_MODE, OnFieldMode)
    ON_BN_CLICKED(IDC_INFO_ASPECT, OnAspectRatio)
END_MESSAGE_MAP()

ClipInfoDialog::ClipInfoDialog(CWnd* parent, CComponent* clip)
    : CCustomDialog(IDD_CLIP_INFO, parent), m_pClip(clip)
{
    if (clip)
        m_Clip = *clip;
}

void ClipInfoDialog::SetField(int id, const CString& text)
{
    // An id that is not in the table changes nothing.
    for (int i = 0; i < kFieldCount; ++i)
        if (kInfoFieldIds[i] == id)
            m_Fields[i] = text;
}

void ClipInfoDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    for (int i = 0; i < kFieldCount; ++i)
        DDX_Text(pDX, kInfoFieldIds[i], m_Fields[i]);
    DDX_Text(pDX, IDC_INFO_TITLE, m_Title);
    DDX_Text(pDX, IDC_INFO_NOTE, m_Note);
    DDX_Text(pDX, IDC_INFO_TAPE, m_Tape);
}

BOOL ClipInfoDialog::OnInitDialog()
{
    // Filled first, so that a transfer made by the base class finds the texts in the members.
    FillFields();
    return CCustomDialog::OnInitDialog();
}

void ClipInfoDialog::FillFields()
{
    // Negative times show as 0; the clip keeps them.
    CComponent c;
    c = m_Clip;
    const CString path = FieldString(c.mediaPath, sizeof c.mediaPath);
    m_Title = FieldString(c.title, sizeof c.title);
    m_Note = FieldString(c.note, sizeof c.note);
    m_Tape = FieldString(c.tapeName, sizeof c.tapeName);
    // Values the clip lacks are skipped below, so an old text would remain after a refill.
    for (CString& field : m_Fields)
        field.Empty();

    CString text;
    if (c.live)
        text.Format("LIVE CLIP %d", c.liveInput + 1);
    else
        text = path;
    SetField(IDC_INFO_FILE_NAME, text);
    if (!path.IsEmpty())
        SetField(IDC_INFO_FILE_TYPE, FileTypeOf(path));

    // The clip's own rate times every text that follows; without one the default rate does.
    const double frameDuration = c.frameDuration;
    TimeTexts t{g_DefaultFrameRate};
    if (frameDuration > 0) {
        // frameDuration counts units of 100 ns: 400000 gives 25 frames a second, 333667 gives
        // 29.97.
        t.rate = 10000000.0 / frameDuration;
        SetField(IDC_INFO_FPS, Text("%2.2f", t.rate));
    }
    // Done before the values are read below, so the texts derived from them use the raised values
    // too.
    if (c.start < 0)
        c.start = 0;
    if (c.sourceIn < 0)
        c.sourceIn = 0;
    if (c.trimIn < 0)
        c.trimIn = 0;

    if (c.videoBitDepth > 0)
        SetField(IDC_INFO_BITS, Text("%d", c.videoBitDepth));
    if (c.width > 0 && c.height > 0)
        SetField(IDC_INFO_DIM, Text("%d x %d", c.width, c.height));
    if (c.audioChannels > 0)
        SetField(IDC_INFO_AUDIO, Text("%2.1f kHz,Channel %d,Bits %d", c.audioSampleRate / 1000.0,
                                           c.audioChannels, c.audioBitsPerSample));

    const double mediaStart = c.mediaStartTimecode;
    const double sourceIn = c.sourceIn;
    const double sourceDuration = c.sourceDuration;
    const double trimIn = c.trimIn;
    const double duration = c.duration;
    const double start = c.start;
    const double stop = c.stop;
    const double offset = static_cast<double>(m_TimecodeOffset);
    // Source times add the media's own start timecode, trim times do so only in the REL fields:
    // with a media start of 3600000, trim in 2000 and duration 5000, TRIM covers 2000 to 7000 and
    // REL 3602000 to 3607000, shown as timecode.
    SetField(IDC_INFO_INITIAL_TC, t.Clock(mediaStart));
    SetField(IDC_INFO_SOURCE_IN, t.Clock(mediaStart + sourceIn));
    SetField(IDC_INFO_SOURCE_OUT, t.Clock(mediaStart + sourceIn + sourceDuration));
    SetField(IDC_INFO_SOURCE_DURATION, t.Clock(sourceDuration));
    SetField(IDC_INFO_SOURCE_FRAMES, t.Frames(sourceDuration));
    SetField(IDC_INFO_TRIM_IN, t.Frame(trimIn));
    SetField(IDC_INFO_TRIM_OUT, t.Frame(trimIn + duration));
    SetField(IDC_INFO_REL_IN, t.Frame(mediaStart + trimIn));
    SetField(IDC_INFO_REL_OUT, t.Frame(mediaStart + trimIn + duration));
    SetField(IDC_INFO_DURATION, t.Frame(duration));
    SetField(IDC_INFO_FRAMES, t.Frames(duration));
    const float speed = c.speed;
    SetField(IDC_INFO_SPEED, Text("%2.2f ", speed * 100.0) + "%");
    // The offset moves both ends alike, so the duration is taken without it.
    SetField(IDC_INFO_TL_START, t.Frame(start + offset));
    SetField(IDC_INFO_TL_STOP, t.Frame(stop + offset));
    SetField(IDC_INFO_TL_DURATION, t.Frame(stop - start));
    SetField(IDC_INFO_TL_FRAMES, t.Frames(stop - start));

    const int32_t fieldMode = c.fieldMode;
    const char* const modes[] = {"Progr.", "Field1", "Field2"};
    // Guards the array; another value leaves the field empty.
    if (fieldMode >= 0 && fieldMode <= 2)
        SetField(IDC_INFO_INTERLACE, modes[fieldMode]);
    if (c.aspectX != 0 && c.aspectY != 0)
        SetField(IDC_INFO_AR, Text("%d/%d", c.aspectX, c.aspectY));
    else
        SetField(IDC_INFO_AR, "--");
    if (m_hWnd)
        UpdateData(FALSE);
}

void ClipInfoDialog::StoreTexts()
{
    StoreField(m_Clip.title, sizeof m_Clip.title, m_Title);
    StoreField(m_Clip.note, sizeof m_Clip.note, m_Note);
    StoreField(m_Clip.tapeName, sizeof m_Clip.tapeName, m_Tape);
}

void ClipInfoDialog::OnExplore()
{
    if (m_Clip.live)
        return;
    // The shell opens folders and documents, never a program with arguments:
    // the folder that holds the media file is opened.
    const CString path = FieldString(m_Clip.mediaPath, sizeof m_Clip.mediaPath);
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    // Covers a bare file name and a file right under a leading slash: neither gives a folder to
    // open.
    if (slash <= 0)
        return;
    const CString folder = path.Left(slash);
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = m_hWnd;
    info.lpVerb = "open";
    info.lpFile = folder;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExA(&info);
}

void ClipInfoDialog::OnFieldMode()
{
    // What the user typed so far survives the refill below.
    if (!UpdateData(TRUE))
        return;
    StoreTexts();
    ClipFieldModeDialog dialog(this);
    dialog.m_FieldMode = m_Clip.fieldMode;
    if (dialog.DoModal() == IDOK)
        m_Clip.fieldMode = dialog.m_FieldMode;
    FillFields();
}

void ClipInfoDialog::OnAspectRatio()
{
    if (!UpdateData(TRUE))
        return;
    // FillFields reloads the texts from m_Clip, so they must be stored there first, or the typing
    // would be lost.
    StoreTexts();
    ClipAspectRatioDialog dialog(this);
    dialog.m_RatioX = m_Clip.aspectX;
    dialog.m_RatioY = m_Clip.aspectY;
    if (dialog.DoModal() == IDOK) {
        // A ratio needs both numbers: 16 and 0 are stored as 0 and 0, which FillFields shows as
        // "--".
        const bool both = dialog.m_RatioX != 0 && dialog.m_RatioY != 0;
        m_Clip.aspectX = both ? static_cast<uint8_t>(dialog.m_RatioX) : 0;
        m_Clip.aspectY = both ? static_cast<uint8_t>(dialog.m_RatioY) : 0;
    }
    FillFields();
}

void ClipInfoDialog::OnOK()
{
    // A failed transfer returns before EndDialog, so the dialog stays open and the caller's clip
    // unchanged.
    if (!UpdateData(TRUE))
        return;
    StoreTexts();
    // Brings the texts back as they were cut by StoreField, so a caller reading m_Title sees what
    // was stored.
    FillFields();
    if (m_pClip)
        ApplyEdits(m_pClip);
    EndDialog(IDOK);
}

void ClipInfoDialog::ApplyEdits(CComponent* clip) const
{
    // Both sides are the same record type, so whole fields, terminator included, are copied; the
    // other members of the target keep their values.
    std::memcpy(clip->title, m_Clip.title, sizeof clip->title);
    std::memcpy(clip->note, m_Clip.note, sizeof clip->note);
    std::memcpy(clip->tapeName, m_Clip.tapeName, sizeof clip->tapeName);
    clip->fieldMode = m_Clip.fieldMode;
    clip->aspectX = m_Clip.aspectX;
    clip->aspectY = m_Clip.aspectY;
}
