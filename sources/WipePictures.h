#pragma once
// The program's own wipe pictures: grey maps whose dark parts are revealed
// first, written as BMP files into an "Effects\WpData" folder.

extern const char* const kWipePictureNames[];
extern const int kWipePictureCount;

// Writes every wipe picture at width x height into the host folder; the number written.
int WriteWipePictures(const char* hostFolder, int width = 320, int height = 240);
