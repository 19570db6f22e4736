/*
 * Builds a filled project in memory and offers helpers that compare projects and folders.
 * FillProject joins the objects from MakeTimeline and MakeRepository into a project with fixed
 * names, order and values, which tests rely on by index. ExpectSameContents sets two projects side
 * by side through Serialized, and Snapshot does the like for files on disk. Helpers that return a
 * value report through EXPECT, because ASSERT can only leave a void function.
 */
#pragma once
// A project on disk for the project tests: timelines, repositories and
// device modes that differ from their defaults everywhere it matters.

#include "ModelTestSupport.h"
#include "model/Project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace projecttest {

using modeltest::ByteStream;
using modeltest::ReadBytes;

// The bytes a record writes: two objects that write the same bytes hold the
// same fields, children included.
template <class T>
std::vector<unsigned char> Serialized(T& object)
{
    ByteStream stream;
    EXPECT_EQ(object.Write(stream.get()), 0);
    return stream.Bytes();
}

inline CTimeline* MakeTimeline(const char* name)
{
    auto* timeline = new CTimeline;
    modeltest::FillTimeline(*timeline, name);
    return timeline;
}

inline CRepository* MakeRepository(const char* name)
{
    auto* repository = new CRepository;
    SetRecordText(repository->name, sizeof repository->name, name);
    // The first and last byte are set, so a block that is cut short or shifted when written shows
    // up.
    repository->m_Block[0] = 0x31;
    repository->m_Block[kRepositoryBlockSize - 1] = 0x32;
    repository->m_Components.Add(modeltest::MakeRichClip(COMPONENT_VIDEO, 0, 3000));
    return repository;
}

// "Demo" in a fresh root folder with three timelines, two repositories and
// five distinct device modes.
inline void FillProject(CProject& project, const std::string& root)
{
    SetRecordText(project.m_Header.projectName, sizeof project.m_Header.projectName, "Demo");
    SetRecordText(project.m_Header.rootPath, sizeof project.m_Header.rootPath, root.c_str());
    project.m_Header.activeTab = 2;
    project.m_Header.vuMeterBlock[115] = 0x77;
    project.m_Header.reserved47D[723] = 0x66;
    project.AddTimeline(MakeTimeline("Timeline1"));
    project.AddTimeline(MakeTimeline("Timeline2"));
    project.AddTimeline(MakeTimeline("Replay1"));
    CRepository* first = MakeRepository("Bin A");
    CRepository* second = MakeRepository("Bin B");
    // The repositories go straight into the list and no header count is set here; the save has to
    // bring repositoryCount to 2.
    project.m_Repositories.Add(first);
    project.m_Repositories.Add(second);
    for (int32_t i = 0; i < kProjectDeviceModeCount; ++i) {
        CDeviceMode& mode = project.m_DeviceModes[i];
        // Values grow with the index, widths from 1920 to 1924 and reserved700 from 1 to 5, so
        // modes stored in the wrong order are noticed.
        mode.width = 1920 + i;
        mode.height = 1080;
        mode.deviceId = 100 + i;
        SetRecordText(mode.modeName, sizeof mode.modeName, ("Mode " + std::to_string(i)).c_str());
        mode.frameDuration = 333667;
        mode.reserved700 = static_cast<uint8_t>(i + 1);
    }
}

inline std::string ProjectFile(const CProject& project)
{
    char path[MAX_PATH];
    EXPECT_EQ(project.GetProjectFilePath(path), 0);
    return path;
}

inline std::string Folder(const CProject& project, int (CProject::*getter)(char*) const)
{
    char path[MAX_PATH];
    EXPECT_EQ((project.*getter)(path), 0);
    return path;
}

// Every timeline, repository and device mode equal, in the same order.
inline void ExpectSameContents(CProject& expected, CProject& actual)
{
    // ASSERT leaves this function when the counts differ, which keeps GetAt from running past the
    // end of the shorter list; the calling test goes on.
    ASSERT_EQ(actual.m_Timelines.GetCount(), expected.m_Timelines.GetCount());
    for (int32_t i = 0; i < expected.m_Timelines.GetCount(); ++i) {
        CTimeline* want = expected.m_Timelines.GetAt(i);
        CTimeline* got = actual.m_Timelines.GetAt(i);
        EXPECT_EQ(+(got->id), +(want->id)) << "timeline " << i;
        EXPECT_EQ(got->m_Tracks.GetCount(), want->m_Tracks.GetCount());
        EXPECT_EQ(Serialized(*got), Serialized(*want)) << "timeline " << i;
    }
    ASSERT_EQ(actual.m_Repositories.GetCount(), expected.m_Repositories.GetCount());
    for (int32_t i = 0; i < expected.m_Repositories.GetCount(); ++i)
        EXPECT_EQ(Serialized(*actual.m_Repositories.GetAt(i)), Serialized(*expected.m_Repositories.GetAt(i)))
            << "repository " << i;
    // The cast limits the comparison to the CDeviceModeData part, leaving out whatever CDeviceMode
    // adds to it.
    for (int32_t i = 0; i < kProjectDeviceModeCount; ++i)
        EXPECT_EQ(memcmp(static_cast<const CDeviceModeData*>(&actual.m_DeviceModes[i]),
                         static_cast<const CDeviceModeData*>(&expected.m_DeviceModes[i]), sizeof(CDeviceModeData)),
                  0)
            << "device mode " << i;
}

// The files below a folder with a digest of their contents, to show that
// nothing changed.
inline std::vector<std::string> Snapshot(const std::string& folder)
{
    std::vector<std::string> files;
    // Folders themselves are skipped, so an empty folder does not change the result.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            std::vector<unsigned char> bytes = ReadBytes(entry.path().string());
            // std::hash need only agree within one run of the program, so snapshots are compared
            // with each other and not with stored values.
            size_t digest = std::hash<std::string>{}(std::string(bytes.begin(), bytes.end()));
            files.push_back(entry.path().filename().string() + " " + std::to_string(bytes.size()) + " "
                            + std::to_string(digest));
        }
    // The iterator gives no fixed order; without sorting, equal folders could compare unequal.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace projecttest
