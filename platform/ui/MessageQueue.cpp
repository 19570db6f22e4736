/*
 * Collects work for one thread from any thread and lets that thread sleep until there is some. All
 * of a queue's state sits behind lock_, and one condition variable serves both the sleeping owner
 * and callers blocked in CallAndWait. Work meant to wake the owner raises wakeCount_ under the
 * lock and then notifies, which ends WaitForWork. Priority between calls, messages, quit and
 * timers is not enforced here; it follows from the order in which the owner asks for them.
 */
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WinUser.h"

#include <atomic>
#include <map>

namespace {
std::mutex g_queuesLock;
std::map<std::thread::id, std::shared_ptr<MessageQueue>> g_queues;
std::atomic<DWORD> g_callTimeoutMs{10000};
}

std::shared_ptr<MessageQueue> MessageQueue::ForCurrentThread()
{
    const auto id = std::this_thread::get_id();
    std::lock_guard<std::mutex> guard(g_queuesLock);
    // The lookup inserts a null pointer for a new thread and it is filled under the same lock, so
    // ForThread can't find an empty entry.
    auto& q = g_queues[id];
    if (!q)
        q = std::make_shared<MessageQueue>(id);
    return q;
}

std::shared_ptr<MessageQueue> MessageQueue::ForThread(std::thread::id id)
{
    std::lock_guard<std::mutex> guard(g_queuesLock);
    auto it = g_queues.find(id);
    return it == g_queues.end() ? nullptr : it->second;
}

void MessageQueue::SetCallTimeout(DWORD ms) { g_callTimeoutMs = ms; }
DWORD MessageQueue::CallTimeout() { return g_callTimeoutMs; }

void MessageQueue::Post(const MSG& msg)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        posted_.push_back(msg);
        ++wakeCount_;
    }
    // Callers blocked in CallAndWait share wake_ with the owner, so notify_one could wake the
    // wrong thread and leave the owner asleep.
    wake_.notify_all();
}

void MessageQueue::PostFront(const MSG& msg)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        posted_.push_front(msg);
        ++wakeCount_;
    }
    wake_.notify_all();
}

bool MessageQueue::TakePosted(MSG* out, bool remove, HWND filter, HWND keyboardTarget)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = posted_.begin(); it != posted_.end();) {
        const bool keyboard = it->hwnd == kUiKeyboardInput;
        // Input without a target is dropped even when remove is false. UiNoteKeyMessageTaken runs
        // with lock_ held, so it must not call back into this queue: the mutex is not recursive.
        if (keyboard && !keyboardTarget) {
            UiNoteKeyMessageTaken(*it);
            it = posted_.erase(it);
            continue;
        }
        const HWND to = keyboard ? keyboardTarget : it->hwnd;
        if (filter && to != filter) {
            ++it;
            continue;
        }
        *out = *it;
        out->hwnd = to;
        if (remove)
            posted_.erase(it);
        return true;
    }
    return false;
}

bool MessageQueue::HasPosted()
{
    std::lock_guard<std::mutex> guard(lock_);
    return !posted_.empty();
}

void MessageQueue::RemovePostedFor(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = posted_.begin(); it != posted_.end();) {
        if (it->hwnd == hwnd)
            it = posted_.erase(it);
        else
            ++it;
    }
}

// Must not be called on the owner thread: while it blocks here nothing would serve the call, and
// it would time out.
bool MessageQueue::CallAndWait(std::function<LRESULT()> body, DWORD timeoutMs, LRESULT* result)
{
    auto call = std::make_shared<Call>();
    call->body = std::move(body);
    std::unique_lock<std::mutex> guard(lock_);
    calls_.push_back(call);
    ++wakeCount_;
    wake_.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // wake_ is also signalled for unrelated work, so the state is tested again after each wake,
    // against a fixed deadline that such wakes can't extend. A call that started just as the time
    // ran out is still waited for.
    while (!call->started) {
        if (wake_.wait_until(guard, deadline) == std::cv_status::timeout && !call->started) {
            // The entry stays in calls_ with this mark, and ServeCalls throws it away without
            // running a body whose references may be dead by then.
            call->abandoned = true;
            if (result)
                *result = 0;
            return false;
        }
    }
    wake_.wait(guard, [&] { return call->done; });
    if (result)
        *result = call->result;
    return true;
}

// Nobody waits for this body, so it must own whatever it uses.
void MessageQueue::CallLater(std::function<LRESULT()> body)
{
    auto call = std::make_shared<Call>();
    call->body = std::move(body);
    call->waited = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        calls_.push_back(call);
        ++wakeCount_;
    }
    wake_.notify_all();
}

