#pragma once
// The settings dialog: a modeless panel made hidden with the main frame and
// shown by "Preferences..." (F5). A tree on the left picks one of its pages;
// every page saves its settings on every change, so OK only saves once more
// and Cancel only hides the dialog.

#include "app/ChildDialog.h"

class CSetupPage;
class SetupKeyboard;

class SetupMainDialog : public CChildDialog {
public:
    explicit SetupMainDialog(CWnd* host);
    ~SetupMainDialog() override;

    // Shows the page of that number and hides the others; a number without a
    // page hides them all.
    void SelectPage(int page);
    int GetCurrentPage() const { return m_CurrentPage; }
    CChildDialog* GetPage(int page) const;

    // Page numbers of the tree's items.
    static constexpr int kProgramPage = 0;
    static constexpr int kTimelinePage = 1;
    static constexpr int kKeyboardPage = 4;
    static constexpr int kVumeterPage = 5;
    static constexpr int kMulticamPage = 8;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void CreatePage(CChildDialog*& page, int number);

    int m_CurrentPage = 0;
    CTreeCtrl m_Tree;
    // Pages by number 0 to 8; only 0, 1, 4, 5 and 8 exist.
    CChildDialog* m_Pages[9] = {};
};

extern SetupMainDialog* g_pSetupMainDialog;
