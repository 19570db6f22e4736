/*
 * Transfers the window preset as one raw block of the packed struct, so its field layout is the
 * file format.
 */
#include "model/ProjectWinPlacementFile.h"

int CWinPlacementFile::Write(FILE* stream) const
{
    if (stream == nullptr)
        return -1;
    return fwrite(this, 1, sizeof *this, stream) > 0 ? 0 : -1;
}

int CWinPlacementFile::Read(FILE* stream)
{
    if (stream == nullptr)
        return -1;
    return fread(this, 1, sizeof *this, stream) > 0 ? 0 : -1;
}
