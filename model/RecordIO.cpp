/*
 * Reads and writes the blocks that record files are made of, either with a leading u32 size or
 * raw. Each transfer takes the stream's current position and gives the range helpers a start and
 * an end offset, so calls in sequence walk through the file. Reading accepts a block that is cut
 * short, while writing demands every byte. CountFitsInStream is meant to be asked before a count
 * from a file is used to create members.
 */
#include "model/RecordIO.h"

#include "model/FileUtils.h"

#include <cstring>
#include <vector>

int ReadSizedRecord(FILE* stream, void* record, uint32_t ownSize, uint32_t* storedSize)
{
    if (stream == nullptr || record == nullptr)
        return -1;
    const int64_t position = _ftelli64(stream);
    if (position < 0)
        return -1;
    uint32_t count = 0;
    if (ReadFileRange(position, position + 4, &count, stream) != 4)
        return -1;
    // Compared unsigned: a count with its top bit set is refused here.
    if (count == 0 || count > ownSize)
        return -1;
    // A record cut short by the end of the file keeps the defaults for the
    // rest, as an older, shorter record does.
    if (ReadFileRange(position + 4, position + 4 + count, record, stream) <= 0)
        return -1;
    if (storedSize != nullptr)
        *storedSize = count;
    return 0;
}

int WriteSizedRecord(FILE* stream, const void* record, uint32_t size)
{
    if (stream == nullptr || record == nullptr)
        return -1;
    const int64_t position = _ftelli64(stream);
    if (position < 0)
        return -1;
    // The size goes first because the reader needs it to know where the record ends and its
    // children begin.
    if (WriteFileRange(position, position + 4, &size, stream) != 4)
        return -1;
    if (WriteFileRange(position + 4, position + 4 + size, record, stream) != static_cast<int64_t>(size))
        return -1;
    return 0;
}

int ReadRawBlock(FILE* stream, void* block, uint32_t size)
{
    if (stream == nullptr || block == nullptr)
        return -1;
    const int64_t position = _ftelli64(stream);
    if (position < 0)
        return -1;
    return ReadFileRange(position, position + size, block, stream) > 0 ? 0 : -1;
}

int WriteRawBlock(FILE* stream, const void* block, uint32_t size)
{
    if (stream == nullptr || block == nullptr)
        return -1;
    const int64_t position = _ftelli64(stream);
    if (position < 0)
        return -1;
    return WriteFileRange(position, position + size, block, stream) == static_cast<int64_t>(size) ? 0 : -1;
}

int64_t BytesLeftInStream(FILE* stream)
{
    if (stream == nullptr)
        return 0;
    const int64_t position = _ftelli64(stream);
    if (position < 0 || _fseeki64(stream, 0, SEEK_END) != 0)
        return 0;
    const int64_t end = _ftelli64(stream);
    // The position is put back, so measuring does not disturb a read in progress.
    _fseeki64(stream, position, SEEK_SET);
    return end > position ? end - position : 0;
}

bool CountFitsInStream(FILE* stream, int64_t count, int64_t minBytesEach)
{
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    // Dividing the bytes left avoids the overflow that count times size could cause. With 100
    // bytes left and 5 bytes each, 20 members pass and 21 do not.
    return count <= BytesLeftInStream(stream) / (minBytesEach > 0 ? minBytesEach : 1);
}

// Must run once per field: a second call would take the bits of the double for an integer. memcpy
// is used because a field of a packed record may be unaligned. Values up to 2^53 stay exact.
void ConvertInt64TimeToDouble(void* field)
{
    int64_t whole = 0;
    memcpy(&whole, field, sizeof whole);
    const double value = static_cast<double>(whole);
    memcpy(field, &value, sizeof value);
}
