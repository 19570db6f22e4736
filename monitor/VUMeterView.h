#pragma once
// The view of the VU meter frame: the "Main" strip, optionally "Preview",
// and one strip per audio track of the active timeline. A sampling thread
// copies the playing clips' levels into a ring of frames; a display thread
// takes the frame that matches the picture on show and hands its levels to
// the strips. The faders give volumes back to the tracks or to the clips
// playing now.

#include "app/CustomFormView.h"
#include "app/PollPace.h"
#include "model/LightLock.h"
#include "model/Timeline.h"
#include "monitor/VULevelRing.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CVUMeterTool;
class VUMeterDialog1C;
class VUMeterDialog2C;

constexpr int kVUMasterBlockSize = 119;

class CVUMeterView : public CCustomFormView {
public:
    CVUMeterView();
    ~CVUMeterView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

    int SetTimeline(CTimeline* timeline, int ignored = 0);
    void RequestRefresh();

    void BuildStrips();
    void DestroyStrips();
    void LayoutStrips();
    SIZE GetLayoutSize();
    void ApplyFaderValues();
    void ApplyVolumes(BOOL initial);
    void ReadFaderValues(int mode);
    void LoadMasterBlock();
    void StoreMasterBlock();
    void CreateTool();

    // One pass of each thread (the threads call them; tests may too).
    void SampleLevels();
    void DisplayLevels(bool fullTick);

    void StartThreads();
    void StopThreads();

    // The master block's fields; fader values kept within 0..100.
    float MasterValue1() const;
    float MasterValue2() const;
    void SetMasterValues(float value1, float value2);
    int MasterLink() const { return m_MasterBlock[8]; }
    int HasPreviewStrip() const { return m_MasterBlock[17] != 0; }

    VUMeterDialog1C* FindStrip(int64_t trackId);
    int StripCount() const { return int(m_Strips1C.size()); }
    VUMeterDialog1C* StripAt(int index) const { return m_Strips1C[size_t(index)]; }

    HANDLE m_SamplerStop = nullptr, m_SamplerThread = nullptr;
    HANDLE m_DisplayStop = nullptr, m_DisplayThread = nullptr;
    std::atomic<int> m_DisplayTick{0};   // the display thread counts; a mode change asks for a full tick
    uint8_t m_MasterBlock[kVUMasterBlockSize] = {};
    std::unique_ptr<CVULevelRing> m_pRing;
    CVULevelFrame m_Sample;                 // sampler thread only; the decay works on it
    CVUMeterTool* m_pTool = nullptr;
    CTimeline m_Timeline;
    HANDLE m_RefreshEvent = nullptr;
    std::vector<VUMeterDialog1C*> m_Strips1C;
    std::vector<VUMeterDialog2C*> m_Strips2C;
    std::vector<VUMeterDialog1C*> m_StripByTrack;   // by track index, null for other tracks
    VUMeterDialog2C* m_pMain = nullptr;
    VUMeterDialog2C* m_pPreview = nullptr;
    CLightLock m_StripsLock;                // strips, panel, and the copy the threads read
    bool m_InLayout = false;

    static constexpr DWORD kThreadStopWait = 4000;
    static constexpr UINT_PTR kFaderTimer = 1;
    CPollPace m_FaderPace{70};

protected:
    static DWORD WINAPI SamplerThread(LPVOID view);
    static DWORD WINAPI DisplayThread(LPVOID view);
    void StopThread(HANDLE& thread, HANDLE stop);
    void RefreshCopyFromProject();

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnChangeVolume();
    afx_msg void OnChangeMode();
    DECLARE_MESSAGE_MAP()
};

extern CVUMeterView* g_pVUMeterView;
