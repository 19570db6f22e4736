#include "model/TimelineFileCheck.h"

#include "model/FileUtils.h"

int ReadWholeTimelineFile(const char* path, CTimeline* out)
{
    if (path == nullptr || out == nullptr)
        return -1;
    FILE* stream = OpenDataFile(path, 1);
    if (stream == nullptr)
        return -1;
    CTimeline read;
    int result = read.Read(stream);
    // Every read seeks first, which clears the end flag: it is still set
    // only when the last read came short, and a short read before the last
    // one made a later read fail.
    if (result == 0 && feof(stream) != 0)
        result = -1;
    if (result == 0) {
        const int64_t end = _ftelli64(stream);
        if (end < 0 || _fseeki64(stream, 0, SEEK_END) != 0 || _ftelli64(stream) != end)
            result = -1;
    }
    CloseDataFile(stream);
    if (result == 0)
        *out = read;
    return result;
}
