/*
 * Declares the context object that one pass of a dialog exchange carries, and the DDX_ and DDV_
 * functions that take it. The direction is set at construction, while the failure flag and the
 * last control are shared state that changes along the way. A DDV_ function receives a value but
 * no control id, so, as in MFC, its call belongs directly after the DDX_ call for the same
 * control.
 */
#pragma once
// Dialog data exchange: members to controls (UpdateData(FALSE)) and back
// with validation (UpdateData(TRUE)). A failed validation tells the user,
// puts the focus on the control and stops the exchange.

#include "platform/afx/Afx.h"
#include "platform/ui/UiTypes.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    BOOL m_bFailed = FALSE;
    HWND m_hLastControl = nullptr;
    HWND PrepareCtrl(int id);
    // Edit controls get no preparation of their own; both calls end in PrepareCtrl.
    HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
    void Fail();
};

// The value is a reference because one call serves both directions.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, CString& value);
void DDX_Slider(CDataExchange* pDX, int id, int& value);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);

#define CB_GETCURSEL 0x0147
#define CB_SETCURSEL 0x014E
#define CB_SELECTSTRING 0x014D
#define CB_FINDSTRINGEXACT 0x0158
// Negative because 0 is the index of the first item.
#define CB_ERR (-1)
