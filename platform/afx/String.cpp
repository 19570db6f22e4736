/*
 * Implements the string class over a std::string, with int positions and -1 for not found.
 * Positions out of range are mostly clamped or ignored, and null text is treated as empty or as
 * nothing to do, so few calls can fail. Editing calls change the string in place, while extracting
 * calls such as Mid and SpanIncluding return new strings. Direct writing goes through GetBuffer
 * followed by ReleaseBuffer, and resource text comes from a hook that must be installed before
 * LoadString can succeed.
 */
#include "platform/afx/String.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {
// Atomic so that the hook can be exchanged while other threads load strings.
std::atomic<StringTableHook> g_stringTableHook{nullptr};

const char* const kWhitespace = " \t\r\n\v\f";

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }
}  // namespace

CString::CString(LPCSTR text, int length) {
    // Copying stops at the length or at a terminator, whichever comes first: "abc" with length 2
    // gives "ab", with length 10 "abc". Text without a terminator is fine if it holds at least
    // length characters.
    if (text && length > 0) m_text.assign(text, strnlen(text, static_cast<size_t>(length)));
}

CString& CString::operator=(LPCSTR text) {
    // The text may point into this string.
    std::string copy = text ? text : "";
    m_text.swap(copy);
    return *this;
}
CString& CString::operator=(char ch) { m_text.assign(1, ch); return *this; }
CString& CString::operator=(const std::string& text) { m_text = text; return *this; }

