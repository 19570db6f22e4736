#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kProjectHeaderSize = 1873;
constexpr int32_t kWinPlacementCount = 10;

#pragma pack(push, 1)
// A window's normal-position rectangle; a width or height that is not
// positive stands for no saved placement.
struct CWinPlacementEntry {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    int32_t flag;                // written 0
};

// The first bytes of the project file; the windows read and write their
// placements, the VU meter block and the active tab here directly.
struct CProjectHeader {
    // The defaults of a new project: "Noname" in "C:\".
    void SetDefaults();

    uint32_t size;               // 1873
    char extension[5];           // ".mul"
    uint8_t reserved009;
    int32_t reserved00A;
    int32_t reserved00E;
    char projectName[260];       // also the name of the project folder and file
    char rootPath[260];          // the folder holding the project folder, ending with a backslash
    uint32_t timelineCount;      // name entries that follow the header
    uint32_t repositoryCount;
    CWinPlacementEntry placements[kWinPlacementCount];
    int32_t reserved2EA;
    int32_t previewToggle;       // flipped by the preview transport panel
    uint8_t vuMeterBlock[116];   // owned by the VU meter window
    uint8_t reserved366[3];
    uint32_t vuMeterMode;        // 1: the faders set the gain of the clips playing now
    int32_t intSetting;          // 1
    char versionName[260];       // folder of the version snapshot, empty: numbered
    int32_t activeTab;
    int32_t reserved479;
    uint8_t reserved47D[724];
};
#pragma pack(pop)
static_assert(sizeof(CWinPlacementEntry) == 20);
static_assert(sizeof(CProjectHeader) == kProjectHeaderSize);
static_assert(offsetof(CProjectHeader, extension) == 0x004);
static_assert(offsetof(CProjectHeader, projectName) == 0x012);
static_assert(offsetof(CProjectHeader, rootPath) == 0x116);
static_assert(offsetof(CProjectHeader, timelineCount) == 0x21A);
static_assert(offsetof(CProjectHeader, repositoryCount) == 0x21E);
static_assert(offsetof(CProjectHeader, placements) == 0x222);
static_assert(offsetof(CProjectHeader, previewToggle) == 0x2EE);
static_assert(offsetof(CProjectHeader, vuMeterBlock) == 0x2F2);
static_assert(offsetof(CProjectHeader, vuMeterMode) == 0x369);
static_assert(offsetof(CProjectHeader, intSetting) == 0x36D);
static_assert(offsetof(CProjectHeader, versionName) == 0x371);
static_assert(offsetof(CProjectHeader, activeTab) == 0x475);
static_assert(offsetof(CProjectHeader, reserved47D) == 0x47D);
