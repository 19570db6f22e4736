/*
 * Moves program settings between CMainConfig and the controls of a page, driven by a table of
 * SetupField rows. Showing a page goes from the registry through g_AppConfig into m_Values and
 * m_Texts and then to the controls; a change goes the same way back and ends in OnSettingChanged.
 * Both vectors run parallel to the table, so one index means the same setting in all three. The
 * conversion functions reach a setting by its byte offset and keep numbers within the row's range
 * in both directions.
 */
#include "app/SetupPage.h"

#include "model/AppConfig.h"
#include "platform/ui/DataExchange.h"

#include <algorithm>
#include <cstring>

void FillChoices(CWnd* combo, UINT stringId)
{
    if (!combo || !combo->m_hWnd)
        return;
    combo->SendMessage(CB_RESETCONTENT);
    CString all;
    all.LoadString(stringId);
    std::string items = all.GetString();
    size_t start = 0;
    while (start <= items.size()) {
        // After the last separator find answers npos, which min turns into the end of the string.
        // "A|B" gives "A" and "B", then start becomes 4, past the size of 3, and the loop ends.
        const size_t end = std::min(items.find('|', start), items.size());
        const std::string item = items.substr(start, end - start);
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        start = end + 1;
    }
}

int ReadSetting(const CMainConfig& config, const SetupField& field)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&config) + field.offset;
    int value = 0;
    // The single byte is signed: a stored 0xFF reads as -1 and becomes 0 in a 0..1 field. Any
    // other size is read as four bytes, so a numeric row must describe a setting of 1 or 4 bytes.
    if (field.size == 1) {
        int8_t v;
        std::memcpy(&v, bytes, 1);
        value = v;
    } else {
        int32_t v;
        std::memcpy(&v, bytes, 4);
        value = v;
    }
    return std::clamp(value, field.minValue, field.maxValue);
}

void WriteSetting(CMainConfig& config, const SetupField& field, int value)
{
    auto* bytes = reinterpret_cast<uint8_t*>(&config) + field.offset;
    // Clamped before it is narrowed: 300 for a one-byte 0..10 setting is stored as 10, not as its
    // low byte 44.
    value = std::clamp(value, field.minValue, field.maxValue);
    if (field.size == 1) {
        const int8_t v = static_cast<int8_t>(value);
        std::memcpy(bytes, &v, 1);
    } else {
        const int32_t v = value;
        std::memcpy(bytes, &v, 4);
    }
}

std::string ReadTextSetting(const CMainConfig& config, const SetupField& field)
{
    const char* text = reinterpret_cast<const char*>(&config) + field.offset;
    // The length is bounded by the field's width, so a stored text without a terminator is not
    // read past its end.
    return std::string(text, strnlen(text, field.size));
}

void WriteTextSetting(CMainConfig& config, const SetupField& field, const char* text)
{
    char* target = reinterpret_cast<char*>(&config) + field.offset;
    // Clearing the whole field and copying one byte less than its width keeps the last byte zero:
    // a field of 8 holds at most 7 bytes of text. A null text empties it.
    std::memset(target, 0, field.size);
    std::strncpy(target, text ? text : "", field.size - 1);
}

void ClampSettings(CMainConfig& config, const SetupField* fields, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // ReadTextSetting answers a copy, so clearing the field in WriteTextSetting cannot wipe
        // the text being written back. The round trip also restores a missing terminator.
        if (fields[i].kind == SetupKind::Text)
            WriteTextSetting(config, fields[i], ReadTextSetting(config, fields[i]).c_str());
        else
            WriteSetting(config, fields[i], ReadSetting(config, fields[i]));
    }
}

// The table is kept by pointer, not copied, so it must outlive the page.
CSetupPage::CSetupPage(int templateId, CWnd* host, const SetupField* fields, size_t count)
    : CChildDialog(templateId, host), m_Values(count, 0), m_Texts(count), m_Fields(fields), m_Count(count)
{
}

const SetupField* CSetupPage::FindField(int control) const
{
    for (size_t i = 0; i < m_Count; ++i)
        if (m_Fields[i].control == control)
            return &m_Fields[i];
    return nullptr;
}

BOOL CSetupPage::OnInitDialog()
{
    CChildDialog::OnInitDialog();
    for (size_t i = 0; i < m_Count; ++i) {
        const SetupField& field = m_Fields[i];
        if (field.kind == SetupKind::Choice && field.choices)
            FillChoices(GetDlgItem(field.control), field.choices);
        if (field.spin)
            if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(field.spin)))
                spin->SetRange32(field.minValue, field.maxValue);
    }
    return TRUE;
}

void CSetupPage::ShowChild(CWnd* parent)
{
    CChildDialog::ShowChild(parent);
    // The overlay keeper's flag lives only in memory; rereading the
    // registry must not forget that the keeper holds the overlay.
    const int8_t keeper = g_AppConfig.m_MainConfig.iOverlayKeeperActive;
    g_AppConfig.Load();
    g_AppConfig.m_MainConfig.iOverlayKeeperActive = keeper;
    // The order matters: DoDataExchange fills the controls from m_Values and m_Texts, so these
    // must be reloaded before UpdateData(FALSE).
    LoadFromSettings();
    UpdateData(FALSE);
}

