#pragma once
// One loaded device plug-in: its module, its enumerator and its path.

#include <string>

class MixDeviceEnumerator;

class LibraryLoader {
public:
    explicit LibraryLoader(std::string path) : path_(std::move(path)) {}
    ~LibraryLoader();
    LibraryLoader(const LibraryLoader&) = delete;
    LibraryLoader& operator=(const LibraryLoader&) = delete;

    bool Load();
    void* Symbol(const char* name) const;
    // Hands the enumerator back to the plug-in (when it exports the release
    // function), then unloads the library.
    void Release();

    const std::string& Path() const { return path_; }
    const std::string& LoadError() const { return error_; }
    void* Module() const { return module_; }

    MixDeviceEnumerator* enumerator = nullptr;

private:
    std::string path_;
    std::string error_;
    void* module_ = nullptr;
};
