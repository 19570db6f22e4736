/*
 * Converts between fixed-width record fields and ordinary strings, zeroing a field before it is
 * filled so that no old bytes reach a file.
 */
#include "model/RecordText.h"

#include <cstring>

std::string GetRecordText(const char* field, size_t width)
{
    if (field == nullptr)
        return std::string();
    return std::string(field, strnlen(field, width));
}

void SetRecordText(char* field, size_t width, const char* src)
{
    if (field == nullptr || width == 0)
        return;
    // The field is cleared before src is read, so src must not point into it. With width 8,
    // "abcdefghij" is stored as "abcdefg" and a zero.
    memset(field, 0, width);
    if (src != nullptr)
        memcpy(field, src, strnlen(src, width - 1));
}

void SetRecordTextFull(char* field, size_t width, const char* src)
{
    if (field == nullptr || width == 0)
        return;
    memset(field, 0, width);
    // Here the same text with width 8 fills the field as "abcdefgh" with no terminator, so it has
    // to be read back through GetRecordText.
    if (src != nullptr)
        memcpy(field, src, strnlen(src, width));
}
