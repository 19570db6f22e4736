/*
 * Turns resource numbers into cursor and icon handles, each made on first request and then shared,
 * so equal requests get the same pointer.
 */
#include "platform/ui/Cursors.h"
#include "platform/ui/Resources.h"

#include <map>
#include <memory>
#include <mutex>

namespace {
HCURSOR Get(int id, bool standard, int hotX, int hotY)
{
    static std::mutex lock;
    // The map is never destroyed, so handles remain valid even during shutdown.
    static auto& cursors = *new std::map<std::pair<int, bool>, std::unique_ptr<UiCursorHandle>>;
    std::lock_guard<std::mutex> guard(lock);
    auto& c = cursors[{id, standard}];
    if (!c)
        c = std::make_unique<UiCursorHandle>(UiCursorHandle{id, standard, hotX, hotY});
    return c.get();
}
}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, const char* name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const int id = (int)(uintptr_t)name;
    // Without an instance, system numbers go first; with one, the program's own cursor wins and
    // the system shape is the fallback.
    if (!instance && id >= 32512)
        return Get(id, true, 0, 0);
    if (const UiImageRes* r = UiFindImageResource(id, UiImage_Cursor))
        return Get(id, false, r->hotX, r->hotY);
    return id >= 32512 ? Get(id, true, 0, 0) : nullptr;
}

HICON LoadIcon(HINSTANCE, const char* name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    return Get((int)(uintptr_t)name, false, 0, 0);
}

int UiStandardCursorId(HCURSOR cursor) { return cursor && cursor->standard ? cursor->id : 0; }
