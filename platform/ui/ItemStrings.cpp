/*
 * Keeps list strings in a vector, placing and finding them by linear scans that ignore case.
 */
#include "platform/ui/ItemStrings.h"

#include <strings.h>

int ItemStrings::Add(const std::string& text)
{
    if (!sorted_) {
        items_.push_back({text});
        return Count() - 1;
    }
    int at = 0;
    // Passing over equal strings puts a new one after those already there.
    while (at < Count() && strcasecmp(items_[(size_t)at].text.c_str(), text.c_str()) <= 0)
        ++at;
    items_.insert(items_.begin() + at, UiStringItem{text});
    return at;
}

// Goes by index even in a sorted list, so it can break the order that Add's scan relies on.
int ItemStrings::Insert(int index, const std::string& text)
{
    if (index == -1)
        index = Count();
    if (index < 0 || index > Count())
        return -1;
    items_.insert(items_.begin() + index, UiStringItem{text});
    return index;
}

bool ItemStrings::Delete(int index)
{
    if (!Valid(index))
        return false;
    items_.erase(items_.begin() + index);
    return true;
}

// Looks at the start item last: with 4 items and start 2 the order is 3, 0, 1, 2. A start out of
// range counts as -1.
int ItemStrings::Find(int start, const std::string& text, bool exact) const
{
    const int n = Count();
    if (start < -1 || start >= n)
        start = -1;
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        const std::string& t = items_[(size_t)i].text;
        const bool hit = exact ? strcasecmp(t.c_str(), text.c_str()) == 0
                               : strncasecmp(t.c_str(), text.c_str(), text.size()) == 0;
        if (hit)
            return i;
    }
    return -1;
}
