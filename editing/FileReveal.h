#pragma once
// Showing a file in the desktop's file manager.

#include <string>

// The file:// address of a host path, with the characters outside the
// unreserved set and '/' percent-encoded.
std::string FileUri(const std::string& hostPath);

// Asks the desktop's file manager service to show the folder of `hostPath`
// with the file selected, through the session bus tool started with an
// argument list; does not wait for it. False when it could not be started.
bool RevealInFileManager(const std::string& hostPath);
