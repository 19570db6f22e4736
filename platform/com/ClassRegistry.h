#pragma once
// The class registry behind CoCreateInstance: class ids map to factories that
// make objects in-process. Tests can mark any class as not installed.

#include "platform/com/Unknown.h"

#include <functional>

HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv);

// A factory returns a new object with no reference taken yet (count 0), or null.
typedef std::function<IUnknown*()> ComClassFactory;
// Registers (or replaces) the factory of a class id.
void CoRegisterClassFactoryFunction(REFCLSID rclsid, ComClassFactory factory);
// Makes CoCreateInstance answer REGDB_E_CLASSNOTREG for the class while notInstalled
// is true, as on a machine where the class was never installed. Lasts for the
// process, or until called again with false.
void CoMarkClassNotInstalled(REFCLSID rclsid, bool notInstalled);
// Clears every not-installed mark.
void CoClearNotInstalledMarks();
