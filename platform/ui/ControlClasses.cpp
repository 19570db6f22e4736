// Registers the class procedures of the list, tree, combo, spin, progress,
// bar and kit controls over the placeholders the layer starts with, so that
// windows made from dialog templates get them too.

#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MultiLineEdit.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/ReBar.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeCtrl.h"

#include <mutex>

namespace uictl {

void RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The standard classes (and the placeholders) go in first; ours replace them.
        // Controls made from templates get objects of their own classes.
        FindUiClass("Static");
        UiRegisterMultiLineEdit();
        RegisterUiClass({"ComboBox", UiComboBoxProc, nullptr, nullptr, DLGC_WANTARROWS, [] { return (CWnd*)new CComboBox; }});
        RegisterUiClass({"ComboLBox", UiComboDropProc, nullptr, nullptr, 0});
        RegisterUiClass({"ListBox", UiListBoxProc, nullptr, nullptr, DLGC_WANTARROWS | DLGC_WANTCHARS, [] { return (CWnd*)new CListBox; }});
        RegisterUiClass({"SysListView32", UiListViewProc, nullptr, nullptr, DLGC_WANTARROWS, [] { return (CWnd*)new CListCtrl; }});
        RegisterUiClass({"SysTreeView32", UiTreeViewProc, nullptr, nullptr, DLGC_WANTARROWS | DLGC_WANTCHARS, [] { return (CWnd*)new CTreeCtrl; }});
        RegisterUiClass({"msctls_updown32", UiUpDownProc, nullptr, nullptr, 0, [] { return (CWnd*)new CSpinButtonCtrl; }});
        RegisterUiClass({"msctls_progress32", UiProgressProc, nullptr, nullptr, 0, [] { return (CWnd*)new CProgressCtrl; }});
        RegisterUiClass({"ToolbarWindow32", UiToolbarProc, nullptr, nullptr, 0});
        RegisterUiClass({"ReBarWindow32", UiReBarProc, nullptr, nullptr, 0});
        RegisterUiClass({"UiToolTipWindow", UiToolTipWindowProc, nullptr, nullptr, 0});
        RegisterUiClass({"msctls_statusbar32", UiStatusBarProc, nullptr, nullptr, 0});
        // The grid does its work in its object; its class only gives it a name.
        RegisterUiClass({"UiGridCtrl", DefWindowProcA, nullptr, nullptr, DLGC_WANTARROWS | DLGC_WANTCHARS});
    });
}

}  // namespace uictl

namespace {
// Programs that make these controls only from templates still get them.
const bool g_registered = (uictl::RegisterClasses(), true);
}  // namespace
