#pragma once
// The backup chooser: lists the backups of a project file ("name.Bk1",
// "name.Bk2", ...) with their dates, and answers the one picked.

#include "app/CustomDialog.h"
#include "app/EditTreeCtrl.h"
#include "model/FileEntryObjList.h"

class ProjectRestoreDialog : public CCustomDialog {
public:
    explicit ProjectRestoreDialog(CWnd* parent = nullptr);

    CString m_Path;     // in: the project file; out after OK: the chosen backup
    CString m_Second;
    CEditTreeCtrl m_Tree;
    FileEntryObjList m_Files;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// Puts a backup of the project file in its place, the present content
// moving into the backups in turn: restoring ".Bk1" swaps the two, any
// other backup moves ".Bk1" to ".Bk2" and the present file to ".Bk1". The
// save journal of the present save goes, so the next load takes the
// restored file as it is.
// Nothing is changed when the backup does not read as a project file (-2);
// when a step fails (-1) the project file keeps its content and the chosen
// backup its name. 0 when done.
int RestoreProjectBackup(const char* projectPath, const char* backupPath);
