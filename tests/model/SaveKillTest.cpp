// A save killed at any moment leaves a project that opens as the state before
// or after one complete save, with every timeline and repository present.
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

using namespace projecttest;

namespace {

int g_Recoveries = 0;
int CountRecovery(HWND, LPCSTR, LPCSTR caption, UINT)
{
    if (strcmp(caption, "Project recovered") == 0)
        ++g_Recoveries;
    return IDOK;
}

std::string CutName(int32_t k) { return "Cut " + std::to_string(k % 3); }
std::string TakeTitle(int32_t k) { return "Take " + std::to_string(k); }
std::string BinText(int32_t k) { return "Bin state " + std::to_string(k); }

// Save k changes a clip title, a timeline name (so files are renamed), a
// repository and the header.
void Apply(CProject& project, int32_t k)
{
    project.m_Header.activeTab = k;
    CTimeline* first = project.m_Timelines.GetAt(0);
    CComponent* clip = first->m_Tracks.GetAt(0)->m_Components.GetAt(0);
    SetRecordText(clip->title, sizeof clip->title, TakeTitle(k).c_str());
    CTimeline* second = project.m_Timelines.GetAt(1);
    SetRecordText(second->name, sizeof second->name, CutName(k).c_str());
    CRepository* bin = project.m_Repositories.GetAt(1);
    SetRecordText(bin->description, sizeof bin->description, BinText(k).c_str());
    ++project.m_Modified;
}

// The state the project on disk is in, or -1 with the reason when it is
// none of the saved states.
int32_t StateOnDisk(const std::string& path, std::string* why)
{
    CProject project;
    if (project.LoadProject(path.c_str(), 1) != 0)
        return *why = "does not open", -1;
    if (project.m_Timelines.GetCount() != 3 || project.m_Repositories.GetCount() != 2)
        return *why = "a timeline or repository is missing", -1;
    const int32_t k = project.m_Header.activeTab;
    const CComponent* clip = project.m_Timelines.GetAt(0)->m_Tracks.GetAt(0)->m_Components.GetAt(0);
    if (clip == nullptr || RECORD_TEXT(clip->title) != TakeTitle(k))
        return *why = "clip title of another save", -1;
    if (RECORD_TEXT(project.m_Timelines.GetAt(1)->name) != CutName(k))
        return *why = "timeline name of another save", -1;
    if (RECORD_TEXT(project.m_Repositories.GetAt(1)->description) != BinText(k))
        return *why = "repository of another save", -1;
    return k;
}

void WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0)
            _exit(3);
        p += n;
        size -= static_cast<size_t>(n);
    }
}

// The saving child: opens the project and saves the next state over and over,
// telling the parent after each save that returned.
[[noreturn]] void SaveForever(const std::string& path, int fd)
{
    CProject project;
    if (project.LoadProject(path.c_str(), 1) != 0)
        _exit(2);
    int32_t k = project.m_Header.activeTab;
    WriteAll(fd, &k, sizeof k);   // ready
    for (;;) {
        Apply(project, ++k);
        if (project.SaveProject(path.c_str()) != 0)
            _exit(4);
        WriteAll(fd, &k, sizeof k);
    }
}

struct Verdict {
    int32_t state;
    int32_t recovered;
    char why[64];
};

// Opens the project in a fresh process.
Verdict VerifyInChild(const std::string& path)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        SetMessageBoxHook(CountRecovery);
        Verdict verdict{};
        std::string why;
        verdict.state = StateOnDisk(path, &why);
        verdict.recovered = g_Recoveries;
        snprintf(verdict.why, sizeof verdict.why, "%s", why.c_str());
        WriteAll(fds[1], &verdict, sizeof verdict);
        _exit(0);
    }
    close(fds[1]);
    Verdict verdict{-1, 0, "verifier died"};
    Verdict got{};
    if (read(fds[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got))
        verdict = got;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return verdict;
}

// The kills test the order of a save's steps; a killed process loses nothing
// the kernel already holds, so a folder in memory keeps the trials quick.
std::string KillFolder()
{
    if (const char* chosen = getenv("TESSARO_KILL_FOLDER")) {   // a disk folder, to run with real syncs
        std::filesystem::remove_all(chosen);
        std::filesystem::create_directories(chosen);
        return std::string(chosen) + "/";
    }
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    if (std::filesystem::is_directory(memory, error) && access(memory.c_str(), W_OK) == 0) {
        const std::filesystem::path folder = memory / ("tessaro-kill-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder, error);
        if (std::filesystem::create_directories(folder, error))
            return folder.string() + "/";
    }
    return modeltest::ScratchFolder("kill");
}

int TrialCount()
{
    const char* text = getenv("TESSARO_KILL_TRIALS");
    const int n = text != nullptr ? atoi(text) : 0;
    return n > 0 ? n : 200;
}

} // namespace

TEST(SaveKill, ProjectOpensAsOneCompleteSaveAfterEveryKill)
{
    const std::string root = KillFolder();
    struct RemoveMemoryFolder {
        std::string folder;
        ~RemoveMemoryFolder()
        {
            if (folder.rfind("/dev/shm/", 0) == 0)
                std::filesystem::remove_all(folder);
        }
    } cleanup{root};
    CProject project;
    FillProject(project, root);
    const std::string path = ProjectFile(project);
    Apply(project, 0);
    ASSERT_EQ(project.SaveProject(path.c_str()), 0);

    // How long one save takes here, so the kills fall across whole saves.
    const auto started = std::chrono::steady_clock::now();
    for (int32_t k = 1; k <= 5; ++k) {
        Apply(project, k);
        ASSERT_EQ(project.SaveProject(path.c_str()), 0);
    }
    const auto perSave = std::max<int64_t>(
        50, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count()
                / 5);

    std::mt19937 random(12345);
    std::uniform_int_distribution<int64_t> delay(0, 3 * perSave);
    int32_t lastKnown = 5;
    int before = 0, after = 0, recovered = 0;
    const int trials = TrialCount();
    for (int trial = 0; trial < trials; ++trial) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            SaveForever(path, fds[1]);
        }
        close(fds[1]);
        int32_t ready = -1;
        ASSERT_EQ(read(fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready)) << "trial " << trial;
        ASSERT_EQ(ready, lastKnown) << "trial " << trial;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself, status " << status;
        int32_t done = ready;
        for (int32_t k = 0; read(fds[0], &k, sizeof k) == static_cast<ssize_t>(sizeof k);)
            done = k;
        close(fds[0]);

        const Verdict verdict = VerifyInChild(path);
        ASSERT_TRUE(verdict.state == done || verdict.state == done + 1)
            << "trial " << trial << ": saves done up to " << done << ", project opens as " << verdict.state << " ("
            << verdict.why << ")";
        (verdict.state == done ? before : after) += 1;
        recovered += verdict.recovered;
        lastKnown = verdict.state;
    }
    printf("kill trials %d: state before the save %d, after %d, completed by the load %d; %lld us per save\n", trials,
           before, after, recovered, static_cast<long long>(perSave));
}
