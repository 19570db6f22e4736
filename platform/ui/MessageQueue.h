#pragma once
// The message queue of one thread: calls sent or marshalled from other threads
// (served first, in the order they came), posted messages, the quit request and
// the timers. Paint messages are not queued: they are made when a window of
// the thread needs painting and nothing else is waiting.

#include "platform/ui/UiTypes.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class MessageQueue {
public:
    // A call another thread asked this thread to run. The caller's arguments may
    // live on its stack, so a call that has started always runs to the end
    // before the caller goes on, even after the caller stopped waiting for the start.
    struct Call {
        std::function<LRESULT()> body;
        LRESULT result = 0;
        bool started = false;
        bool done = false;
        bool abandoned = false;
        bool waited = true;
    };

    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        UINT elapse;
        std::chrono::steady_clock::time_point due;
    };

    explicit MessageQueue(std::thread::id owner) : owner_(owner) {}

    std::thread::id Owner() const { return owner_; }

    // The queue of the calling thread, made on first use.
    static std::shared_ptr<MessageQueue> ForCurrentThread();
    static std::shared_ptr<MessageQueue> ForThread(std::thread::id id);

    void Post(const MSG& msg);
    void PostFront(const MSG& msg);
    // Keyboard input (kUiKeyboardInput) comes out addressed to keyboardTarget,
    // and is dropped when there is none.
    bool TakePosted(MSG* out, bool remove, HWND filter, HWND keyboardTarget = nullptr);
    bool HasPosted();
    void RemovePostedFor(HWND hwnd);

    // Runs body on this queue's thread. Waits up to timeoutMs for the call to
    // start; answers false (result 0) when it did not start in time.
    bool CallAndWait(std::function<LRESULT()> body, DWORD timeoutMs, LRESULT* result);
    void CallLater(std::function<LRESULT()> body);
    // Runs every waiting call; answers whether any ran. Owner thread only.
    bool ServeCalls();
    bool HasCalls();

    void PostQuit(int code);
    bool TakeQuit(int* code);

    void SetTimer(HWND hwnd, UINT_PTR id, UINT elapse);
    bool KillTimer(HWND hwnd, UINT_PTR id);
    void KillTimersOf(HWND hwnd);
    bool TakeDueTimer(MSG* out, bool remove);
    // Time until the next timer is due (capped at the given maximum).
    std::chrono::milliseconds TimeToNextTimer(std::chrono::milliseconds cap);

    // Sleeps until something arrives or the time passes.
    void WaitForWork(std::chrono::milliseconds maxWait);
    void Wake();

    // How long a caller on another thread waits for a call to start.
    static void SetCallTimeout(DWORD ms);
    static DWORD CallTimeout();

private:
    std::thread::id owner_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<MSG> posted_;
    std::deque<std::shared_ptr<Call>> calls_;
    std::vector<Timer> timers_;
    bool quit_ = false;
    int quitCode_ = 0;
    uint64_t wakeCount_ = 0;
};