bool MessageQueue::ServeCalls()
{
    bool any = false;
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard<std::mutex> guard(lock_);
            while (!calls_.empty() && calls_.front()->abandoned)
                calls_.pop_front();
            if (calls_.empty())
                return any;
            call = calls_.front();
            calls_.pop_front();
            // Set in the same locked step that takes the call off the queue, so a caller either
            // abandons it or waits for its end, never both.
            call->started = true;
        }
        wake_.notify_all();
        // Runs without lock_, so the body may post to this queue or serve further calls itself.
        // Calls that arrive meanwhile are picked up by the next round.
        const LRESULT r = call->body();
        {
            std::lock_guard<std::mutex> guard(lock_);
            call->result = r;
            call->done = true;
        }
        wake_.notify_all();
        any = true;
    }
}

bool MessageQueue::HasCalls()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& c : calls_)
        if (!c->abandoned)
            return true;
    return false;
}

void MessageQueue::PostQuit(int code)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        // One flag, not a queue entry: a second request before TakeQuit only replaces the code.
        quit_ = true;
        quitCode_ = code;
        ++wakeCount_;
    }
    wake_.notify_all();
}

bool MessageQueue::TakeQuit(int* code)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!quit_)
        return false;
    quit_ = false;
    *code = quitCode_;
    return true;
}

namespace {
// Timers tick at the system's timer resolution, a 64th of a second: every due
// time falls on one grid, so timers of different periods wake the thread
// together instead of one after the other.
std::chrono::steady_clock::time_point OnTimerGrid(std::chrono::steady_clock::time_point t)
{
    constexpr std::chrono::steady_clock::duration tick = std::chrono::microseconds(15625);
    const auto since = t.time_since_epoch();
    // Rounds up to the next multiple of the tick; the nanosecond taken off keeps a time already on
    // the grid where it is. 120 ms becomes 125 ms, and 125 ms stays.
    return std::chrono::steady_clock::time_point(((since + tick - std::chrono::nanoseconds(1)) / tick) * tick);
}
}  // namespace

void MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto due = OnTimerGrid(std::chrono::steady_clock::now() + std::chrono::milliseconds(elapse));
    for (auto& t : timers_) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.due = due;
            return;
        }
    }
    timers_.push_back({hwnd, id, elapse, due});
    // An owner already asleep worked out its wait without this timer, so it has to wake and
    // measure again.
    ++wakeCount_;
    wake_.notify_all();
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->hwnd == hwnd && it->id == id) {
            timers_.erase(it);
            return true;
        }
    }
    return false;
}

void MessageQueue::KillTimersOf(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->hwnd == hwnd)
            it = timers_.erase(it);
        else
            ++it;
    }
}

bool MessageQueue::TakeDueTimer(MSG* out, bool remove)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto now = std::chrono::steady_clock::now();
    Timer* first = nullptr;
    // Picks the timer that has been due longest; on equal due times the one set first wins.
    for (auto& t : timers_)
        if (t.due <= now && (!first || t.due < first->due))
            first = &t;
    if (!first)
        return false;
    out->hwnd = first->hwnd;
    out->message = WM_TIMER;
    out->wParam = first->id;
    out->lParam = 0;
    // Counting from now skips missed periods. A zero period counts as 1 ms, which puts the next
    // due time past now.
    if (remove) // a late timer fires once, as WM_TIMER messages never pile up
        first->due = OnTimerGrid(now + std::chrono::milliseconds(first->elapse ? first->elapse : 1));
    return true;
}

std::chrono::milliseconds MessageQueue::TimeToNextTimer(std::chrono::milliseconds cap)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto now = std::chrono::steady_clock::now();
    auto best = cap;
    for (const auto& t : timers_) {
        // Rounded up: a wait that ends before the due time only waits again.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(t.due - now);
        if (left < std::chrono::milliseconds(0))
            left = std::chrono::milliseconds(0);
        if (left < best)
            best = left;
    }
    return best;
}

void MessageQueue::WaitForWork(std::chrono::milliseconds maxWait)
{
    std::unique_lock<std::mutex> guard(lock_);
    if (!posted_.empty() || quit_)
        return;
    for (const auto& c : calls_)
        if (!c->abandoned)
            return;
    // Read under the lock that wait_for releases, so a wake between the checks and the sleep is
    // not lost. Timers don't end this wait, so maxWait has to cover the next one.
    const uint64_t seen = wakeCount_;
    wake_.wait_for(guard, maxWait, [&] { return wakeCount_ != seen; });
}

void MessageQueue::Wake()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++wakeCount_;
    }
    wake_.notify_all();
}
