// The engine's scheduler: delayed calls of components' operations, and routines (C++20
// coroutines) with their waits, resumed once a frame after the delayed calls.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace tg {
namespace {

// Runs work that components put off: operations called by name after a delay, and coroutines that
// pause and go on in a later frame. invoke fills calls_, and runDelayedCalls moves what is due
// into dueCalls_ and runs it in order of time. A routine has one RoutineEntry, where top is the
// outermost coroutine and leaf the innermost one, which is resumed next. While resume runs,
// g_resuming points at that entry, and the awaiters use it to record the new leaf and the wait.
// Stopped entries stay in routines_ until resumeRoutines sweeps them.
RoutineEntry* g_resuming = nullptr;  // the routine the scheduler is running right now

}  // namespace

// ---- Routine plumbing ----

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    // When a nested routine ends, control passes straight to the one awaiting it, which becomes
    // the leaf again. The outermost has no continuation, so the no-op handle returns control to
    // resume, which then finds top done.
    promise_type& p = h.promise();
    if (p.continuation) {
        if (g_resuming) g_resuming->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

// The awaited routine starts at once and becomes the leaf. If A awaits B and B waits a second, the
// next resume enters B, not A.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    handle_.promise().continuation = parent;
    if (g_resuming) g_resuming->leaf = handle_;
    return handle_;
}

// Rethrows in the awaiting routine, so an exception nobody catches climbs level by level to top,
// where resume logs it.
void Routine::await_resume() {
    if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
}

// Records when to go on: a scaled wait of 2 begun at time 5 gives until 7. Waiting for the next
// frame needs just frameAwaited.
void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    RoutineEntry* e = g_resuming;
    if (!e) return;
    Engine* eng = Engine::current();
    e->leaf = h;
    e->wait = kind;
    e->frameAwaited = eng ? eng->clock().frame : 0;
    if (kind == WaitKind::ScaledTime) e->until = (eng ? eng->clock().time : 0.0) + amount;
    if (kind == WaitKind::RealTime) e->until = (eng ? eng->clock().realTime : 0.0) + amount;
}

// ---- delayed calls ----

void Engine::invoke(Component& target, std::string_view operation, double delay) {
    const OperationInfo* op = target.type_->operation(operation);
    if (!op) {
        Log::error("invoke: " + target.type_->name + " on " + target.gameObject().path() + " has no operation " +
                   std::string(operation));
        return;
    }
    if (op->arg != OpArgKind::None) {
        Log::error("invoke: " + target.type_->name + "." + std::string(operation) +
                   " takes an argument and cannot be a delayed call");
        return;
    }
    // A negative delay counts as zero. callSeq_ keeps calls with the same due time in the order
    // they were made.
    calls_.push_back({target.handle(), std::string(operation), clock_.time + std::max(0.0, delay), callSeq_++});
}

void Engine::cancelInvoke(Component& target, std::string_view operation) {
    auto matches = [&](const DelayedCall& d) {
        return d.target == target.handle() && (operation.empty() || d.operation == operation);
    };
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), matches), calls_.end());
    // Calls due this frame that have not run yet are cancelled too.
    for (DelayedCall& d : dueCalls_)
        if (matches(d)) d.target = {};
}

// A call that is running now does not count, because runDelayedCalls clears its target first. An
// operation can thus ask whether a further call of itself is queued.
bool Engine::isInvoking(const Component& target, std::string_view operation) const {
    auto matches = [&](const DelayedCall& d) {
        return d.target == target.handle() && (operation.empty() || d.operation == operation);
    };
    return std::any_of(calls_.begin(), calls_.end(), matches) ||
           std::any_of(dueCalls_.begin(), dueCalls_.end(), matches);
}

