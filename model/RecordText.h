#pragma once
#include <cstddef>
#include <string>

// Fixed text fields of the stored records: a field may be full to its width
// without a terminator, so every read is bounded by the width.
std::string GetRecordText(const char* field, size_t width);
// Copies src cut to width - 1 characters and zeroes the rest of the field.
void SetRecordText(char* field, size_t width, const char* src);
// Copies src with a limit of width bytes (a text of width characters has no
// terminator), zeroing the rest: key-group names are kept that way.
void SetRecordTextFull(char* field, size_t width, const char* src);

#define RECORD_TEXT(field) GetRecordText((field), sizeof(field))
