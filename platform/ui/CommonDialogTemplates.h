#pragma once
// The templates of the open, save and folder dialogs, which the layer draws in
// its own windows, in English and Italian; and the ids of their controls.

#define UI_IDD_FILEDIALOG 0x7F20
#define UI_IDD_FOLDERBROWSER 0x7F21
// File dialog controls, numbered as such dialogs number them.
#define UI_IDC_LOOKIN_LABEL 1091
#define UI_IDC_FOLDER 1137
#define UI_IDC_UP 1201
#define UI_IDC_FILELIST 1120
#define UI_IDC_FILENAME_LABEL 1090
#define UI_IDC_FILENAME 1152
#define UI_IDC_TYPE_LABEL 1089
#define UI_IDC_TYPE 1136
// Folder browser controls.
#define UI_IDC_BROWSE_TITLE 14145
#define UI_IDC_BROWSE_STATUS 14146
#define UI_IDC_BROWSE_TREE 14147

void UiRegisterCommonDialogTemplates();
