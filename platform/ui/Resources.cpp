/*
 * Finds dialogs, menus, strings, accelerators, images and toolbars by id in resource tables
 * registered at run time. The UiFind functions hand Search a lookup for a single table, and Search
 * picks the order of tables by language. The table list is guarded by g_lock, while the language
 * is a separate atomic that can be read with the lock held.
 */
#include "platform/ui/Resources.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
std::mutex g_lock;
// Built on first use, so a table can be registered from a static initializer in another source
// file.
std::vector<const UiResourceTable*>& Tables()
{
    static std::vector<const UiResourceTable*> tables;
    return tables;
}
// -1 means not chosen yet; the first reader then asks the environment.
std::atomic<int> g_language{-1};

int LanguageFromEnvironment()
{
    // The first variable that is set and not empty decides: LC_ALL=C gives English even when
    // LANG=it_IT.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(name);
        if (v && *v)
            return strncmp(v, "it", 2) == 0 ? UiLanguage_Italian : UiLanguage_English;
    }
    return UiLanguage_English;
}

// Current language first, then English, then any table.
template <class F>
auto Search(F find) -> decltype(find(nullptr))
{
    // The mutex is not recursive, so find must not register a table or start another search.
    std::lock_guard<std::mutex> guard(g_lock);
    const int lang = UiResourceLanguage();
    // With Italian set, a string present only in an English table is found in the second pass.
    // Within a pass, the table registered first wins.
    for (int pass = 0; pass < 3; ++pass) {
        for (const UiResourceTable* t : Tables()) {
            if ((pass == 0 && t->language != lang) || (pass == 1 && t->language != UiLanguage_English))
                continue;
            if (auto r = find(t))
                return r;
        }
    }
    return nullptr;
}
}  // namespace

void UiRegisterResourceTable(const UiResourceTable* table)
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (const auto* t : Tables())
        if (t == table)
            return;
    // Only the pointer is stored, so the table must stay alive as long as lookups are made.
    Tables().push_back(table);
}

int UiResourceLanguage()
{
    int l = g_language.load();
    if (l < 0) {
        l = LanguageFromEnvironment();
        g_language = l;
    }
    return l;
}

// Affects later lookups only; pointers already handed out stay as they are. A negative value makes
// the next reader ask the environment again.
void UiSetResourceLanguage(int language) { g_language = language; }

const UiDialogRes* UiFindDialogResource(int id)
{
    return Search([id](const UiResourceTable* t) -> const UiDialogRes* {
        for (int i = 0; t && i < t->dialogCount; ++i)
            if (t->dialogs[i].id == id)
                return &t->dialogs[i];
        return nullptr;
    });
}

const UiMenuRes* UiFindMenuResource(int id)
{
    return Search([id](const UiResourceTable* t) -> const UiMenuRes* {
        for (int i = 0; t && i < t->menuCount; ++i)
            if (t->menus[i].id == id)
                return &t->menus[i];
        return nullptr;
    });
}

const char* UiFindStringResource(int id)
{
    return Search([id](const UiResourceTable* t) -> const char* {
        for (int i = 0; t && i < t->stringCount; ++i)
            if (t->strings[i].id == id)
                return t->strings[i].text;
        return nullptr;
    });
}

const UiAccelTableRes* UiFindAcceleratorResource(int id)
{
    return Search([id](const UiResourceTable* t) -> const UiAccelTableRes* {
        for (int i = 0; t && i < t->acceleratorCount; ++i)
            if (t->accelerators[i].id == id)
                return &t->accelerators[i];
        return nullptr;
    });
}

const UiImageRes* UiFindImageResource(int id, int kind)
{
    return Search([id, kind](const UiResourceTable* t) -> const UiImageRes* {
        for (int i = 0; t && i < t->imageCount; ++i)
            if (t->images[i].id == id && t->images[i].kind == kind)
                return &t->images[i];
        return nullptr;
    });
}

const UiToolbarRes* UiFindToolbarResource(int id)
{
    return Search([id](const UiResourceTable* t) -> const UiToolbarRes* {
        for (int i = 0; t && i < t->toolbarCount; ++i)
            if (t->toolbars[i].id == id)
                return &t->toolbars[i];
        return nullptr;
    });
}

QImage UiLoadBitmapResource(int id)
{
    const UiImageRes* r = UiFindImageResource(id, UiImage_Bitmap);
    if (!r || !r->data || r->size == 0)
        return QImage();
    QImage img;
    // The format is detected from the bytes; if they cannot be decoded the image stays null, as
    // for a missing resource.
    img.loadFromData(r->data, (int)r->size);
    return img;
}