// An index outside the text reads as 0, so a scan may run up to the end and stop on the zero.
char CString::GetAt(int index) const {
    if (index < 0 || index >= GetLength()) return 0;
    return m_text[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    if (index < 0 || index >= GetLength()) return;
    m_text[static_cast<size_t>(index)] = ch;
}

LPSTR CString::GetBuffer(int minLength) {
    // The text is not shortened here. Added characters are zero, and they count as part of the
    // string until ReleaseBuffer cuts it back. The pointer holds until the string is next changed.
    size_t want = std::max<size_t>(m_text.size(), minLength > 0 ? static_cast<size_t>(minLength) : 0);
    m_text.resize(want);
    return m_text.data();
}

LPSTR CString::GetBufferSetLength(int length) {
    // Unlike GetBuffer this also cuts longer text, so the string has exactly the given length at
    // once.
    m_text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
    // A negative length means up to the first zero. After GetBuffer(10) and writing "hello" with
    // its terminator, the size drops from 10 to 5. A given length is limited to the present size,
    // so this call cannot lengthen the text.
    size_t length = newLength < 0 ? strnlen(m_text.c_str(), m_text.size())
                                  : std::min(static_cast<size_t>(newLength), m_text.size());
    m_text.resize(length);
}

void CString::FormatV(LPCSTR format, va_list args) {
    // The text is cleared before formatting, so the arguments must not point into this string.
    // Format avoids that limit by using a fresh one.
    m_text.clear();
    AppendFormatV(format, args);
}

void CString::AppendFormatV(LPCSTR format, va_list args) {
    if (!format) return;
    // The first pass measures and the second writes. A va_list cannot be reused after vsnprintf
    // has consumed it, so measuring works on a copy.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error or an empty result leaves the text as it was.
    if (needed <= 0) return;
    size_t old = m_text.size();
    // One extra character makes room for the terminator vsnprintf writes, and is cut off again
    // below. Adding 42 with "%d" to 3 characters needs 2, so the size goes to 6 and ends at 5.
    m_text.resize(old + static_cast<size_t>(needed) + 1);
    std::vsnprintf(m_text.data() + old, static_cast<size_t>(needed) + 1, format, args);
    m_text.resize(old + static_cast<size_t>(needed));
}

void CString::Format(LPCSTR format, ...) {
    // Arguments may be this string itself: format into a fresh one.
    CString result;
    va_list args;
    va_start(args, format);
    result.AppendFormatV(format, args);
    va_end(args);
    m_text.swap(result.m_text);
}

void CString::AppendFormat(LPCSTR format, ...) {
    // Formatting aside matters when an argument is this string's own text: growing m_text in the
    // middle could move the buffer being read.
    CString result;
    va_list args;
    va_start(args, format);
    result.AppendFormatV(format, args);
    va_end(args);
    m_text += result.m_text;
}

// Null compares as the empty string. The comparison stops at the first zero character in either
// text.
int CString::Compare(LPCSTR text) const { return std::strcmp(m_text.c_str(), text ? text : ""); }
int CString::CompareNoCase(LPCSTR text) const { return strcasecmp(m_text.c_str(), text ? text : ""); }

int CString::Find(char ch, int start) const {
    if (start < 0) start = 0;
    if (start >= GetLength()) return -1;
    size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCSTR sub, int start) const {
    if (!sub) return -1;
    if (start < 0) start = 0;
    // A start equal to the length is allowed, unlike in the character search, because an empty sub
    // matches there: searching "abc" for "" from 3 gives 3.
    if (start > GetLength()) return -1;
    size_t at = m_text.find(sub, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    size_t at = m_text.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCSTR chars) const {
    if (!chars || !*chars) return -1;
    size_t at = m_text.find_first_of(chars);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const {
    count = Clamp(count, 0, GetLength());
    return CString(m_text.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    // The first position is clamped before the count, because the count's limit depends on it. For
    // "hello", Mid(3, 10) gives "lo"; Mid(-2, 3) starts at 0 and still takes 3, giving "hel".
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    count = Clamp(count, 0, GetLength());
    return CString(m_text.substr(static_cast<size_t>(GetLength() - count)));
}

CString CString::SpanIncluding(LPCSTR chars) const {
    // A null set contains nothing, so no leading character qualifies here, while SpanExcluding
    // returns the whole string. "12ab" with the set "0123456789" gives "12".
    if (!chars) return CString();
    size_t n = std::strspn(m_text.c_str(), chars);
    return CString(m_text.substr(0, n));
}

CString CString::SpanExcluding(LPCSTR chars) const {
    if (!chars) return *this;
    size_t n = std::strcspn(m_text.c_str(), chars);
    return CString(m_text.substr(0, n));
}

CString& CString::MakeUpper() {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold. Conversion goes byte by byte.
    for (char& c : m_text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}
CString& CString::MakeLower() {
    for (char& c : m_text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}
CString& CString::MakeReverse() { std::reverse(m_text.begin(), m_text.end()); return *this; }

CString& CString::TrimLeft(LPCSTR targets) {
    if (!targets) return *this;
    size_t n = m_text.find_first_not_of(targets);
    // Not finding any other character means the text consists of targets alone, so all of it goes.
    m_text.erase(0, n == std::string::npos ? m_text.size() : n);
    return *this;
}
CString& CString::TrimRight(LPCSTR targets) {
    if (!targets) return *this;
    size_t n = m_text.find_last_not_of(targets);
    // The last kept character stays: "ab  " finds it at 1 and erases from 2.
    m_text.erase(n == std::string::npos ? 0 : n + 1);
    return *this;
}
CString& CString::TrimLeft() { return TrimLeft(kWhitespace); }
CString& CString::TrimRight() { return TrimRight(kWhitespace); }
// The character is turned into a one-character set. A zero would make that set empty, so it leaves
// the string as it is.
CString& CString::TrimLeft(char target) { char s[2] = {target, 0}; return target ? TrimLeft(s) : *this; }
CString& CString::TrimRight(char target) { char s[2] = {target, 0}; return target ? TrimRight(s) : *this; }
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char target) { return TrimRight(target).TrimLeft(target); }
CString& CString::Trim(LPCSTR targets) { return TrimRight(targets).TrimLeft(targets); }

int CString::Replace(char oldChar, char newChar) {
    int count = 0;
    for (char& c : m_text)
        if (c == oldChar) { c = newChar; ++count; }
    return count;
}

int CString::Replace(LPCSTR oldText, LPCSTR newText) {
    if (!oldText || !*oldText) return 0;
    std::string from(oldText), to(newText ? newText : "");
    std::string result;
    int count = 0;
    size_t pos = 0;
    // The search runs over the old text while the result is built apart, so inserted text is not
    // searched again: replacing "a" with "aa" in "aba" gives "aabaa" and a count of 2. Matches do
    // not overlap, as each search resumes behind the last match.
    for (size_t at; (at = m_text.find(from, pos)) != std::string::npos; pos = at + from.size()) {
        result.append(m_text, pos, at - pos);
        result += to;
        ++count;
    }
    if (count == 0) return 0;
    // Carries over what follows the last match.
    result.append(m_text, pos, std::string::npos);
    m_text.swap(result);
    return count;
}

int CString::Remove(char ch) {
    size_t before = m_text.size();
    // std::remove moves the kept characters forward and returns their new end; erase then drops
    // the leftover tail. The size difference is the number removed.
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char ch) {
    // A position before the start inserts at the front and one past the end appends.
    index = Clamp(index, 0, GetLength());
    m_text.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, LPCSTR text) {
    if (!text) return GetLength();
    // The copy keeps the inserted text stable if it points into this string.
    std::string copy(text);
    index = Clamp(index, 0, GetLength());
    m_text.insert(static_cast<size_t>(index), copy);
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    if (count > 0 && index < GetLength()) {
        // Comparing with what remains avoids adding index and count, which could overflow.
        // Delete(3, 10) on "hello" removes 2 and leaves "hel".
        count = std::min(count, GetLength() - index);
        m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    }
    return GetLength();
}

// The caller starts with 0 and passes the same variable back until it becomes -1. For "a,,b" with
// ",", the calls give "a" with start 2, "b" with start 4, then an empty string with -1. Runs of
// delimiters are skipped together, so an empty result means the end, not an empty field.
CString CString::Tokenize(LPCSTR delimiters, int& start) const {
    if (start < 0 || start > GetLength()) {
        start = -1;
        return CString();
    }
    if (!delimiters || !*delimiters) {
        // Without delimiters the rest is one token.
        if (start < GetLength()) {
            CString rest = Mid(start);
            start = GetLength();
            return rest;
        }
        start = -1;
        return CString();
    }
    size_t begin = m_text.find_first_not_of(delimiters, static_cast<size_t>(start));
    if (begin == std::string::npos) {
        start = -1;
        return CString();
    }
    size_t end = m_text.find_first_of(delimiters, begin);
    if (end == std::string::npos) end = m_text.size();
    // The cursor steps over the delimiter that ended the token. At the end of the text it stays at
    // the length, so the last token still comes with a valid start and the next call reports the
    // end.
    start = static_cast<int>(end == m_text.size() ? end : end + 1);
    return CString(m_text.substr(begin, end - begin));
}

BOOL CString::LoadString(UINT id) {
    // The hook is read once into a local, so an exchange by another thread between the test and
    // the call cannot make it null. On failure the string keeps its old text.
    StringTableHook hook = g_stringTableHook.load();
    const char* text = hook ? hook(id) : nullptr;
    if (!text) return FALSE;
    *this = text;
    return TRUE;
}

// Returns the previous hook so that a caller can put it back later.
StringTableHook SetStringTableHook(StringTableHook hook) { return g_stringTableHook.exchange(hook); }

// The sums append to a copy of the left operand, so neither operand changes.
CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, LPCSTR b) { CString r(a); r += b; return r; }
CString operator+(LPCSTR a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }
