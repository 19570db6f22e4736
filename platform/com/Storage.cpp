/*
 * Keeps named byte streams in memory and saves them together as one file. StgCreateDocfile gives
 * an empty writable storage, whose CreateStream hands out streams over buffers that the storage
 * also holds; its Commit then writes out whatever those buffers contain at that moment.
 * StgOpenStorage goes the other way: Load fills the buffers from disk and OpenStream hands out
 * streams over them. Committing a stream does nothing by itself, so the storage must be committed
 * after the last write.
 */
#include "platform/com/Storage.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/com/WideText.h"
#include "platform/win32/Path.h"

namespace {

// Load compares the first line with this text exactly, so changing it makes files already written
// unreadable.
const char kHeader[] = "TessaroStorage 1\n";

// Stored (Windows-style) paths reach the disk through the Win32 layer's mapping.
std::string NarrowPath(LPCOLESTR path) {
    return MapToHostPath(NarrowText(path).c_str());
}

// Load reads names with >>, which stops at white space, so a name must be a single word: "My
// Graph" is stored as "My_Graph". Creating and opening both convert, so lookups match.
std::string NarrowName(LPCOLESTR name) {
    std::string out;
    for (const wchar_t* p = name; *p; ++p) out += (*p >= 0x21 && *p < 0x7F) ? char(*p) : '_';
    return out;
}

// The position belongs to each stream object but the bytes are shared, so two streams opened on
// one name see each other's writes. The shared pointer keeps the bytes alive after the storage is
// released.
class MemoryStream final : public IStream {
public:
    explicit MemoryStream(std::shared_ptr<std::vector<char>> data) : data_(std::move(data)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IStream || riid == IID_ISequentialStream)
            return ComHandOut<IStream>(this, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ref_.Add(); }
    ULONG Release() override {
        ULONG n = ref_.Drop();
        if (n == 0) delete this;
        return n;
    }
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv) return STG_E_INVALIDPOINTER;
        // Seek and SetSize can leave the position past the end; nothing is left to read then. With
        // 10 bytes and position 8, a read of 4 copies 2 and answers S_FALSE.
        size_t left = pos_ < data_->size() ? data_->size() - pos_ : 0;
        size_t n = cb < left ? cb : left;
        if (n) std::memcpy(pv, data_->data() + pos_, n);
        pos_ += n;
        if (pcbRead) *pcbRead = ULONG(n);
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (!pv) return STG_E_INVALIDPOINTER;
        // resize fills any gap with zeros: 2 bytes written at position 6 of a 4-byte stream make
        // it 8 long, with bytes 4 and 5 zero.
        if (pos_ + cb > data_->size()) data_->resize(pos_ + cb);
        std::memcpy(data_->data() + pos_, pv, cb);
        pos_ += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPos) override {
        // An unknown origin becomes -1 and is refused below. A target past the end is accepted,
        // and the stream grows only when written.
        LONGLONG base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? LONGLONG(pos_)
                        : origin == STREAM_SEEK_END ? LONGLONG(data_->size()) : -1;
        if (base < 0) return STG_E_INVALIDFUNCTION;
        LONGLONG target = base + move;
        if (target < 0) return STG_E_INVALIDFUNCTION;
        pos_ = size_t(target);
        if (newPos) *newPos = ULONGLONG(pos_);
        return S_OK;
    }
    HRESULT SetSize(ULONGLONG size) override {
        data_->resize(size_t(size));
        return S_OK;
    }
    HRESULT Commit(DWORD) override { return S_OK; }

private:
    ComRefCount ref_;
    std::shared_ptr<std::vector<char>> data_;
    size_t pos_ = 0;
};

