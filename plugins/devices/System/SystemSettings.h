#pragma once
// What the person chose for the system output: the ALSA device and the size
// of the sound buffer, kept in the registry store.

#include <string>

struct SystemSettings {
    static constexpr int kMinBufferFrames = 2;
    static constexpr int kMaxBufferFrames = 6;

    std::string alsaDevice = "default";
    int bufferFrames = 3;   // video frames of sound queued at the card

    // Missing or damaged values read as their defaults.
    static SystemSettings Load();
    bool Save() const;
};

// The registry key below HKEY_CURRENT_USER.
extern const char kSystemSettingsKey[];
