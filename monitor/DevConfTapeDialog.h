#pragma once
// Edits a tape deck's settings: serial port and baud rate, video and command
// delay, preroll, and the edit mode (assemble, or insert with video and two
// audio channels). The print-to-tape dialog fills the values and the present
// flags from the deck's properties and writes them back after OK.

#include "app/SkinnedControls.h"
#include "platform/ui/Brush.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"

class DevConfTapeDialog : public CDialog {
public:
    explicit DevConfTapeDialog(CWnd* parent = nullptr);

    int m_ComIndex = 0;
    CString m_BaudText = "38400";
    // Which values the deck supplies (set by the caller).
    int m_HasComPort = 0;
    int m_HasBaudRate = 0;
    int m_HasVideoDelay = 0;
    int m_HasCommandDelay = 0;
    int m_HasPreroll = 0;
    int m_HasInsert = 0;
    // The values, set by the caller and returned on OK.
    int m_ComPort = 0;
    int m_BaudRate = 38400;
    int m_VideoDelay = 8;
    int m_CommandDelay = 5;
    int m_Preroll = 100;
    int m_EditMode = 0;        // 0 assemble, 1 insert
    int m_VideoInsert = 0;
    int m_Audio1Insert = 0;
    int m_Audio2Insert = 0;

    // Ranges a typed value must lie in.
    static constexpr int kMaxDelayFrames = 99;
    static constexpr int kMaxPreroll = 9999;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSetDefault();
    afx_msg void OnEditModeClicked();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    void FillPortList();
    void EnableRows();
    void EnableInsertRows();

    CString m_VideoDelayText = "8";
    CString m_PrerollText = "100";
    CString m_CommandDelayText = "5";
    int m_VideoCheck = 1;
    int m_Audio1Check = 1;
    int m_Audio2Check = 1;
    int m_EditModeRadio = 0;
    bool m_Validating = false;

    CComboBox m_ComList;
    CCustomCheckButton m_Buttons[5];
    CBrush m_WindowBrush;
    CBrush m_EditBrush;
};
