#pragma once
// The task allocator: media type records and their format blocks live here.

#include <cstddef>

void* CoTaskMemAlloc(size_t bytes);
void* CoTaskMemRealloc(void* block, size_t bytes);
void CoTaskMemFree(void* block);
