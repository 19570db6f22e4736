/*
 * Checks creating objects by class id: registers a factory for a small counted object, then asks
 * for it with accepted and refused interfaces and with the class marked not installed. The
 * object's constructor and destructor keep a global count, so a leaked one shows as a non-zero
 * count after a case. Marks are set by class id through global calls, so a mark made for one case
 * has to be taken back before the next creation can succeed.
 */
#include "platform/com/Com.h"

#include <gtest/gtest.h>

namespace {

DEFINE_GUID(CLSID_Probe, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);
DEFINE_GUID(IID_IProbe, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56);

int g_alive = 0;

struct Probe : IUnknown {
    ComRefCount ref;
    Probe() { ++g_alive; }
    virtual ~Probe() { --g_alive; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IProbe) return ComHandOut<IUnknown>(this, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ref.Add(); }
    ULONG Release() override {
        // The count is copied to a local first, because delete this ends the life of ref.
        ULONG n = ref.Drop();
        if (n == 0) delete this;
        return n;
    }
};

} // namespace

TEST(ClassRegistry, CreatesRegisteredClassesAndHonoursNotInstalledMarks) {
    CoRegisterClassFactoryFunction(CLSID_Probe, [] { return static_cast<IUnknown*>(new Probe()); });
    struct Case { bool notInstalled; const GUID* iid; HRESULT expected; };
    const Case cases[] = {
        {false, &IID_IProbe, S_OK},
        {false, &GUID_NULL, E_NOINTERFACE},        // a refused interface frees the object
        {true, &IID_IProbe, REGDB_E_CLASSNOTREG},
        {false, &IID_IProbe, S_OK},                // the mark can be taken back
    };
    for (const Case& c : cases) {
        CoMarkClassNotInstalled(CLSID_Probe, c.notInstalled);
        // Starts non-null, so a refused creation has to clear the pointer to pass.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(CLSID_Probe, nullptr, CLSCTX_INPROC_SERVER, *c.iid, &p), c.expected);
        EXPECT_EQ(p != nullptr, c.expected == S_OK);
        if (p) static_cast<IUnknown*>(p)->Release();
        EXPECT_EQ(g_alive, 0);
    }
    CoClearNotInstalledMarks();
}

TEST(ClassRegistry, RefusesUnknownClassesAndAggregation) {
    void* p = nullptr;
    GUID unknown = GuidLiteral("{DEADBEEF-0000-0000-0000-000000000001}");
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    // Lives on the stack, so its count must not drop to zero: Release would call delete on it.
    Probe outer;
    EXPECT_EQ(CoCreateInstance(CLSID_Probe, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(CLSID_Probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

TEST(ClassRegistry, InitialisationNestsPerThread) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // A nested call is counted, here even with another threading model, so two CoUninitialize
    // calls come before S_OK is expected again.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}
