#pragma once
// Holds the desktop's screen saver off through its inhibit service
// ("org.freedesktop.ScreenSaver" on the session bus) while the program's
// screen-saver switch is off. Where there is no session bus or no such
// service nothing happens and nothing fails.

// Makes the window layer the screen-saver switch's listener.
void InstallScreenSaverInhibitor();
// True while the service holds the screen saver off for this program.
bool ScreenSaverInhibited();
