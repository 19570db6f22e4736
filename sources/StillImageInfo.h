#pragma once
// The size and depth of a still picture file, read through FreeImage. Kept
// apart because FreeImage's header declares bitmap types of its own.

// false when the file cannot be read as a picture; bitsPerPixel 0 for a depth it does not name.
bool ReadStillImageInfo(const char* path, int* width, int* height, int* bitsPerPixel);
