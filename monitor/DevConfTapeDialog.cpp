/*
 * Shows a tape deck's settings as text, radio and check fields and turns them back into numbers
 * when OK is pressed. The caller sets the present flags and values first; OnInitDialog copies the
 * values into the edit-side members, and UpdateData moves those to and from the controls.
 * EnableRows and EnableInsertRows fit the rows to what the deck supplies and to the chosen edit
 * mode. The result values change only during OnOK, which checks the typed numbers against their
 * ranges before it closes the dialog.
 */
#include "monitor/DevConfTapeDialog.h"

#include "app/ColorScheme.h"
#include "app/SkinPaint.h"
#include "monitor/SerialPortScan.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "res/MonitorIds.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The order is that of m_Buttons: 0 and 1 choose the edit mode, 2 to 4 are the insert channels
// that EnableInsertRows switches together.
const int kButtonIds[] = {IDC_TAPE_ASSEMBLE, IDC_TAPE_INSERT, IDC_TAPE_VIDEO_INSERT, IDC_TAPE_A1_INSERT,
                          IDC_TAPE_A2_INSERT};
const char* const kBaudRates[] = {"2400",  "4800",  "9600",   "14400",  "19200", "38400",
                                  "56000", "57600", "115200", "128000", "256000"};

CString Decimal(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

void ShowControl(CWnd* dialog, int id, bool show)
{
    if (CWnd* control = dialog->GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void EnableControl(CWnd* dialog, int id, bool enable)
{
    if (CWnd* control = dialog->GetDlgItem(id))
        control->EnableWindow(enable);
}

}  // namespace

BEGIN_MESSAGE_MAP(DevConfTapeDialog, CDialog)
    ON_BN_CLICKED(IDC_TAPE_ASSEMBLE, OnEditModeClicked)
    ON_BN_CLICKED(IDC_TAPE_INSERT, OnEditModeClicked)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

DevConfTapeDialog::DevConfTapeDialog(CWnd* parent) : CDialog(IDD_DEV_CONF_TAPE, parent)
{
    // The brushes are members because a handle returned from OnCtlColor must stay valid while the
    // control paints.
    m_WindowBrush.CreateSolidBrush(SFONDO_WINDOW);
    m_EditBrush.CreateSolidBrush(COLOR_BK_TEXT_EDIT);
}

void DevConfTapeDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TAPE_COM_PORT, m_ComList);
    for (int i = 0; i < 5; ++i)
        DDX_Control(pDX, kButtonIds[i], m_Buttons[i]);
    DDX_CBIndex(pDX, IDC_TAPE_COM_PORT, m_ComIndex);
    DDX_CBString(pDX, IDC_TAPE_BAUD_RATE, m_BaudText);
    DDX_Text(pDX, IDC_TAPE_VIDEO_DELAY, m_VideoDelayText);
    DDX_Text(pDX, IDC_TAPE_PREROLL, m_PrerollText);
    DDX_Text(pDX, IDC_TAPE_COMMAND_DELAY, m_CommandDelayText);
    DDX_Radio(pDX, IDC_TAPE_ASSEMBLE, m_EditModeRadio);
    DDX_Check(pDX, IDC_TAPE_VIDEO_INSERT, m_VideoCheck);
    DDX_Check(pDX, IDC_TAPE_A1_INSERT, m_Audio1Check);
    DDX_Check(pDX, IDC_TAPE_A2_INSERT, m_Audio2Check);
    // Only OnOK raises m_Validating, so a half-typed number brings no complaint when the mode is
    // switched or the defaults are set. A failed range check aborts the exchange and makes
    // UpdateData return FALSE.
    if (pDX->m_bSaveAndValidate && m_Validating) {
        // A value the deck supplies must be a number in its range: a typed
        // word never reaches the deck as 0.
        if (m_HasVideoDelay) {
            DDX_Text(pDX, IDC_TAPE_VIDEO_DELAY, m_VideoDelay);
            DDV_MinMaxInt(pDX, m_VideoDelay, 0, kMaxDelayFrames);
        }
        // Without insert editing this row is hidden, so its value is left alone rather than
        // checked where the user could not correct it.
        if (m_HasCommandDelay && m_HasInsert) {
            DDX_Text(pDX, IDC_TAPE_COMMAND_DELAY, m_CommandDelay);
            DDV_MinMaxInt(pDX, m_CommandDelay, 0, kMaxDelayFrames);
        }
        if (m_HasPreroll && m_HasInsert) {
            DDX_Text(pDX, IDC_TAPE_PREROLL, m_Preroll);
            DDV_MinMaxInt(pDX, m_Preroll, 0, kMaxPreroll);
        }
    }
}

void DevConfTapeDialog::FillPortList()
{
    m_ComList.ResetContent();
    // Port and speed are used only as a pair, here, in EnableRows and in OnOK; with either missing
    // the list stays empty.
    if (!m_HasComPort || !m_HasBaudRate)
        return;
    // The configured port stays in the list while another program holds it,
    // so OK never moves the deck to a different port unasked.
    const std::vector<int> ports = ScanSerialPorts(1, 20, m_ComPort);
    for (int port : ports) {
        CString name;
        name.Format("COM%d", port);
        const int index = m_ComList.AddString(name);
        if (port == m_ComPort)
            m_ComIndex = index;
    }
}

