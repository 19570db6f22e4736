#pragma once
#include <cstdint>

// Object kinds that draw ids.
enum : int32_t {
    ID_KIND_COMPONENT = 2,
    ID_KIND_TRACK = 3,
    ID_KIND_TIMELINE = 4,
    ID_KIND_REPOSITORY = 5,
};

// Process-wide 64-bit ids: high half a per-kind counter, low half timeGetTime.
class CIdGenerator {
public:
    static int64_t NewId(int32_t kind);
    static const int64_t kMissingId = -1;
};
