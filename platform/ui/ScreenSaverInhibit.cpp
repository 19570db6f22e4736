/*
 * Turns the window layer's screen-saver switch into calls on the session bus. Switching off asks
 * for an inhibition and keeps the cookie from the reply; switching on hands that cookie back. The
 * flag g_inhibited pairs the two, so repeated switches the same way send nothing more.
 */
#include "platform/ui/ScreenSaverInhibit.h"

#include "platform/win32/Win32.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

namespace {

constexpr int kCallTimeoutMs = 1000;
const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";

uint g_cookie = 0;
bool g_inhibited = false;

void OnScreenSaverSwitch(BOOL active)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (!active && !g_inhibited) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Inhibit");
        call << QString("tessaro") << QString("Playing video");
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        // A failed or empty reply leaves the flag false, so the next switch-off asks again.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            g_cookie = reply.arguments().first().toUInt();
            g_inhibited = true;
        }
    } else if (active && g_inhibited) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "UnInhibit");
        call << g_cookie;
        bus.call(call, QDBus::Block, kCallTimeoutMs);
        g_inhibited = false;
    }
}

}  // namespace

void InstallScreenSaverInhibitor() { SetScreenSaverHook(OnScreenSaverSwitch); }

bool ScreenSaverInhibited() { return g_inhibited; }