void CSetupPage::LoadFromSettings()
{
    const CMainConfig& config = g_AppConfig.m_MainConfig;
    for (size_t i = 0; i < m_Count; ++i) {
        if (m_Fields[i].kind == SetupKind::Text)
            m_Texts[i] = ReadTextSetting(config, m_Fields[i]).c_str();
        else
            m_Values[i] = ReadSetting(config, m_Fields[i]);
    }
}

void CSetupPage::StoreToSettings()
{
    CMainConfig& config = g_AppConfig.m_MainConfig;
    for (size_t i = 0; i < m_Count; ++i) {
        if (m_Fields[i].kind == SetupKind::Text)
            WriteTextSetting(config, m_Fields[i], m_Texts[i]);
        else
            WriteSetting(config, m_Fields[i], m_Values[i]);
    }
}

void CSetupPage::DoDataExchange(CDataExchange* pDX)
{
    CChildDialog::DoDataExchange(pDX);
    for (size_t i = 0; i < m_Count; ++i) {
        const SetupField& field = m_Fields[i];
        // A row whose control is not in the dialog keeps the value loaded from the settings, and
        // StoreToSettings writes that value back.
        if (!GetDlgItem(field.control))
            continue;
        switch (field.kind) {
        case SetupKind::Check: DDX_Check(pDX, field.control, m_Values[i]); break;
        case SetupKind::Choice: DDX_CBIndex(pDX, field.control, m_Values[i]); break;
        case SetupKind::Number: DDX_Text(pDX, field.control, m_Values[i]); break;
        case SetupKind::Text: DDX_Text(pDX, field.control, m_Texts[i]); break;
        }
        // A number out of its range was already brought into it when the field
        // lost the focus; a stray one is kept within it here as well.
        if (field.kind != SetupKind::Text)
            m_Values[i] = std::clamp(m_Values[i], field.minValue, field.maxValue);
    }
}

BOOL CSetupPage::SaveSettings()
{
    if (!UpdateData(TRUE))
        return FALSE;
    // The whole table is stored, not just the field that changed. When the controls could not be
    // read, neither the settings nor the registry are touched.
    StoreToSettings();
    g_AppConfig.SaveMainConfig();
    return TRUE;
}

void CSetupPage::ChangeField(const SetupField& field)
{
    // The hook runs only after a successful save, so a page's action finds the new value already
    // in the settings.
    if (SaveSettings())
        OnSettingChanged(field);
}

void CSetupPage::OnSettingChanged(const SetupField&) {}

void CSetupPage::ClampNumberField(const SetupField& field)
{
    CString text;
    GetDlgItemText(field.control, text);
    char* end = nullptr;
    const long typed = std::strtol(text, &end, 10);
    // Text that does not start with a number counts as the minimum. In a 2..200 field "abc"
    // becomes 2, "12x" becomes 12 and "300" becomes 200; the field is rewritten only when its text
    // differs from the result.
    long value = (end == text.GetString()) ? field.minValue : typed;
    value = std::clamp<long>(value, field.minValue, field.maxValue);
    CString shown;
    shown.Format("%ld", value);
    if (shown != text)
        SetDlgItemText(field.control, shown);
}

BOOL CSetupPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int control = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Menu and accelerator commands arrive with lParam 0, so one that shares its number with a
    // control is not taken for a change of that control.
    if (const SetupField* field = lParam ? FindField(control) : nullptr) {
        const bool changed = (field->kind == SetupKind::Check && code == BN_CLICKED) ||
                             (field->kind == SetupKind::Choice && code == CBN_SELCHANGE) ||
                             ((field->kind == SetupKind::Number || field->kind == SetupKind::Text) &&
                              code == EN_KILLFOCUS);
        if (changed) {
            // Writing the clamped text back may move the focus again; the
            // field is taken once.
            if (m_Clamping)
                return TRUE;
            m_Clamping = true;
            // The text is corrected before ChangeField, which reads it again through UpdateData.
            // The flag stays set through the save and the page's action, so a focus loss raised by
            // either is swallowed too.
            if (field->kind == SetupKind::Number)
                ClampNumberField(*field);
            ChangeField(*field);
            m_Clamping = false;
            return TRUE;
        }
    }
    return CChildDialog::OnCommand(wParam, lParam);
}

BOOL CSetupPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS) {
        for (size_t i = 0; i < m_Count; ++i) {
            const SetupField& field = m_Fields[i];
            if (field.spin == 0 || field.spin != int(header->idFrom))
                continue;
            const auto* updown = reinterpret_cast<const NMUPDOWN*>(lParam);
            // A number typed but not yet left is taken in first, so the step starts from what the
            // field shows.
            ClampNumberField(field);
            if (!UpdateData(TRUE))
                break;
            m_Values[i] = std::clamp(m_Values[i] + updown->iDelta, field.minValue, field.maxValue);
            // The new value must be in the control before ChangeField, whose UpdateData(TRUE)
            // would otherwise read the old number back. With a range of 2..200, a step of 5 from
            // 198 gives 200.
            UpdateData(FALSE);
            ChangeField(field);
            if (pResult)
                *pResult = 1;   // the field holds the value; the spin keeps no position of its own
            return TRUE;
        }
    }
    return CChildDialog::OnNotify(wParam, lParam, pResult);
}
