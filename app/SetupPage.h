#pragma once
// The base of the settings dialog's pages: a panel whose controls each edit
// one program setting. A page describes its controls in a table; the base
// fills them from the settings when it is shown (values brought into their
// ranges first, so a damaged registry store never reaches a control), and
// writes every value back into the registry on every change of a control:
// check boxes on click, combo boxes on selection, number and text fields when
// they lose the focus, spin buttons on every step.

#include "app/ChildDialog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CMainConfig;

// What a change of the control asks for besides saving.
enum class SetupAction { None, RestartPreview, ScreenSaver, RestartWarning, FrameScale };

enum class SetupKind { Check, Choice, Number, Text };

struct SetupField {
    int control;
    SetupKind kind;
    size_t offset;        // of the setting in CMainConfig
    size_t size;          // 1 or 4 for numbers; the text field's width
    int minValue;         // checks 0..1; choices 0..count-1
    int maxValue;
    UINT choices;         // string of the combo's items, "|"-separated (0: the page fills it)
    int spin;             // the number's spin button, 0 for none
    SetupAction action;
};

#define SETUP_SETTING(field) offsetof(CMainConfig, field), sizeof(CMainConfig::field)

// Fills a combo box from a string whose items are separated by "|".
void FillChoices(CWnd* combo, UINT stringId);
// The setting as an int, brought into [min, max].
int ReadSetting(const CMainConfig& config, const SetupField& field);
void WriteSetting(CMainConfig& config, const SetupField& field, int value);
std::string ReadTextSetting(const CMainConfig& config, const SetupField& field);
void WriteTextSetting(CMainConfig& config, const SetupField& field, const char* text);
// Every field of the table brought into its range, in the settings themselves.
void ClampSettings(CMainConfig& config, const SetupField* fields, size_t count);

class CSetupPage : public CChildDialog {
public:
    CSetupPage(int templateId, CWnd* host, const SetupField* fields, size_t count);

    // Rereads the settings and shows them.
    void ShowChild(CWnd* parent) override;
    // Takes every control into the settings and saves them; FALSE when a
    // control could not be read.
    BOOL SaveSettings();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // What a page does after the save of a change (the table's action).
    virtual void OnSettingChanged(const SetupField& field);

    const SetupField* FindField(int control) const;
    std::vector<int> m_Values;
    std::vector<CString> m_Texts;

private:
    void LoadFromSettings();
    void StoreToSettings();
    void ChangeField(const SetupField& field);
    // Takes a number field's text into its range and writes the result back.
    void ClampNumberField(const SetupField& field);

    const SetupField* m_Fields;
    size_t m_Count;
    bool m_Clamping = false;
};
