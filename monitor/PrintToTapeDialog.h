#pragma once
// Records a range of the active timeline onto the tape deck of the output
// device: shows the deck's position and status, offers its transport, locates
// it to the tape IN point, pre-rolls and starts the timeline and the
// recording at the right moments. The deck threads live in PrintToTapeLink;
// this window reads their state on a timer.

#include <cstdint>
#include <memory>

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"
#include "model/DeviceMode.h"
#include "monitor/PrintToTapeLink.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/SliderCtrl.h"

class PrintToTapeDialog : public CCustomDialog {
public:
    explicit PrintToTapeDialog(CWnd* parent = nullptr);
    ~PrintToTapeDialog() override;

    // The two ranges offered, set by the opener (ms).
    int64_t m_MarkIn = 0;
    int64_t m_MarkOut = 0;
    int64_t m_MovieIn = 0;
    int64_t m_MovieOut = 0;

    int64_t m_LocateTimecode = 0;
    int64_t m_LocateCounter = 0;
    int m_ShuttlePosition = 50;
    int64_t m_InTimecode = 0;
    int64_t m_InCounter = 0;
    CDeviceMode m_OutputMode;
    int m_RangeType = 1;       // 0 mark points, 1 movie range
    int m_InPointType = 0;     // 0 timecode, 1 tape position
    int m_EjectFlag = 0;
    int m_EditFlag = 0;

    // The deck threads' shared state (null before the dialog starts).
    PrintToTapeLink* Link() const { return m_Link.get(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnUseMarks();
    afx_msg void OnUseMovie();
    afx_msg void OnSetup();
    afx_msg void OnGetIn();
    afx_msg void OnGet();
    afx_msg void OnGoInTimecode();
    afx_msg void OnGoInCounter();
    afx_msg void OnGoTimecode();
    afx_msg void OnGoCounter();
    afx_msg void OnTransport(UINT id);
    afx_msg void OnPrintToTape();
    afx_msg void OnPreview();
    afx_msg void OnCancelPrint();
    afx_msg void OnExit();
    afx_msg void OnStartPrint();
    DECLARE_MESSAGE_MAP()

private:
    int64_t RangeIn() const { return m_RangeType == 1 ? m_MovieIn : m_MarkIn; }
    int64_t RangeOut() const { return m_RangeType == 1 ? m_MovieOut : m_MarkOut; }
    int64_t FramesMs(int frames) const;
    void ShowRangeTexts();
    bool CheckMarkRange();
    void UpdateControls();
    void RefreshStatus();
    void StartThreads();
    void StopThreads();
    // Stops the locate and posts one transport command, with the wait cursor.
    void PostTransport(int code, int intParam = 0, int64_t int64Param = 0);
    bool ReadTimecodeField(int id, int64_t* ms);
    bool ReadCounterField(int id, int64_t* value);
    void LocateTo(bool byCounter, int64_t target);
    void SetText(int id, const CString& text);

    std::shared_ptr<PrintToTapeLink> m_Link;
    bool m_Started = false;
    CCustomCheckButton m_Radios[4];
    CComboBox m_DeckList;
    CSliderCtrl m_Shuttle;
};
