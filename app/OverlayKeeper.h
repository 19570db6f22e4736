#pragma once
// The overlay keeper: an in-process class of the program, installed under the
// class id the application creates it by. While enabled it keeps the trim and
// multicam preview windows above the other child windows of the main frame,
// so the pictures the outputs draw into them are never covered.

#include "platform/com/Com.h"

DEFINE_GUID(CLSID_OverlayKeeper, 0x26A096BB, 0xACD1, 0x4CB5, 0xAD, 0xF1, 0x91, 0x2E, 0x52, 0x74, 0x01, 0x83);
DEFINE_GUID(IID_IOverlayKeeper, 0xB72EEC3B, 0xD4BB, 0x44ED, 0x90, 0x4B, 0x05, 0xAD, 0x0A, 0xB5, 0xDA, 0x9B);

// The application calls only Enable and Disable, the fifth and sixth
// operations after those of IUnknown; 0 is success.
struct IOverlayKeeper : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsEnabled(LONG* enabled) = 0;
    // Kept so that Enable and Disable stay where the application calls them.
    virtual HRESULT STDMETHODCALLTYPE Reserved2() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Enable() = 0;
    virtual HRESULT STDMETHODCALLTYPE Disable() = 0;
    static constexpr const GUID& Iid() { return IID_IOverlayKeeper; }
};

// Installs the class in the class registry (start-up; a second call changes nothing).
void RegisterOverlayKeeperClass();

// Raises the previews above every other visible child frame, keeping their
// own order; answers whether anything had to move.
bool KeepPreviewsOnTop();

// How often an enabled keeper looks, ms.
constexpr unsigned kOverlayKeeperPeriodMs = 100;