void Engine::runDelayedCalls() {
    if (calls_.empty()) return;
    // Calls that are not due move to the front and stay. At time 3, calls due at 2.9 and 3 run now
    // and one due at 3.5 is kept.
    auto keep = std::stable_partition(calls_.begin(), calls_.end(),
                                      [&](const DelayedCall& d) { return d.due > clock_.time + Clock::Epsilon; });
    dueCalls_.assign(std::make_move_iterator(keep), std::make_move_iterator(calls_.end()));
    calls_.erase(keep, calls_.end());
    std::sort(dueCalls_.begin(), dueCalls_.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // New calls go to calls_, so dueCalls_ keeps its size while the calls run.
    for (std::size_t i = 0; i < dueCalls_.size(); ++i) {
        auto* c = dynamic_cast<Component*>(Object::resolve(dueCalls_[i].target));
        if (!c) continue;  // its component is gone, or the call was cancelled: dropped
        dueCalls_[i].target = {};
        const std::string operation = dueCalls_[i].operation;
        const OperationInfo* op = c->type_->operation(operation);
        if (op) guarded(*c, operation, [&] { op->fn(*c, OpArg{}); });
    }
    dueCalls_.clear();
}

// ---- routines ----

void Engine::startRoutine(Component& owner, Routine routine, std::string_view name) {
    if (!routine.valid()) return;
    if (!owner.alive()) return;
    if (!owner.owner_->activeInHierarchy_) {
        // Deactivating ends an object's routines, so an inactive one cannot hold any.
        Log::error("routine: cannot start " + (name.empty() ? std::string("a routine") : std::string(name)) +
                   " on " + owner.owner_->path() + ": the object is inactive");
        return;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->owner = owner.handle();
    entry->name = std::string(name);
    // The entry owns the coroutine from here; stopRoutines or the sweep in resumeRoutines destroys
    // it.
    entry->top = routine.release();
    entry->leaf = entry->top;
    RoutineEntry& e = *entry;
    // Entered in the list before its first run, so that the routine can already be found and
    // stopped by its own code. The reference e survives growth of the vector, which holds
    // pointers.
    routines_.push_back(std::move(entry));
    // A routine runs at once up to its first wait.
    resume(e);
}

void Engine::resume(RoutineEntry& e) {
    // Kept because a running routine may start another, which resumes inside this call; the outer
    // one must be current again afterwards.
    RoutineEntry* outer = g_resuming;
    g_resuming = &e;
    e.running = true;
    // Cleared so that the old wait cannot wake the routine again; the next wait it reaches sets a
    // new one.
    e.wait = WaitKind::None;
    std::coroutine_handle<> h = e.leaf;
    h.resume();
    e.running = false;
    g_resuming = outer;
    if (e.top.done()) {
        if (auto ex = e.top.promise().exception) {
            // The owner may have been destroyed while the routine ran, and then the error is
            // logged without a component.
            auto* c = dynamic_cast<Component*>(Object::resolve(e.owner));
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& err) {
                if (c)
                    reportFailure(*c, "routine " + e.name, err.what());
                else
                    Log::error("routine " + e.name + ": " + err.what());
            }
        }
        e.stopped = true;
    }
}

// Marks entries but does not erase them, since a routine may call this while resumeRoutines is
// walking the list. An empty name matches whatever routine the owner has.
void Engine::stopRoutines(Component& owner, std::string_view name) {
    for (auto& r : routines_) {
        if (r->stopped || r->owner != owner.handle()) continue;
        if (!name.empty() && r->name != name) continue;
        r->stopped = true;
        // A routine that stops itself ends at its next wait; any other ends now.
        if (!r->running && r->top) {
            r->top.destroy();
            r->top = {};
        }
    }
}

bool Engine::isRoutineRunning(const Component& owner, std::string_view name) const {
    return std::any_of(routines_.begin(), routines_.end(), [&](const auto& r) {
        return !r->stopped && r->owner == owner.handle() && (name.empty() || r->name == name);
    });
}

std::size_t Engine::routineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->stopped; }));
}

void Engine::resumeRoutines() {
    // The count is taken first because routines started during the pass have already run up to
    // their first wait.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.stopped || !e.top) continue;
        if (!Object::resolve(e.owner)) {
            e.stopped = true;
            continue;
        }
        bool ready = false;
        switch (e.wait) {
            case WaitKind::None: ready = false; break;
            case WaitKind::NextFrame: ready = e.frameAwaited < clock_.frame; break;
            // The frame test makes even a zero wait last until a later frame. With until at 7, a
            // routine that began waiting in frame 10 goes on in the first later frame whose time
            // reaches 7, within Epsilon.
            case WaitKind::ScaledTime:
                ready = e.frameAwaited < clock_.frame && clock_.time + Clock::Epsilon >= e.until;
                break;
            case WaitKind::RealTime:
                ready = e.frameAwaited < clock_.frame && clock_.realTime + Clock::Epsilon >= e.until;
                break;
        }
        if (ready) resume(e);
    }
    // Drop the finished and the stopped.
    for (auto& r : routines_)
        if (r->stopped && !r->running && r->top) {
            r->top.destroy();
            r->top = {};
        }
    // An entry still marked running is kept, because resume goes on using it after the coroutine
    // returns.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](auto& r) { return r->stopped && !r->running; }),
                    routines_.end());
}

}  // namespace tg
