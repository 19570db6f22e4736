#pragma once
// Puts a window's picture and its children's pictures together, with the
// non-client parts (borders, the menu bar): what a person would see.

#include "platform/ui/UiTypes.h"

#include <QImage>
#include <QString>

QImage UiComposeWindow(HWND hwnd);
bool UiSaveWindowPng(HWND hwnd, const QString& path);
// The top-level menu item under a point of the window (window coordinates), or -1.
int UiMenuBarItemAt(HWND hwnd, POINT windowPoint, RECT* itemRect = nullptr);
