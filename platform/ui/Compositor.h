#pragma once
// Puts a window's picture and its children's pictures together, with the
// non-client parts (borders, the menu bar): what a person would see.

#include "platform/ui/UiTypes.h"

#include <QImage>
#include <QRegion>
#include <QString>
#include <vector>

QImage UiComposeWindow(HWND hwnd);
// Puts the window together again inside an area of its last picture.
void UiComposeWindowArea(HWND hwnd, QImage& picture, const QRect& area);
// Where the listed windows lie in a top-level window's picture (those of other
// top-level windows, and hidden ones, left out): their rectangles, not the one
// around them, so two small windows far apart cost only themselves.
QRegion UiDrawnArea(HWND top, const std::vector<HWND>& drawn);
// The smallest rectangle holding every pixel that differs between two
// pictures of one window (all of it when their sizes differ; empty when none).
QRect UiChangedArea(const QImage& before, const QImage& after);
// The same against an area of a picture, in the area's coordinates.
QRect UiChangedArea(const QImage& before, const QImage& picture, const QRect& area);
bool UiSaveWindowPng(HWND hwnd, const QString& path);
// The top-level menu item under a point of the window (window coordinates), or -1.
int UiMenuBarItemAt(HWND hwnd, POINT windowPoint, RECT* itemRect = nullptr);
// The button of the maximised MDI child that a point of the frame's menu bar
// is on (SC_MINIMIZE, SC_RESTORE, SC_CLOSE), with that child.
bool UiMenuBarChildButtonAt(HWND hwnd, POINT windowPoint, HWND* child, UINT* command);
// A button press at a screen point: on the menu bar of a top-level window it
// opens the item's popup (or presses a maximised child's button) and answers
// true; elsewhere it answers false.
bool UiMenuBarPress(HWND hwnd, POINT screen);
// Opens the popup of a menu bar item below it, keyboard and mouse driven, and
// posts the chosen command to the window.
void UiOpenMenuBarItem(HWND hwnd, int index, bool fromKeyboard = false);
// The rectangle of a menu bar item in window coordinates.
bool UiMenuBarItemRect(HWND hwnd, int index, RECT* itemRect);
// The menu bar item whose "&" letter is ch, or -1.
int UiMenuBarMnemonicItem(HWND hwnd, UINT ch);
