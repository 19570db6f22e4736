#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kProjectConfigSize = 800;

// The per-project settings block of "PrjConfig.cfg", loaded and saved whole
// and never interpreted here.
struct CProjectConfig {
    uint8_t bytes[kProjectConfigSize];
};
static_assert(sizeof(CProjectConfig) == 800);
