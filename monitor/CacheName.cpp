/*
 * Builds cache file names from a media file's path, size and modification time. MakeCacheFileName
 * takes the stamp from GetMediaStamp, hashes it with the path and puts a readable stem in front;
 * JoinCachePath then adds the folder. A failure travels as an empty string through both, so a
 * caller has to test only the final path.
 */
#include "monitor/CacheName.h"

#include "platform/win32/Path.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>

bool GetMediaStamp(const char* mediaPath, int64_t* size, int64_t* modified)
{
    if (!mediaPath || !*mediaPath)
        return false;
    struct stat st {};
    if (::stat(MapToHostPath(mediaPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *size = int64_t(st.st_size);
    *modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

namespace {

// The file name without folder and extension, as letters, digits, '-' and
// '_' only, at most 64 of them: readable, never a path.
std::string SafeStem(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    // Searched from the file name on, so a dot in a folder name does not count. "C:\clips\my
    // film.v2.mov" gives "my_film_v2"; a name such as ".mov" has nothing before its dot and
    // becomes "media".
    const char* dot = std::strrchr(name, '.');
    std::string stem;
    for (const char* p = name; *p && p != dot && stem.size() < 64; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        stem += (std::isalnum(c) && c < 0x80) || c == '-' || c == '_' ? char(c) : '_';
    }
    return stem.empty() ? std::string("media") : stem;
}

} // namespace

std::string MakeCacheFileName(const char* mediaPath, const char* tail)
{
    int64_t stamp[2] = {};
    if (!GetMediaStamp(mediaPath, &stamp[0], &stamp[1]))
        return {};
    std::string key(mediaPath);
    // Separates the path, which cannot contain a zero byte, from the raw bytes of the stamp.
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(stamp), sizeof stamp);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr))
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string name = SafeStem(mediaPath) + "_";
    for (unsigned i = 0; i < 16; ++i) {   // 128 bits of the digest
        name += hex[digest[i] >> 4];
        name += hex[digest[i] & 15];
    }
    return name + (tail ? tail : "");
}

std::string JoinCachePath(const std::string& folder, const std::string& name)
{
    if (name.empty())
        return {};
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + name;
}