class FileStorage final : public IStorage {
public:
    FileStorage(std::string path, bool writable) : path_(std::move(path)), writable_(writable) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IStorage) return ComHandOut<IStorage>(this, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ref_.Add(); }
    ULONG Release() override {
        ULONG n = ref_.Drop();
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateStream(LPCOLESTR name, DWORD, DWORD, DWORD, IStream** ppstm) override {
        if (!ppstm) return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        if (!name || !*name) return STG_E_INVALIDPOINTER;
        if (!writable_) return STG_E_ACCESSDENIED;
        auto data = std::make_shared<std::vector<char>>();
        // An existing stream of this name is replaced by an empty one. Streams already handed out
        // for it keep the old buffer, which Commit no longer writes.
        streams_[NarrowName(name)] = data;
        return (new MemoryStream(data))->QueryInterface(IID_IStream, reinterpret_cast<void**>(ppstm));
    }
    HRESULT OpenStream(LPCOLESTR name, void*, DWORD, DWORD, IStream** ppstm) override {
        if (!ppstm) return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        if (!name) return STG_E_INVALIDPOINTER;
        auto it = streams_.find(NarrowName(name));
        if (it == streams_.end()) return STG_E_FILENOTFOUND;
        return (new MemoryStream(it->second))->QueryInterface(IID_IStream, reinterpret_cast<void**>(ppstm));
    }
    // Writes beside the target and renames, so a failed write keeps the old file.
    HRESULT Commit(DWORD) override {
        if (!writable_) return STG_E_ACCESSDENIED;
        std::string temp = path_ + ".tmp";
        FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f) return STG_E_ACCESSDENIED;
        // The size less one leaves out the string's terminating zero.
        bool ok = std::fwrite(kHeader, 1, sizeof kHeader - 1, f) == sizeof kHeader - 1;
        for (auto& [name, data] : streams_) {
            // Five bytes under the name Graph give the line "stream Graph 5", the five bytes, then
            // a newline. The count lets the data hold any byte, newlines included.
            std::string line = "stream " + name + " " + std::to_string(data->size()) + "\n";
            ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
            ok = ok && (data->empty() || std::fwrite(data->data(), 1, data->size(), f) == data->size());
            ok = ok && std::fputc('\n', f) != EOF;
        }
        // The calls stand left of && so that they run even after a failure; otherwise the file
        // could stay open.
        ok = std::fflush(f) == 0 && ok;
        // The data must be on disk before the rename puts it in place of the old file.
        ok = fsync(fileno(f)) == 0 && ok;
        ok = std::fclose(f) == 0 && ok;
        if (!ok || std::rename(temp.c_str(), path_.c_str()) != 0) {
            std::remove(temp.c_str());
            return STG_E_WRITEFAULT;
        }
        return S_OK;
    }
    // Reads a storage file; false for anything not in our format.
    bool Load() {
        std::ifstream in(path_, std::ios::binary);
        if (!in) return false;
        std::string header;
        // getline drops the newline, so it is put back for the comparison.
        if (!std::getline(in, header) || header + "\n" != kHeader) return false;
        std::string word, name;
        size_t size = 0;
        while (in >> word >> name >> size) {
            // The size comes from the file, so it is limited to 1 GiB before a buffer is
            // allocated.
            if (word != "stream" || size > (1u << 30)) return false;
            // Extraction stops at the newline after the size; it must be skipped or it would count
            // as the first data byte.
            in.get();
            auto data = std::make_shared<std::vector<char>>(size);
            if (size && !in.read(data->data(), std::streamsize(size))) return false;
            in.get();
            streams_[name] = data;
        }
        return true;
    }

private:
    ComRefCount ref_;
    std::string path_;
    bool writable_;
    std::map<std::string, std::shared_ptr<std::vector<char>>> streams_;
};

bool FolderExists(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // Without a slash the file goes in the current directory, taken as present.
    if (slash == std::string::npos) return true;
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

HRESULT StgCreateDocfile(LPCOLESTR path, DWORD grfMode, DWORD reserved, IStorage** ppstg) {
    if (!ppstg) return STG_E_INVALIDPOINTER;
    *ppstg = nullptr;
    if (!path || !*path || reserved != 0) return STG_E_INVALIDPOINTER;
    std::string host = NarrowPath(path);
    if (!FolderExists(host)) return STG_E_PATHNOTFOUND;
    struct stat st;
    // Without STGM_CREATE an existing file is refused rather than replaced.
    if (!(grfMode & STGM_CREATE) && stat(host.c_str(), &st) == 0) return STG_E_ACCESSDENIED;
    // Nothing touches the disk before Commit, so a failed save keeps the old file.
    size_t slash = host.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    // Commit creates its temporary file in this folder and renames it there, so the folder itself
    // must be writable.
    if (access(folder.c_str(), W_OK) != 0) return STG_E_ACCESSDENIED;
    auto* storage = new FileStorage(host, true);
    return storage->QueryInterface(IID_IStorage, reinterpret_cast<void**>(ppstg));
}

HRESULT StgOpenStorage(LPCOLESTR path, IStorage*, DWORD, void*, DWORD, IStorage** ppstg) {
    if (!ppstg) return STG_E_INVALIDPOINTER;
    *ppstg = nullptr;
    if (!path) return STG_E_INVALIDPOINTER;
    // Not writable: CreateStream and Commit will refuse, so changes made through opened streams
    // stay in memory.
    auto* storage = new FileStorage(NarrowPath(path), false);
    // This reference passes to the caller on success and is given back by Release when loading
    // fails.
    storage->AddRef();
    // A missing file and one in another format get the same answer.
    if (!storage->Load()) {
        storage->Release();
        return STG_E_FILENOTFOUND;
    }
    *ppstg = storage;
    return S_OK;
}

HRESULT CreateMemoryStream(IStream** ppstm) {
    if (!ppstm) return E_POINTER;
    return (new MemoryStream(std::make_shared<std::vector<char>>()))
        ->QueryInterface(IID_IStream, reinterpret_cast<void**>(ppstm));
}
