/*
 * Builds input for tests of the model classes: scratch folders, raw byte buffers, streams on
 * temporary files, and filled clips and timelines. The builders stack up: FillTimeline places
 * clips from MakeRichClip, which in turn uses MakePoint and MakeMarker. The Make functions return
 * heap objects that are handed on to a list with Add and not deleted here.
 */
#pragma once
// Small fixtures shared by the model tests.

#include "model/Component.h"
#include "model/EffectDissolve.h"
#include "model/FileUtils.h"
#include "model/RecordText.h"
#include "model/Timeline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace modeltest {

// A fresh folder under the test's scratch area, as a path with a trailing '/'.
inline std::string ScratchFolder(const std::string& name)
{
    // The environment variable chooses the scratch area; without it the system's temporary folder
    // is used.
    const char* work = getenv("TESSARO_TEST_WORK");
    std::filesystem::path base = work != nullptr ? work : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / "scratch" / name;
    // Leftovers of an earlier run go first, so a test that expects a file to be missing does not
    // find an old one. Tests that run at the same time need different names, or one would delete
    // the other's files.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector and no error, so callers have to check
    // the content they expect.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // An existing file is emptied first, so no tail of longer old content stays behind the new
    // bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <class T>
void AppendRaw(std::vector<unsigned char>& bytes, const T& value)
{
    // Copies the object's memory as it lies, in the machine's byte order and with its padding, so
    // T has to be a plain record or number.
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

// Writes the size as four bytes, then that many bytes of the record: a storedSize of 8 adds 12
// bytes. It may be smaller than the record, which gives a shortened one, but not larger, or the
// copy would read past the record's end.
inline void AppendSized(std::vector<unsigned char>& bytes, const void* record, uint32_t storedSize)
{
    AppendRaw(bytes, storedSize);
    const auto* p = static_cast<const unsigned char*>(record);
    bytes.insert(bytes.end(), p, p + storedSize);
}

// An in-memory stream over the bytes, for the readers.
class ByteStream {
public:
    explicit ByteStream(const std::vector<unsigned char>& bytes)
    {
        m_File = tmpfile();
        if (!bytes.empty())
            fwrite(bytes.data(), 1, bytes.size(), m_File);
        // The reader under test has to start at the first byte, and C requires a repositioning
        // between writing and reading on one stream.
        rewind(m_File);
    }
    ByteStream() : m_File(tmpfile()) {}
    ~ByteStream() { fclose(m_File); }
    // The stream stays owned by this object, so callers must not close it.
    FILE* get() const { return m_File; }
    std::vector<unsigned char> Bytes() const
    {
        fflush(m_File);
        // The comma expression seeks to the end first and then takes the position there, which is
        // the size in bytes.
        const long end = (fseek(m_File, 0, SEEK_END), ftell(m_File));
        std::vector<unsigned char> bytes(static_cast<size_t>(end));
        rewind(m_File);
        if (end > 0) {
            EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), m_File), bytes.size());
        }
        // The position is now at the end of the stream, so whoever wants to read on from get() has
        // to rewind first.
        return bytes;
    }
private:
    FILE* m_File;
};

inline CLevelPoint* MakePoint(int64_t time, float value, uint8_t kind = LEVEL_POINT_PLAIN, uint8_t pin = 0, uint8_t tag = 0)
{
    auto* p = new CLevelPoint;
    p->time = time;
    p->value = value;
    p->kind = kind;
    p->pin = pin;
    p->fadeTag = tag;
    return p;
}

inline CMarkerPoint* MakeMarker(int64_t time, int32_t number, const char* name)
{
    auto* m = new CMarkerPoint;
    m->time = time;
    m->number = number;
    SetRecordText(m->name, sizeof m->name, name);
    return m;
}

// A clip with a curve, markers and a dissolve with a key group, and
// distinctive bytes in its reserved fields, so a lossy copy shows.
inline CComponent* MakeRichClip(int32_t type, double start, double stop)
{
    auto* clip = new CComponent;
    clip->type = type;
    clip->start = start;
    clip->stop = stop;
    clip->duration = stop - start;
    clip->sourceDuration = 60000;
    // The fraction shows if the value passes through an integer on the way.
    clip->trimIn = 250.5;
    SetRecordText(clip->title, sizeof clip->title, "Angle A");
    SetRecordText(clip->mediaPath, sizeof clip->mediaPath, "C:\\Media\\a.avi");
    clip->reserved010[7] = 0x5A;
    clip->reserved3CA[30] = 0xA5;
    clip->m_LevelPoints.Add(MakePoint(0, 80, LEVEL_POINT_START_ANCHOR));
    clip->m_LevelPoints.Add(MakePoint(500, 40, LEVEL_POINT_PLAIN, LEVEL_PIN_FADE_IN, 1));
    clip->m_LevelPoints.Add(MakePoint(4000, 80, LEVEL_POINT_END_ANCHOR));
    clip->m_Markers.Add(MakeMarker(1200, 1, "one"));
    clip->m_Markers.Add(MakeMarker(2400, 2, "two"));
    auto* dissolve = new CEffectDissolve;
    dissolve->SetDuration(2000);
    dissolve->m_Block.text[0] = 'x';
    dissolve->m_Block.bytes[499] = 7;
    // The name is exactly 40 characters long before its closing zero, so a copy that drops its
    // last byte shows.
    dissolve->AddKeyGroup("A key group name that fills all 40 bytes", 0, 1, 0.25f, 0.75f);
    clip->m_Effects.Add(dissolve);
    return clip;
}

// A timeline of a video and an audio track with linked clips and markers.
inline void FillTimeline(CTimeline& timeline, const char* name)
{
    SetRecordText(timeline.name, sizeof timeline.name, name);
    timeline.length = 600000;
    timeline.reserved2EE[100] = 0x42;
    auto* video = new CTrack;
    video->type = TRACK_VIDEO;
    SetRecordText(video->name, sizeof video->name, "V1");
    video->reserved10D[161] = 0x11;
    auto* audio = new CTrack;
    audio->type = TRACK_AUDIO;
    CComponent* v = MakeRichClip(COMPONENT_VIDEO, 1000, 5000);
    CComponent* a = MakeRichClip(COMPONENT_AUDIO, 1000, 5000);
    // MakeRichClip sets no id, so these come from construction; both clips must exist before
    // either can point at the other.
    v->linkedId = a->id;
    a->linkedId = v->id;
    video->m_Components.Add(v);
    // This clip gets no partner, so the timeline mixes linked and unlinked clips.
    video->m_Components.Add(MakeRichClip(COMPONENT_IMAGE, 6000, 9000));
    audio->m_Components.Add(a);
    timeline.m_Tracks.Add(video);
    timeline.m_Tracks.Add(audio);
    timeline.m_Markers.Add(MakeMarker(3000, 1, "ruler"));
}

} // namespace modeltest
