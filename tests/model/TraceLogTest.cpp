/*
 * Each test feeds a CTraceLog through AddLine and reads the result back with TakeLine or
 * GetLineCount, so prefixes, filters and the size bound are judged by what ends up in the queue.
 * Apart from the check of the global pointer, the tests build their own loggers, so no lines or
 * settings carry over between them.
 */
#include "model/TraceLog.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

TEST(TraceLog, LevelPrefixAndLevelFilter)
{
    struct Case { int32_t showLevel; int32_t maxLevel; int32_t level; const char* queued; };
    const Case cases[] = {
        {1, 40, 40, "[40] # Pause"},
        {0, 40, 40, "Pause"},
        {1, 30, 40, nullptr},          // above the maximum: dropped
        {1, 30, 30, "[30] # Pause"},
        {1, 40, 10, "[10] # Pause"},
    };
    for (const Case& c : cases) {
        CTraceLog log;
        log.m_ShowLevel = c.showLevel;
        log.m_MaxLevel = c.maxLevel;
        log.AddLine("Pause", 0, c.level);
        CString line;
        if (c.queued == nullptr) {
            // A null expectation means AddLine must queue nothing at all, not even an empty line.
            EXPECT_FALSE(log.TakeLine(line)) << "level " << c.level << " max " << c.maxLevel;
            continue;
        }
        ASSERT_TRUE(log.TakeLine(line)) << "level " << c.level;
        EXPECT_STREQ(line, c.queued);
    }
}

TEST(TraceLog, TimeStampComesFirst)
{
    CTraceLog log;
    log.m_ShowLevel = 1;
    log.AddLine("Play", 1, TRACE_INFO);
    CString line;
    ASSERT_TRUE(log.TakeLine(line));
    // regex_match has to cover the whole line, so stray text before the stamp or after the message
    // fails too.
    EXPECT_TRUE(std::regex_match(line.GetString(), std::regex(R"(\d\d [A-Za-z]{3}-\d\d\.\d\d\.\d\d \[30\] # Play)")))
        << line.GetString();
}

TEST(TraceLog, DisabledOrStoppedLoggerDropsLines)
{
    CTraceLog disabled;
    disabled.m_Enabled = 0;
    disabled.AddLine("x", 0, TRACE_ERROR);
    EXPECT_EQ(disabled.GetLineCount(), 0);

    CTraceLog stopped;
    stopped.AddLine("before", 0, TRACE_ERROR);
    stopped.Stop();
    stopped.AddLine("after", 0, TRACE_ERROR);
    // Stop refuses later lines but keeps "before" in the queue, hence one line and not zero.
    EXPECT_EQ(stopped.GetLineCount(), 1);
}

TEST(TraceLog, LinesFromManyThreadsAreAllQueued)
{
    CTraceLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log] {
            for (int i = 0; i < 500; ++i)
                log.AddLine("tick", 0, TRACE_DEBUG);
        });
    // Joining first means no AddLine is still running when the 4 x 500 lines are counted.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(log.GetLineCount(), 2000);
}

TEST(TraceLog, NoLoggerIsInstalled)
{
    EXPECT_EQ(g_pTraceLog, nullptr);
}

TEST(TraceLog, LinesNobodyTakesAreBoundedOldestFirst)
{
    CTraceLog log;
    // Lines are numbered from 0, so the five surplus ones push out "0" to "4" and "5" becomes the
    // oldest left.
    for (size_t i = 0; i < kTraceLogMaxLines + 5; ++i)
        log.AddLine(std::to_string(i).c_str(), 0, TRACE_INFO);
    EXPECT_EQ(log.GetLineCount(), int32_t(kTraceLogMaxLines));
    CString first;
    ASSERT_TRUE(log.TakeLine(first));
    EXPECT_STREQ(first.GetString(), "5");
}
