// Effect files: a transition and a macro written and read back, the name
// rules, the paste of effects onto a clip from itself, and damaged files
// (kept as fixtures, made from a good file) refused with a reason.

#include "editing/EffectFile.h"
#include "editing/EffectTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The times disagree on purpose with what a saved transition holds: reading it back must turn the
// span 4000 to 6000 into 0 to 2000, and both the source duration of 9000 and the effect duration
// of 500 into 2000.
void MakeTransition(CComponent& clip)
{
    clip.type = COMPONENT_EFFECT;
    clip.start = 4000;
    clip.stop = 6000;
    clip.duration = 2000;
    clip.sourceDuration = 9000;
    clip.speed = 1;
    auto* effect = new CEffect;
    effect->type = 1;
    effect->duration = 500;
    effect->AddKeyGroup("Level", 0, 100, 0, 100);
    clip.m_Effects.Add(effect);
}

class EffectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time apart. The space and the ".d" make the
        // path awkward: a search for the extension must look at the file name alone.
        folder = fs::temp_directory_path() / ("tessaro effects.d " + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    // Runs after a failed ASSERT too, so the folder does not stay behind.
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(EffectFileTest, TransitionRoundTripSetsTheSavedFields)
{
    CComponent clip;
    MakeTransition(clip);
    const std::string path = EffectFileName((folder / "wipe").string(), EFFECT_FILE_TRANSITION);
    EXPECT_EQ(path, (folder / "wipe.Efx").string());   // the dotted folder keeps its name
    std::string why;
    // ASSERT is used because the read below makes no sense without the file; the reason is printed
    // if writing fails.
    ASSERT_EQ(WriteEffectFile(path.c_str(), clip, EFFECT_FILE_TRANSITION, &why), 0) << why;
    CComponent back;
    ASSERT_EQ(ReadEffectFile(path.c_str(), EFFECT_FILE_TRANSITION, &back, &why), 0) << why;
    EXPECT_EQ(+back.start, 0);
    EXPECT_EQ(+back.stop, 2000);
    EXPECT_EQ(+back.sourceDuration, 2000);
    // Has to stop the test on failure, since the next line uses the first effect.
    ASSERT_EQ(back.m_Effects.GetCount(), 1);
    EXPECT_EQ(+back.m_Effects.GetAt(0)->duration, 2000);
    EXPECT_NE(+back.id, +clip.id);
    // The title is taken from the file's name with its extension, not from the clip that was
    // saved.
    EXPECT_STREQ(back.title, "wipe.Efx");
    // A transition is no macro.
    EXPECT_EQ(ReadEffectFile(path.c_str(), EFFECT_FILE_MACRO, &back, &why), -1);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(WriteEffectFile(path.c_str(), clip, EFFECT_FILE_MACRO, &why), -1);
}

// The writer does not create missing folders: it returns -1 and fills in a reason.
TEST_F(EffectFileTest, SaveIntoAMissingFolderIsReported)
{
    CComponent clip;
    MakeTransition(clip);
    std::string why;
    EXPECT_EQ(WriteEffectFile((folder / "no such" / "x.Efx").string().c_str(), clip, EFFECT_FILE_TRANSITION, &why), -1);
    EXPECT_FALSE(why.empty());
}

// Source and target are the same list here, so clearing the target first would lose the effects,
// and appending while walking the list would meet its own additions. With false the list is
// replaced and stays at one effect; with true one copy is added, giving two.
TEST(EffectTransfer, FromAClipToItselfKeepsItsEffectsOnce)
{
    CComponent clip;
    MakeTransition(clip);
    clip.type = COMPONENT_VIDEO;
    CopyEffectsToClip(clip.m_Effects, clip, &clip, false);
    ASSERT_EQ(clip.m_Effects.GetCount(), 1);
    // Shows that the key group came along with the effect and not just the effect itself.
    EXPECT_EQ(clip.m_Effects.GetAt(0)->m_KeyGroups.GetCount(), 1);
    CopyEffectsToClip(clip.m_Effects, clip, &clip, true);
    EXPECT_EQ(clip.m_Effects.GetCount(), 2);
}

std::vector<char> Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The damaged files next to this test: each must be refused, never read.
TEST(EffectFileFixtures, DamagedFilesAreRefused)
{
    const fs::path fixtures = fs::path(TESSARO_TEST_FIXTURES) / "effects";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(fixtures)) {
        // Searching backwards from position 0 can match only at the start of the name, so this
        // skips files that do not begin with "bad_", the good one among them.
        if (entry.path().filename().string().rfind("bad_", 0) != 0)
            continue;
        // Puts the file's name into any failure below, which would otherwise not tell which one
        // was accepted.
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        CComponent clip;
        std::string why;
        EXPECT_EQ(ReadEffectFile(entry.path().c_str(), EFFECT_FILE_TRANSITION, &clip, &why), -1);
        EXPECT_FALSE(why.empty());
    }
    // Without this the test would pass on a folder that holds no damaged files.
    EXPECT_GT(seen, 0);
    // The undamaged file must still load; otherwise a reader that refused everything would pass
    // the loop above.
    CComponent good;
    std::string why;
    EXPECT_EQ(ReadEffectFile((fixtures / "good.Efx").c_str(), EFFECT_FILE_TRANSITION, &good, &why), 0) << why;
}

} // namespace
