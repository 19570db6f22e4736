/*
 * Holds a bin of clips in memory and moves it to and from disk as a fixed record, a raw block and
 * a clip list, in that order. Write stamps the record with the count that Read later hands to the
 * clip list, so the two must change together. ReadFile and WriteFile wrap them around a path.
 */
#include "model/Repository.h"

#include "model/BackupFileWriter.h"
#include "model/FileUtils.h"
#include "model/IdGenerator.h"
#include "model/RecordIO.h"

#include <cstring>

CRepositoryData::CRepositoryData()
{
    // The size stops at the record, so as a base of CRepository this leaves the derived members
    // alone.
    memset(static_cast<void*>(this), 0, sizeof(CRepositoryData));
    size = sizeof(CRepositoryData);
    id = CIdGenerator::NewId(ID_KIND_REPOSITORY);
    blockPresent = 1;
}

CRepository::CRepository()
{
    memset(m_Block, 0, sizeof m_Block);
}

CRepository& CRepository::operator=(const CRepository& other)
{
    if (this == &other)
        return *this;
    memcpy(static_cast<void*>(static_cast<CRepositoryData*>(this)), static_cast<const CRepositoryData*>(&other), sizeof(CRepositoryData));
    memcpy(m_Block, other.m_Block, sizeof m_Block);
    CLightLockHolder holdDestination(m_Components.m_OuterLock);
    CLightLockHolder holdSource(other.m_Components.m_OuterLock);
    m_Components.CopyItemsFrom(other.m_Components);
    return *this;
}

int CRepository::Write(FILE* stream)
{
    if (stream == nullptr)
        return -1;
    // Both fields are set before the record goes out, since Read decides from them whether a block
    // follows and how many clips to expect.
    blockPresent = 1;
    clipCount = m_Components.GetCount();
    if (WriteSizedRecord(stream, static_cast<const CRepositoryData*>(this), sizeof(CRepositoryData)) != 0)
        return -1;
    if (WriteRawBlock(stream, m_Block, sizeof m_Block) != 0)
        return -1;
    return m_Components.Write(stream);
}

int CRepository::Read(FILE* stream)
{
    // Everything is read into locals first, so a failed read leaves this bin as it was.
    CRepositoryData record;
    if (ReadSizedRecord(stream, &record, sizeof record) != 0)
        return -1;
    // A file cut before or inside the block leaves the rest of it zero.
    uint8_t block[kRepositoryBlockSize] = {};
    if (record.blockPresent != 0)
        ReadRawBlock(stream, block, sizeof block);
    CComponentList clips;
    if (clips.Read(stream, record.clipCount) != 0)
        return -1;
    // The count of clips really read replaces the stored one.
    record.clipCount = clips.GetCount();
    memcpy(static_cast<void*>(static_cast<CRepositoryData*>(this)), &record, sizeof record);
    memcpy(m_Block, block, sizeof block);
    m_Components.SwapItems(clips);
    return 0;
}

int CRepository::ReadFile(const char* path)
{
    if (path == nullptr)
        return -1;
    FILE* stream = OpenDataFile(path, 1);
    if (stream == nullptr)
        return -1;
    const int result = Read(stream);
    CloseDataFile(stream);
    return result;
}

int CRepository::WriteFile(const char* path)
{
    return WriteFileWithBackups(path, [this](FILE* stream) { return Write(stream); });
}
