/*
 * Builds constant dialog templates by expanding two item macros once per set of texts, then hands
 * the resulting tables to the resource registry. Data flows one way: texts into item arrays, item
 * arrays into dialog entries, dialog entries into one table per language, and the table addresses
 * into UiRegisterResourceTable. Layout, styles and ids are therefore written once, and only the
 * wording differs between languages.
 */
#include "platform/ui/CommonDialogTemplates.h"

#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/Resources.h"

#include <mutex>

namespace {

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;

// The initialisers below fill this by position, so a new or moved field must be matched in both
// kEnglish and kItalian, or captions land on the wrong controls.
struct Texts {
    const char *open, *lookIn, *up, *name, *type, *cancel, *browse, *ok;
};

// One set of items per language; the same ids in both.
#define FILE_ITEMS(T)                                                                                              \
    {"Static", T.lookIn, UI_IDC_LOOKIN_LABEL, 7, 8, 40, 10, kChild, 0},                                         \
    {"Edit", "", UI_IDC_FOLDER, 50, 6, 194, 13, kChild | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 0},          \
    {"Button", T.up, UI_IDC_UP, 248, 5, 26, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},                        \
    {"SysListView32", "", UI_IDC_FILELIST, 7, 24, 267, 110,                                                      \
     kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0},                                       \
    {"Static", T.name, UI_IDC_FILENAME_LABEL, 7, 142, 50, 10, kChild, 0},                                        \
    {"Edit", "", UI_IDC_FILENAME, 60, 140, 156, 13, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},       \
    {"Static", T.type, UI_IDC_TYPE_LABEL, 7, 160, 50, 10, kChild, 0},                                            \
    {"ComboBox", "", UI_IDC_TYPE, 60, 158, 156, 80, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0},                 \
    {"Button", T.open, IDOK, 222, 139, 52, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},                      \
    {"Button", T.cancel, IDCANCEL, 222, 157, 52, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0}

// The layout leaves 7 units on each side: OK spans 97 to 147, Cancel 153 to 203, and the tree ends
// at 7 + 196 = 203 in a dialog 210 wide.
#define BROWSE_ITEMS(T)                                                                                            \
    {"Static", "", UI_IDC_BROWSE_TITLE, 7, 6, 196, 18, kChild, 0},                                               \
    {"Static", "", UI_IDC_BROWSE_STATUS, 7, 26, 196, 10, kChild, 0},                                             \
    {"SysTreeView32", "", UI_IDC_BROWSE_TREE, 7, 38, 196, 120,                                                   \
     kChild | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0},  \
    {"Button", T.ok, IDOK, 97, 164, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},                         \
    {"Button", T.cancel, IDCANCEL, 153, 164, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0}

constexpr Texts kEnglish{"&Open", "Look &in:", "Up", "File &name:", "Files of &type:", "Cancel", "Browse for Folder", "OK"};
constexpr Texts kItalian{"&Apri", "&Cerca in:", "Su", "&Nome file:", "&Tipo file:", "Annulla", "Sfoglia per cartelle", "OK"};

// The arrays have no written length; the dialog entries take it with std::size, so an item added
// to a macro reaches both languages and both counts.
const UiDialogItemRes kFileEnglish[] = {FILE_ITEMS(kEnglish)};
const UiDialogItemRes kFileItalian[] = {FILE_ITEMS(kItalian)};
const UiDialogItemRes kBrowseEnglish[] = {BROWSE_ITEMS(kEnglish)};
const UiDialogItemRes kBrowseItalian[] = {BROWSE_ITEMS(kItalian)};

// Sizes follow from the items: the file list ends at 7 + 267 = 274 and Cancel at 157 + 14 = 171,
// so a margin of 7 gives 281 by 178. Moving an item outwards means changing the size here, in both
// languages.
const UiDialogRes kDialogsEnglish[] = {
    {UI_IDD_FILEDIALOG, 0, 0, 281, 178, kDialog, 0, "Open", nullptr, 0, 0, kFileEnglish, (int)std::size(kFileEnglish)},
    {UI_IDD_FOLDERBROWSER, 0, 0, 210, 185, kDialog, 0, "Browse for Folder", nullptr, 0, 0, kBrowseEnglish,
     (int)std::size(kBrowseEnglish)},
};
const UiDialogRes kDialogsItalian[] = {
    {UI_IDD_FILEDIALOG, 0, 0, 281, 178, kDialog, 0, "Apri", nullptr, 0, 0, kFileItalian, (int)std::size(kFileItalian)},
    {UI_IDD_FOLDERBROWSER, 0, 0, 210, 185, kDialog, 0, "Sfoglia per cartelle", nullptr, 0, 0, kBrowseItalian,
     (int)std::size(kBrowseItalian)},
};

// Holds pointers to the arrays above, not copies. All of them have static storage, so the address
// passed on registration stays valid while the program runs.
const UiResourceTable kEnglishTable{UiLanguage_English, kDialogsEnglish, (int)std::size(kDialogsEnglish), nullptr, 0,
                                    nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
const UiResourceTable kItalianTable{UiLanguage_Italian, kDialogsItalian, (int)std::size(kDialogsItalian), nullptr, 0,
                                    nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

}  // namespace

void UiRegisterCommonDialogTemplates()
{
    // Repeated and concurrent calls register each table once; a caller that arrives during the
    // first run waits until both tables are in.
    static std::once_flag once;
    std::call_once(once, [] {
        UiRegisterResourceTable(&kEnglishTable);
        UiRegisterResourceTable(&kItalianTable);
    });
}
