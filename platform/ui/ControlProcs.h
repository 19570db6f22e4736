#pragma once
// Registration of the class procedures of the common controls. Internal.

#include "platform/ui/WinUser.h"

void UiRegisterStandardClasses();
void UiRegisterCommonControlClasses();
