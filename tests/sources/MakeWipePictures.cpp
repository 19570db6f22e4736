// Draws the program's wipe pictures into the folder given (the build puts
// them into the Effects\WpData folder beside the program).

#include "sources/WipePictures.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_wipe_pictures FOLDER\n");
        return 2;
    }
    int written = WriteWipePictures(argv[1]);
    if (written != kWipePictureCount) {
        std::fprintf(stderr, "make_wipe_pictures: %d of %d written into %s\n", written, kWipePictureCount, argv[1]);
        return 1;
    }
    return 0;
}
