#pragma once
// The tape deck of an output device, as its plug-in offers it: transport,
// position, recording and edits, capabilities and properties. The video output
// device lists its decks in deckCount and deckControls (MixDevice.h). The
// defaults answer "not supported", so a plug-in writes only what its deck does.

#include <cstdint>

#include "model/DeviceMode.h"

// Capabilities asked with GetCapability (non-zero: offered).
enum DeckCapability {
    DECK_CAP_RECORD_AT_IN = 40,     // RecordStart at the in-point event
    DECK_CAP_EDITS = 45,            // the deck performs edits itself
    DECK_CAP_EJECT = 62,
    DECK_CAP_INSERT = 65,           // insert editing
    DECK_CAP_SETTINGS = 90,
};

// Properties of GetProperty / SetProperty.
enum DeckProperty {
    DECK_PROP_PORT = 10,
    DECK_PROP_BAUD = 11,
    DECK_PROP_PREROLL = 20,
    DECK_PROP_VIDEO_DELAY = 35,     // frames
    DECK_PROP_COMMAND_DELAY = 38,   // frames
    DECK_PROP_EDIT_MODE = 40,       // 0 assemble, 1 insert
    DECK_PROP_VIDEO_INSERT = 41,
    DECK_PROP_AUDIO1_INSERT = 42,
    DECK_PROP_AUDIO2_INSERT = 43,
    DECK_PROP_SETTINGS_STATE = 95,
};

// Transport modes GetMode answers (the external-transport mode set).
enum DeckMode {
    DECK_MODE_PLAY = 4296,
    DECK_MODE_STOP = 4297,
    DECK_MODE_PAUSE = 4298,
    DECK_MODE_RESUME = 4299,
    DECK_MODE_FORWARD = 4300,
    DECK_MODE_REWIND = 4301,
    DECK_MODE_RECORD = 4302,
    DECK_MODE_RECORD_FRAME = 4303,
    DECK_MODE_STEP_FORWARD = 4304,
    DECK_MODE_SHUTTLE = 4305,
    DECK_MODE_CUE = 4306,
    DECK_MODE_PREROLL = 4779,
    DECK_MODE_RECORD_PAUSE = 4904,
    DECK_MODE_STEP_BACKWARD = 4905,
    DECK_MODE_FASTEST_FORWARD = 5029,
    DECK_MODE_SLOWEST_FORWARD = 5030,
    DECK_MODE_FASTEST_REVERSE = 5031,
    DECK_MODE_SLOWEST_REVERSE = 5032,
    DECK_MODE_PAUSE2 = 5121,
};

class DeckControl {
public:
    virtual ~DeckControl() = default;

    CDeviceModeData deviceMode{};   // the output mode the deck records

    // The operations, in their fixed order.
    virtual int Open() { return -1; }
    virtual int Initialize() { return -1; }
    virtual void Close() {}
    virtual void GetName(char* name260) { if (name260) name260[0] = 0; }
    virtual void GetMode(int* mode) { if (mode) *mode = 0; }
    virtual int GetStatus(int* status) { return -1; }
    virtual int GetCapability(int id) { return 0; }
    virtual void SetProperty(int id, const int* value) {}
    virtual int GetProperty(int id, int* value) { return -1; }   // 0 when supplied
    virtual void Play(float rate) {}
    virtual void Record() {}
    virtual void Pause() {}
    virtual void Stop() {}
    virtual void RecordStandby() {}
    virtual void RecordStart() {}
    virtual void Eject() {}
    virtual void Cue(int preroll) {}
    virtual void GetPosition(int64_t* timecodeMs, int64_t* counter)
    {
        if (timecodeMs) *timecodeMs = 0;
        if (counter) *counter = 0;
    }
    virtual void StepForward() {}
    virtual void StepBackward() {}
    virtual void ShuttleForward(int speed) {}
    virtual void ShuttleReverse(int speed) {}
    virtual void FastForward() {}
    virtual void Rewind() {}
    virtual void EditPrepare() {}
    virtual void EditStart() {}
    virtual void EditEnd() {}
    virtual void SetEditMode(int mode, int video, int audioBits) {}
    virtual void BeginSettings() {}
    virtual void ApplySettings() {}
};