BOOL DevConfTapeDialog::OnInitDialog()
{
    // The base call must come first: its data exchange attaches m_ComList and m_Buttons to their
    // controls, and the calls below use them.
    CDialog::OnInitDialog();
    if (CComboBox* baud = static_cast<CComboBox*>(GetDlgItem(IDC_TAPE_BAUD_RATE)))
        for (const char* rate : kBaudRates)
            baud->AddString(rate);
    FillPortList();
    m_VideoDelayText = Decimal(m_VideoDelay);
    m_PrerollText = Decimal(m_Preroll);
    m_CommandDelayText = Decimal(m_CommandDelay);
    m_BaudText = Decimal(m_BaudRate);
    // Set before EnableInsertRows, which reads m_EditModeRadio, and before the UpdateData(FALSE)
    // below, which shows these members.
    m_EditModeRadio = m_EditMode ? 1 : 0;
    m_VideoCheck = m_VideoInsert ? 1 : 0;
    m_Audio1Check = m_Audio1Insert ? 1 : 0;
    m_Audio2Check = m_Audio2Insert ? 1 : 0;
    EnableRows();
    EnableInsertRows();
    UpdateData(FALSE);
    return TRUE;
}

void DevConfTapeDialog::EnableRows()
{
    EnableControl(this, IDC_TAPE_VIDEO_DELAY_LABEL, m_HasVideoDelay);
    EnableControl(this, IDC_TAPE_VIDEO_DELAY, m_HasVideoDelay);
    EnableControl(this, IDC_TAPE_COMMAND_DELAY_LABEL, m_HasCommandDelay);
    EnableControl(this, IDC_TAPE_COMMAND_DELAY, m_HasCommandDelay);
    EnableControl(this, IDC_TAPE_PREROLL_LABEL, m_HasPreroll);
    EnableControl(this, IDC_TAPE_PREROLL, m_HasPreroll);
    const bool port = m_HasComPort && m_HasBaudRate;
    for (int id : {IDC_TAPE_COM_PORT, IDC_TAPE_BAUD_RATE, IDC_TAPE_COM_PORT_LABEL, IDC_TAPE_BAUD_RATE_LABEL})
        EnableControl(this, id, port);
}

void DevConfTapeDialog::EnableInsertRows()
{
    if (m_HasInsert) {
        m_Buttons[0].EnableWindow(TRUE);
        m_Buttons[1].EnableWindow(TRUE);
        const bool insert = m_EditModeRadio == 1;
        for (int i = 2; i < 5; ++i)
            m_Buttons[i].EnableWindow(insert);
        EnableControl(this, IDC_TAPE_ENABLE_GROUP, insert);
        return;
    }
    // Without insert editing only the video delay row stays.
    for (int id : {IDC_TAPE_ASSEMBLE, IDC_TAPE_INSERT, IDC_TAPE_COMMAND_DELAY_LABEL, IDC_TAPE_COMMAND_DELAY,
                   IDC_TAPE_PREROLL_LABEL, IDC_TAPE_PREROLL, IDC_TAPE_COM_PORT_LABEL, IDC_TAPE_COM_PORT,
                   IDC_TAPE_BAUD_RATE_LABEL, IDC_TAPE_BAUD_RATE, IDC_TAPE_VIDEO_INSERT, IDC_TAPE_A1_INSERT,
                   IDC_TAPE_A2_INSERT, IDC_TAPE_ENABLE_GROUP})
        ShowControl(this, id, false);
}

void DevConfTapeDialog::OnEditModeClicked()
{
    // Reads the clicked radio button into m_EditModeRadio first; EnableInsertRows would otherwise
    // work from the previous mode.
    UpdateData(TRUE);
    EnableInsertRows();
}

void DevConfTapeDialog::OnSetDefault()
{
    // Reads the controls first, so that port and baud rate keep what they show when the deck does
    // not supply them. The defaults change only what is shown; the result values wait for OnOK.
    UpdateData(TRUE);
    if (m_HasComPort && m_HasBaudRate) {
        m_ComIndex = 0;
        m_BaudText = "38400";
    }
    m_EditModeRadio = 0;
    m_VideoCheck = m_Audio1Check = m_Audio2Check = 1;
    m_VideoDelayText = "17";
    m_PrerollText = "250";
    m_CommandDelayText = "7";
    UpdateData(FALSE);
    EnableInsertRows();
}

// Esc and the close box send the same id as "Set Default": only "Ok" closes.
void DevConfTapeDialog::OnCancel()
{
    OnSetDefault();
}

void DevConfTapeDialog::OnOK()
{
    m_Validating = true;
    const BOOL valid = UpdateData(TRUE);
    m_Validating = false;
    if (!valid)
        return;
    if (m_HasComPort && m_HasBaudRate) {
        CString port;
        // With nothing selected the index is -1 and the name stays empty, which gives port 0
        // below.
        if (m_ComIndex >= 0 && m_ComIndex < m_ComList.GetCount())
            m_ComList.GetLBText(m_ComIndex, port);
        // Skips the three letters of the prefix: "COM12" gives 12.
        m_ComPort = port.GetLength() > 3 ? std::atoi(port.GetString() + 3) : 0;
        m_BaudRate = std::atoi(m_BaudText);
    }
    // The delays and preroll need no copy here, as the validating exchange has stored them
    // already.
    m_EditMode = m_EditModeRadio;
    m_VideoInsert = m_VideoCheck;
    m_Audio1Insert = m_Audio1Check;
    m_Audio2Insert = m_Audio2Check;
    EndDialog(IDOK);
}

HBRUSH DevConfTapeDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    return SkinCtlColor(dc, ctlColor, CDialog::OnCtlColor(dc, wnd, ctlColor), m_WindowBrush, m_EditBrush);
}
