#pragma once
// Reading ".wfm" envelope files. Everything in them is checked before it is
// used: the magic, the header size, the channel count, the bits, the steps
// per second and that the body is whole steps of a sane size.

#include "monitor/WaveForm.h"

#include <string>

enum WaveFormFileResult { WFM_MISSING = 0, WFM_LOADED = 1, WFM_DAMAGED = 2 };

constexpr uint32_t WFM_MAX_CHANNELS = 64;
constexpr uint64_t WFM_MAX_BODY = uint64_t(1) << 30;

// Reads the host file into out; WFM_DAMAGED for a file that is not a sound envelope.
WaveFormFileResult ReadWaveFormFile(const std::string& hostPath, WaveFormEnvelope* out);
