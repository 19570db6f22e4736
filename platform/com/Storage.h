#pragma once
// Streams and structured storage, as far as the graph dump needs them. A storage
// file here is our own plain format: a header line, then each stream as
// "stream <name> <bytes>" followed by its bytes. The graph dump inside is text.

#include "platform/com/Unknown.h"

#define STGM_READ 0x00000000
#define STGM_WRITE 0x00000001
#define STGM_READWRITE 0x00000002
#define STGM_SHARE_EXCLUSIVE 0x00000010
#define STGM_CREATE 0x00001000
#define STGM_TRANSACTED 0x00010000
#define STGC_DEFAULT 0

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

DEFINE_GUID(IID_ISequentialStream, 0x0c733a30, 0x2a1c, 0x11ce, 0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d);
DEFINE_GUID(IID_IStream, 0x0000000c, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IStorage, 0x0000000b, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct IStream : IUnknown {
    static constexpr const GUID& Iid() { return IID_IStream; }
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    // dlibMove is a signed offset; the new position goes to *plibNewPosition.
    virtual HRESULT Seek(LONGLONG dlibMove, DWORD dwOrigin, ULONGLONG* plibNewPosition) = 0;
    virtual HRESULT SetSize(ULONGLONG libNewSize) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
};

struct IStorage : IUnknown {
    static constexpr const GUID& Iid() { return IID_IStorage; }
    virtual HRESULT CreateStream(LPCOLESTR name, DWORD grfMode, DWORD reserved1, DWORD reserved2, IStream** ppstm) = 0;
    virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD grfMode, DWORD reserved2, IStream** ppstm) = 0;
    // Writes the storage file; until then nothing of the streams is on disk.
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
};

// Creates a storage file at the path (wide text); its content reaches the disk
// on Commit, written beside it and renamed over any existing file. A path whose folder does not exist answers STG_E_PATHNOTFOUND and writes
// nothing. Reserved must be 0.
HRESULT StgCreateDocfile(LPCOLESTR path, DWORD grfMode, DWORD reserved, IStorage** ppstg);
// Opens a storage file written by StgCreateDocfile, for reading its streams.
HRESULT StgOpenStorage(LPCOLESTR path, IStorage* priority, DWORD grfMode, void* snbExclude, DWORD reserved,
                       IStorage** ppstg);

// A stream over memory, as CreateStreamOnHGlobal gives one; starts empty.
HRESULT CreateMemoryStream(IStream** ppstm);
