#pragma once
// The program's resources (dialogs, menus, strings, accelerators, pictures)
// in English and Italian. Call once at start-up, before the first window.

void RegisterProgramResources();
