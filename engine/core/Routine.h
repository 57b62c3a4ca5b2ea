// Routine: a timed routine written as a C++20 coroutine. It belongs to a component, which starts
// it (by name or directly) and may stop it by name; it waits with
//   co_await seconds(t);       game time, follows the global time scale
//   co_await realSeconds(t);   real time, ignores the time scale
//   co_await nextFrame();
//   co_await otherRoutine();   runs another routine to its end, as part of this one
// The scheduler resumes waiting routines once a frame, after the frame's delayed calls.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace tg {

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume();

private:
    Handle handle_;
};

// What a suspended routine waits for.
enum class WaitKind { None, ScaledTime, RealTime, NextFrame };

struct WaitAwaiter {
    WaitKind kind;
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitAwaiter seconds(double t) { return {WaitKind::ScaledTime, t}; }
inline WaitAwaiter realSeconds(double t) { return {WaitKind::RealTime, t}; }
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0.0}; }

}  // namespace tg
