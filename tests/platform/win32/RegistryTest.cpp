/*
 * Checks a registry kept in a text file: typed values, size queries, key deletion and the handling
 * of damaged files. WriteStore replaces the file and reloads it, so each test begins from known
 * contents, and Create makes or opens a key below HKEY_CURRENT_USER. A reload in the middle of a
 * test plays the part of a restart, since values must then come back from the file.
 * TESSARO_CONFIG_HOME must be set, because the store's path is built from it.
 */
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string StoreFile() { return std::string(std::getenv("TESSARO_CONFIG_HOME")) + "/registry.txt"; }

void WriteStore(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // reload reads it.
    std::ofstream(StoreFile(), std::ios::binary) << text;
    // Removes the leftover of an earlier damaged store, so that finding this file later proves the
    // present text was rejected.
    std::remove((StoreFile() + ".damaged").c_str());
    ReloadRegistryForTests();
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Makes missing parent keys too, as the A\B test relies on. The caller closes the key, and the
// optional disposition tells whether it was created or opened. A failure is recorded but does not
// stop the test, and the key is then null.
HKEY Create(const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, const_cast<LPSTR>("Lattora Data"),
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
}

TEST(Registry, TypedValuesSurviveARestart) {
    WriteStore("");
    DWORD disposition = 0;
    HKEY key = Create("Software\\Qor\\Tessaro\\Configuration\\Program", &disposition);
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    // The top bit is set, so a value stored or parsed as a signed number would show up as a
    // difference.
    DWORD number = 0xDEADBEEF;
    // A quote, backslashes, a control byte and a byte above 127 are what a line-based text format
    // must escape to bring back unchanged. The blob adds a zero and a newline.
    const char text[] = "C:\\Media\\\"quoted\" \x01\xe9 end";
    const BYTE blob[] = {0x05, 0x00, 0xFF, '\n', '"'};
    ASSERT_EQ(RegSetValueExA(key, "iNumber", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
    // sizeof counts the terminating NUL, and the query after the reload must report that same
    // size.
    ASSERT_EQ(RegSetValueExA(key, "sPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "bBlob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "sEmpty", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1), ERROR_SUCCESS);
    RegCloseKey(key);

    // Drops what is held in memory, so everything read below has passed through the file.
    ReloadRegistryForTests();
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\QOR\\tessaro\\configuration\\program", 0, KEY_READ, &key),
              ERROR_SUCCESS) << "key names compare without regard to case";
    DWORD type = 0, size = 4, got = 0;
    EXPECT_EQ(RegQueryValueExA(key, "iNumber", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(got, 0xDEADBEEFu);
    char buffer[64] = {};
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "sPath", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(size, sizeof text);
    EXPECT_STREQ(buffer, text);
    BYTE blobBack[8] = {};
    size = sizeof blobBack;
    EXPECT_EQ(RegQueryValueExA(key, "bBlob", nullptr, &type, blobBack, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    ASSERT_EQ(size, sizeof blob);
    EXPECT_EQ(0, memcmp(blob, blobBack, sizeof blob));
    // A null buffer makes this a size query. The empty string still takes one byte, its NUL.
    size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "sEmpty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 1u);
    RegCloseKey(key);
    // The same call that reported a new key at the start must now find the one loaded from the
    // file.
    HKEY again = Create("Software\\Qor\\Tessaro\\Configuration\\Program", &disposition);
    EXPECT_EQ(disposition, (DWORD)REG_OPENED_EXISTING_KEY);
    RegCloseKey(again);
}

TEST(Registry, SizeQueriesAndShortBuffers) {
    WriteStore("");
    HKEY key = Create("Tessaro");
    // Twelve characters and the NUL make 13 bytes, the size expected both from the plain query and
    // from the short read.
    const char text[] = "twelve chars";
    RegSetValueExA(key, "s", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "s", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof text);
    char shortBuffer[4] = {'x', 'x', 'x', 'x'};
    // The size goes in as the capacity, 4, and comes back as the 13 bytes needed, so a caller can
    // allocate and try again.
    size = sizeof shortBuffer;
    EXPECT_EQ(RegQueryValueExA(key, "s", nullptr, nullptr, reinterpret_cast<BYTE*>(shortBuffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    HKEY missing = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "NoSuchKey", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    // A made-up handle has to be answered with an error and not followed as a pointer.
    EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(0x777), "s", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValueA(key, "s"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "s", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(Registry, KeysDeleteOnlyWithoutSubkeys) {
    WriteStore("");
    // Creating A\B also creates A, which then cannot be deleted until B is gone.
    RegCloseKey(Create("A\\B"));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A"), ERROR_SUCCESS);
    HKEY key;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, DamagedStoresAreSetAsideAndStartEmpty) {
    // Several texts begin with a sound line for key X, so not finding X afterwards shows that
    // nothing from a partly read file is kept. The binary case passes its length because a NUL
    // would end the literal early: 24 covers the 22-character key line, the NUL and one more byte.
    const std::string damaged[] = {
        "[HKEY_CURRENT_USER\\X]\n\"v\"=dword:zz\n",                 // bad number
        "[HKEY_CURRENT_USER\\X]\n\"v\"=\"unterminated\n",           // open quote
        "[HKEY_CURRENT_USER\\X]\n\"v\"=\"bad \\q escape\"\n",       // unknown escape
        "\"v\"=dword:00000001\n",                                   // value before any key
        std::string("[HKEY_CURRENT_USER\\X]\n\0\x01\xff junk", 24), // binary junk
        "[HKEY_CURRENT_USER\\X]\n\"v\"=hex(3):0" + std::string(100000, 'f') + "\n",  // long line
        "[HKEY_CURRENT_USER\\%zz]\n",                               // bad key escape
        "[HKEY_CURRENT_USER\\" + std::string(300, 'A') + "]\n",     // a key name too long
        [] {                                                        // keys nested too deep
            // Each name is a single letter, so it is the depth of 100000 levels that must be
            // refused, not the length of a name.
            std::string s = "[HKEY_CURRENT_USER";
            for (int i = 0; i < 100000; ++i) s += "\\k";
            return s + "]\n";
        }(),
    };
    for (const std::string& text : damaged) {
        WriteStore(text);
        HKEY key = nullptr;
        // Messages show just the first 40 characters, as some of these texts run to 100000 or
        // more.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "X", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << text.substr(0, 40);
        EXPECT_TRUE(Exists(StoreFile() + ".damaged")) << text.substr(0, 40);
        // The damaged file is moved, not copied, so nothing remains under the original name.
        EXPECT_FALSE(Exists(StoreFile())) << text.substr(0, 40);
    }
    // After setting a damaged store aside, the next change writes a sound one.
    HKEY key = Create("Fresh");
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    // The last damaged case left no store behind, so this file can only come from the changes just
    // made.
    EXPECT_TRUE(Exists(StoreFile()));
}

TEST(Registry, HandWrittenStoreIsRead) {
    // Covers what a person's editor may leave: a comment line and CRLF line ends. The @ entry is
    // the key's default value.
    WriteStore("; comment\r\n[HKEY_CURRENT_USER\\Software\\Tessaro\\Drives]\r\n\"D\"=\"/media/d\"\r\n@=dword:00000007\r\n");
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tessaro\\Drives", 0, KEY_READ, &key), ERROR_SUCCESS);
    char buffer[32];
    DWORD size = sizeof buffer;
    // The file spells this name "D", so value names ignore case just as key names do.
    EXPECT_EQ(RegQueryValueExA(key, "d", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "/media/d");
    DWORD value = 0;
    size = 4;
    // A null name asks for the default value, written as @ in the file.
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    RegCloseKey(key);
    // Leaves an empty store behind for whichever test runs next.
    WriteStore("");
}

}  // namespace
