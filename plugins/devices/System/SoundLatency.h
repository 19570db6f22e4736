#pragma once
// How many video frames the main output's sound is behind its picture: the
// frames queued at the card. The window outputs show each picture that many
// frames late, so that it appears when its sound is heard. 0 while the timer
// clocks the output (nothing is queued then).

int SoundLatencyFrames();
void SetSoundLatencyFrames(int frames);
