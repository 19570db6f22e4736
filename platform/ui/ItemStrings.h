#pragma once
// The strings and item data of a list box or combo box: sorted or in order of
// insertion, found by prefix or whole text without regard to case, as such
// controls compare them. Internal to platform/ui.

#include <cstdint>
#include <string>
#include <vector>

struct UiStringItem {
    std::string text;
    uintptr_t data = 0;
    bool selected = false;   // multi-selection list boxes
};

class ItemStrings {
public:
    explicit ItemStrings(bool sorted = false) : sorted_(sorted) {}
    void SetSorted(bool sorted) { sorted_ = sorted; }
    // Answers the index the string went to.
    int Add(const std::string& text);
    // -1 appends; an index past the end fails with -1.
    int Insert(int index, const std::string& text);
    bool Delete(int index);
    void Clear() { items_.clear(); }
    int Count() const { return (int)items_.size(); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    UiStringItem& At(int index) { return items_[(size_t)index]; }
    const UiStringItem& At(int index) const { return items_[(size_t)index]; }
    // Searches after start (-1: from the top), wrapping round; -1 when nothing matches.
    int Find(int start, const std::string& text, bool exact) const;

private:
    bool sorted_;
    std::vector<UiStringItem> items_;
};
