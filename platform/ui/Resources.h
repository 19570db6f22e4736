#pragma once
// The program's resources: tables built in by the resource compiler, one set
// per language, looked up by number in the user's language first, English next.

#include "platform/ui/ResourceData.h"
#include "platform/ui/UiTypes.h"

#include <QImage>

void UiRegisterResourceTable(const UiResourceTable* table);
// LANG / LC_MESSAGES / LC_ALL starting with "it" choose Italian; tests set it.
int UiResourceLanguage();
void UiSetResourceLanguage(int language);

const UiDialogRes* UiFindDialogResource(int id);
const UiMenuRes* UiFindMenuResource(int id);
const char* UiFindStringResource(int id);
const UiAccelTableRes* UiFindAcceleratorResource(int id);
const UiImageRes* UiFindImageResource(int id, int kind);
const UiToolbarRes* UiFindToolbarResource(int id);
QImage UiLoadBitmapResource(int id);

// Dialog units to pixels with the base units of the template's font (its
// average character width and its height, as the home platform measures
// them); without a template, of the default dialog font.
int UiDialogUnitsToPixelsX(int du, const UiDialogRes* res = nullptr);
int UiDialogUnitsToPixelsY(int du, const UiDialogRes* res = nullptr);
SIZE UiDialogBaseUnits(const UiDialogRes* res);
