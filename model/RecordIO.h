#pragma once
#include <cstdint>
#include <cstdio>

// Every stored record is a u32 byte count followed by the packed record; the
// record's children follow it, their counts kept in the parent record.

// Reads one sized record at the stream's position into record, which holds
// the defaults on entry: a shorter stored record, or one cut by the end of
// the file, keeps the defaults for its missing tail. Fails (-1) when the
// count cannot be read, is 0 or is above ownSize, or no byte of the record
// can be read; the stream then stands where the failing read stopped.
// On success the stream stands after what was read; storedSize gets the count.
int ReadSizedRecord(FILE* stream, void* record, uint32_t ownSize, uint32_t* storedSize = nullptr);

// Writes the u32 size and the record at the stream's position; -1 when any
// byte could not be written.
int WriteSizedRecord(FILE* stream, const void* record, uint32_t size);

// Reads up to size bytes at the stream's position (a block cut by the end of
// the file keeps what block held for the rest); -1 when none can be read.
int ReadRawBlock(FILE* stream, void* block, uint32_t size);
// Writes exactly size bytes at the stream's position; -1 otherwise.
int WriteRawBlock(FILE* stream, const void* block, uint32_t size);

// Bytes between the stream's position and the end of its file (0 on error).
int64_t BytesLeftInStream(FILE* stream);

// True when count members of at least minBytesEach bytes can still follow in
// the stream: a count taken from a file is checked before anything is made.
bool CountFitsInStream(FILE* stream, int64_t count, int64_t minBytesEach);

// The smallest stored member: a u32 count and at least one byte of record.
constexpr int64_t kMinSizedRecordBytes = 5;
// The members a list of a file cut short always gets, with their defaults.
constexpr int32_t kMaxMissingMembers = 256;

// Old records hold their times as signed 64-bit milliseconds: converts the
// 8 bytes at field in place into a double of the same value.
void ConvertInt64TimeToDouble(void* field);
