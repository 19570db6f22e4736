/*
 * Checks how CRegistryHelper reads and writes numbers and strings below a base key. One side of
 * most checks goes through the registry functions directly: SetRawValue plants values of unusual
 * type or length, and QueryRawValue shows the exact type and bytes the helper stored. The tests
 * share the current user's store and delete nothing, so they use different subkeys, and
 * "NoSuchKey" must stay unused.
 */
#include "model/RegistryHelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes a raw value, of any type and length, as a hand edit of the store would.
void SetRawValue(const char* key, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(handle);
}

// Returns false when the key or the value is missing; otherwise gives the stored bytes unchanged,
// terminator included.
bool QueryRawValue(const char* key, const char* name, DWORD* type, std::vector<uint8_t>* data)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // The first query passes no buffer and only learns the size; the second one fills a vector of
    // exactly that size.
    bool ok = RegQueryValueExA(handle, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        data->assign(size, 0);
        ok = RegQueryValueExA(handle, name, nullptr, type, data->data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(handle);
    return ok;
}

} // namespace

TEST(RegistryHelper, GetDwordFallsBackOrKeepsTheDefaultsHighBytes)
{
    // Five letters and the terminator make 6 bytes, too many for a 4-byte number.
    SetRawValue("Software\\DwordCases", "text6", REG_SZ, "abcde", 6);
    const uint8_t one = 0x05;
    SetRawValue("Software\\DwordCases", "byte1", REG_BINARY, &one, 1);
    const int32_t stored = 77;
    SetRawValue("Software\\DwordCases", "dword", REG_DWORD, &stored, 4);

    struct Case { const char* subkey; const char* name; int32_t fallback; int32_t expected; };
    // A short value replaces only the leading bytes of the fallback, which are the low ones in
    // little-endian order: 0x05 over 0x1234 gives 0x1205. A value that is too long leaves the
    // fallback whole. The stored type is no obstacle, as the REG_BINARY byte is read too.
    const Case cases[] = {
        {"DwordCases", "missing", 9, 9},
        {"NoSuchKey", "dword", 9, 9},
        {"DwordCases", "text6", 9, 9},            // longer than 4 bytes
        {"DwordCases", "byte1", 0, 5},
        {"DwordCases", "byte1", 0x1234, 0x1205},   // only the low byte replaced
        {"DwordCases", "dword", 9, 77},
    };
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    for (const Case& c : cases)
        EXPECT_EQ(registry.GetDword(c.subkey, c.name, c.fallback), c.expected) << c.subkey << "\\" << c.name;
}

TEST(RegistryHelper, BaseKeyGetsOneTrailingBackslash)
{
    CRegistryHelper registry;
    EXPECT_STREQ(registry.GetBasePath(), "");
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    EXPECT_STREQ(registry.GetBasePath(), "Software\\");
    // A backslash already there is not doubled, and the new base replaces the old one instead of
    // being appended to it.
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software\\");
    EXPECT_STREQ(registry.GetBasePath(), "Software\\");
}

TEST(RegistryHelper, SubkeyLiesBelowTheBaseLastSet)
{
    CRegistryHelper registry;
    // With no base set yet, the subkey lies directly below the current user's root.
    ASSERT_TRUE(registry.SetDword("Tessaro", "mode", 1));
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    ASSERT_TRUE(registry.SetDword("Tessaro", "mode", 2));

    DWORD type = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(QueryRawValue("Tessaro", "mode", &type, &data));
    // The first byte is the low one, enough to tell the stored 1 from the 2 written below the
    // other base.
    EXPECT_EQ(data[0], 1);
    ASSERT_TRUE(QueryRawValue("Software\\Tessaro", "mode", &type, &data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[0], 2);
    // A base given for one call wins over the instance's own.
    EXPECT_EQ(registry.GetDword("Tessaro", "mode", 0, ""), 1);
}

TEST(RegistryHelper, StringsKeepTheirTerminatorAndReadWithABound)
{
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    ASSERT_TRUE(registry.SetString("Strings", "empty", ""));
    DWORD type = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(QueryRawValue("Software\\Strings", "empty", &type, &data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // An empty string is stored as its terminator alone, one zero byte, and not as a value of no
    // length.
    EXPECT_EQ(data, std::vector<uint8_t>{0});

    ASSERT_TRUE(registry.SetString("Strings", "path", "C:\\Media\\a.avi"));
    CString text;
    registry.GetString("Strings", "path", "fallback", text);
    EXPECT_STREQ(text, "C:\\Media\\a.avi");

    // A hand-edited value without its terminator still reads as its own bytes.
    SetRawValue("Software\\Strings", "raw", REG_SZ, "abc", 3);
    registry.GetString("Strings", "raw", "fallback", text);
    EXPECT_STREQ(text, "abc");

    // The text still holds "abc" here, so the fallback has to overwrite it. A missing value and a
    // missing key are answered alike.
    registry.GetString("Strings", "missing", "fallback", text);
    EXPECT_STREQ(text, "fallback");
    registry.GetString("NoSuchKey", "path", "fallback", text);
    EXPECT_STREQ(text, "fallback");
}
