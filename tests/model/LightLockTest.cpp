/*
 * Tests a lock and an id generator, first on one thread and then under contention. The lock tests
 * read the lock's public state beside the return values, where 1 means the call succeeded and 0
 * that the attempt was given up. Contention is forced rather than left to chance: one thread holds
 * the lock until another has been seen to wait, or until a flag says it is held. The id tests
 * compare the upper 32 bits of successive ids, which grow by one per draw from the same counter.
 */
#include "model/IdGenerator.h"
#include "model/LightLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <chrono>
#include <thread>
#include <vector>

TEST(LightLock, UncontendedUseMakesNoSemaphore)
{
    CLightLock lock;
    // Repeated so that a semaphore made on a later round, and not just on the first, would be
    // caught after the loop.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(lock.Lock(7), 1);
        EXPECT_EQ(+(lock.m_OwnerTag), 7);
        EXPECT_EQ(lock.Unlock(), 1);
    }
    EXPECT_FALSE(lock.HasSemaphore());
    EXPECT_FALSE(lock.IsBusy());
}

TEST(LightLock, UnlockOfAFreeLockLeavesItFree)
{
    CLightLock lock;
    // An unlock without a matching lock must leave no count behind: the Lock after it still
    // returns 1.
    EXPECT_EQ(lock.Unlock(), 1);
    EXPECT_FALSE(lock.IsBusy());
    EXPECT_EQ(lock.Lock(), 1);
    lock.Unlock();
}

TEST(LightLock, ExcludesThreadsAndAnyThreadMayUnlock)
{
    CLightLock lock;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    long long counter = 0;   // guarded by the lock only
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    // Held while the threads start, so they contend however the machine schedules them.
    lock.Lock(1);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                lock.Lock(1);
                // fetch_add returns the value before the addition, so anything but 0 means another
                // thread was already inside.
                if (inside.fetch_add(1) != 0)
                    overlap = true;
                ++counter;
                inside.fetch_sub(1);
                lock.Unlock();
            }
        });
    }
    // Waits about ten seconds at most for a waiter to make the semaphore, so that a lock which
    // makes none fails the check below instead of hanging the test.
    for (int waited = 0; !lock.HasSemaphore() && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.Unlock();
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlap.load());
    // 8 * 20000 = 160000; the counter is a plain integer, so an update lost between two threads
    // would leave it lower.
    EXPECT_EQ(counter, static_cast<long long>(kThreads) * kRounds);
    EXPECT_TRUE(lock.HasSemaphore());   // contention made one, and only one stays

    // Taken on one thread, released on another: the waiter gets it.
    lock.Lock();
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        lock.Lock();
        got = true;
        lock.Unlock();
    });
    // This thread did not take the lock. Its release may come before or after the waiter asks; got
    // must turn true in either order.
    std::thread releaser([&] { lock.Unlock(); });
    releaser.join();
    waiter.join();
    EXPECT_TRUE(got.load());
}

TEST(LightLock, TimedLockGivesUpWithoutTakingIt)
{
    CLightLock lock;
    // With this set, Lock on a taken lock is expected to come back with 0 instead of waiting for
    // good, which is what lets the join below finish.
    lock.m_Timed = 1;
    lock.Lock();
    int result = -1;
    std::thread other([&] { result = lock.Lock(); });
    other.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(lock.IsBusy());
    lock.Unlock();
    EXPECT_FALSE(lock.IsBusy());
}

TEST(LightLock, TryLockForTakesItOnlyWhenFreedWithinTheBound)
{
    const struct {
        const char* name;
        int heldMs;       // how long the other thread keeps the lock
        DWORD boundMs;
        int expected;
    } cases[] = {
        {"free at once", 0, 0, 1},
        {"held past the bound", 300, 30, 0},
        {"held, no wait", 300, 0, 0},
        {"freed within the bound", 20, 2000, 1},
    };
    for (const auto& c : cases) {
        CLightLock lock;
        // With no hold time no thread is started, so the flag is true from the outset and nothing
        // waits for it.
        std::atomic<bool> held{c.heldMs == 0};
        std::thread holder;
        if (c.heldMs > 0) {
            holder = std::thread([&] {
                lock.Lock();
                held = true;
                // The hold times lie far from the bounds, 300 ms against 30 and 20 ms against
                // 2000, so a slow machine is unlikely to swap the outcomes.
                std::this_thread::sleep_for(std::chrono::milliseconds(c.heldMs));
                lock.Unlock();
            });
            while (!held) std::this_thread::yield();
        }
        const int result = lock.TryLockFor(c.boundMs, 5);
        EXPECT_EQ(result, c.expected) << c.name;
        if (result) {
            EXPECT_EQ(+(lock.m_OwnerTag), 5) << c.name;
            lock.Unlock();
        }
        // The join has to come before the busy check: after an attempt that gave up, the holder
        // may still own the lock.
        if (holder.joinable()) holder.join();
        EXPECT_FALSE(lock.IsBusy()) << c.name << ": a lock given up on is not left taken";
        EXPECT_EQ(lock.Lock(), 1) << c.name;
        lock.Unlock();
    }
}

TEST(IdGenerator, KindsDrawFromTheirCounters)
{
    // Shifts as unsigned, so zeros and not copies of the sign bit come in from the left.
    auto high = [](int64_t id) { return static_cast<int64_t>(static_cast<uint64_t>(id) >> 32); };
    const int64_t c1 = CIdGenerator::NewId(ID_KIND_COMPONENT);
    const int64_t c2 = CIdGenerator::NewId(ID_KIND_COMPONENT);
    EXPECT_EQ(high(c2), high(c1) + 1);   // same millisecond or not, they differ

    const int64_t timeline = CIdGenerator::NewId(ID_KIND_TIMELINE);
    const int64_t repository = CIdGenerator::NewId(ID_KIND_REPOSITORY);
    EXPECT_EQ(high(repository), high(timeline) + 1);   // one shared counter

    const int64_t common0 = CIdGenerator::NewId(0);
    // Kinds 0, 1 and 13 share a counter as well: three draws give n, n + 1 and n + 2.
    const int64_t common1 = CIdGenerator::NewId(1);
    const int64_t common13 = CIdGenerator::NewId(13);
    EXPECT_EQ(high(common1), high(common0) + 1);
    EXPECT_EQ(high(common13), high(common1) + 1);

    const int64_t track1 = CIdGenerator::NewId(ID_KIND_TRACK);
    // A component draw in between must not advance the track counter.
    CIdGenerator::NewId(ID_KIND_COMPONENT);
    const int64_t track2 = CIdGenerator::NewId(ID_KIND_TRACK);
    EXPECT_EQ(high(track2), high(track1) + 1);
}

TEST(IdGenerator, IdsFromManyThreadsAreDistinct)
{
    std::vector<std::vector<int64_t>> drawn(4);
    std::vector<std::thread> threads;
    // The threads fill separate vectors, and drawn is not resized while they hold references into
    // it, so the test needs no lock of its own.
    for (auto& ids : drawn)
        threads.emplace_back([&ids] {
            for (int i = 0; i < 2000; ++i)
                ids.push_back(CIdGenerator::NewId(ID_KIND_COMPONENT));
        });
    for (auto& t : threads)
        t.join();
    std::set<int64_t> all;
    for (const auto& ids : drawn)
        all.insert(ids.begin(), ids.end());
    // 4 threads times 2000 ids; the set drops duplicates, so a single repeat would give 7999.
    EXPECT_EQ(all.size(), 8000u);
}
