#pragma once
// The five pages of the settings dialog: the program page, the timeline
// page, the read-only list of keyboard shortcuts, the VU-meter page and the
// multicam page.

#include "app/SetupPage.h"

#include <functional>
#include <string>

// How the program page asks for a file; the parameters are the title, the
// initial folder and the path chosen (in and out). TRUE when one was chosen.
using SetupBrowseFunction = std::function<BOOL(CWnd* owner, const char* title, const char* folder, CString& path)>;
BOOL BrowseForProgramFile(CWnd* owner, const char* title, const char* folder, CString& path);

class SetupProgram : public CSetupPage {
public:
    explicit SetupProgram(CWnd* host);
    // Tests put their own here; the default is BrowseForProgramFile.
    static SetupBrowseFunction s_Browse;

protected:
    BOOL OnInitDialog() override;
    void OnSettingChanged(const SetupField& field) override;
    afx_msg void OnBrowseConverter();
    afx_msg void OnBrowseEncoder();
    afx_msg void OnOverlayKeeper();
    DECLARE_MESSAGE_MAP()

private:
    void Browse(int field, UINT title);
};

class SetupTimeline : public CSetupPage {
public:
    explicit SetupTimeline(CWnd* host);

protected:
    BOOL OnInitDialog() override;
    void OnSettingChanged(const SetupField& field) override;
};

class SetupKeyboard : public CChildDialog {
public:
    explicit SetupKeyboard(CWnd* host);

protected:
    BOOL OnInitDialog() override;

private:
    void FillKeyList();
};

class SetupVumeter : public CSetupPage {
public:
    explicit SetupVumeter(CWnd* host);
};

class SetupMulticam : public CSetupPage {
public:
    explicit SetupMulticam(CWnd* host);
};

// The key list's texts, for one accelerator entry.
std::string KeyDescription(const char* commandText);
std::string KeyModifierText(BYTE virtFlags, const char* none);
std::string KeyNameText(BYTE virtFlags, WORD key);
