#pragma once
// Effect files: a transition clip with its effects (".Efx") or the effects
// of a picture clip (".MEfx"), one clip as the project stores it. Reading
// checks the whole file before a clip is made from it.

#include "model/Component.h"

#include <string>

enum EffectFileKind {
    EFFECT_FILE_TRANSITION,   // ".Efx", a transition clip
    EFFECT_FILE_MACRO,        // ".MEfx", a video, image or live clip
};

// The extension of the kind, with its dot.
const char* EffectFileExtension(EffectFileKind kind);
// Whether a clip of `type` belongs in a file of `kind`.
bool EffectFileHolds(EffectFileKind kind, int32_t type);
// `chosen` with the extension of its file name (not of a folder) replaced
// by the kind's.
std::string EffectFileName(const std::string& chosen, EffectFileKind kind);
// The folder the dialogs start in (made when missing); empty when it cannot be made.
std::string EffectFileFolder(EffectFileKind kind);

// Writes a copy of `clip` to `path` (stored form) with a fresh id, the path
// as media path, the file name as title, start 0 and stop its duration; a
// transition also gets its source duration and its first effect's duration
// set to its duration. The file is written anew and put in place whole.
// Answers 0, else -1 with `error` saying why.
int WriteEffectFile(const char* path, const CComponent& clip, EffectFileKind kind, std::string* error);
// The same for any clip (a DMX preset, an effect curve); `transition` sets
// the transition's fields.
int WriteClipFile(const char* path, const CComponent& clip, bool transition, std::string* error);

// Reads the clip of an effect file. Every count is held against the bytes
// left and a cap, texts must end inside their fields, times must be finite,
// effect types known and the clip's type one the kind holds; nothing may
// follow the clip. Answers 0 with `out` filled, else -1 with `error` saying why.
int ReadEffectFile(const char* path, EffectFileKind kind, CComponent* out, std::string* error);
