// Resource ids of the program, shared by the English and Italian scripts.
// Add new ids here; keep dialog ids, control ids and command ids apart.

// Framework strings and the main frame.
#define IDR_MAINFRAME 128
#define AFX_IDS_APP_TITLE 0xE000
#define AFX_IDS_IDLEMESSAGE 0xE001

// Pictures.
#define IDB_TRANSPORT 300
#define IDC_RAZOR 301
