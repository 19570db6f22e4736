/*
 * Fills the header of a new project by zeroing it whole, then setting the few fields with other
 * defaults.
 */
#include "model/ProjectHeader.h"

#include "model/RecordText.h"

#include <cstring>

void CProjectHeader::SetDefaults()
{
    memset(static_cast<void*>(this), 0, sizeof *this);
    size = kProjectHeaderSize;
    SetRecordText(extension, sizeof extension, ".mul");
    SetRecordText(projectName, sizeof projectName, "Noname");
    SetRecordText(rootPath, sizeof rootPath, "C:\\");
    intSetting = 1;
}
