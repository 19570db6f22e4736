#pragma once
// The camera keys 1 to 9 cut once per press: the keyboard's auto-repeat of a
// held key is not a new press.

#include "platform/ui/UiTypes.h"

// Whether `msg` is an auto-repeated key-down of a camera key (bit 30 of the
// key message: the key was down already).
bool IsCameraKeyRepeat(const MSG* msg);
