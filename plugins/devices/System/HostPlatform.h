#pragma once
// Whether a platform function this library calls is the host's own copy.
// The program exports its layers, so the plug-in shares its windows and its
// registry store; a host that does not leaves the plug-in its private copies,
// where no host window exists and where a settings save would write an old
// view of the registry file over the host's.

bool IsHostFunction(const void* function);
