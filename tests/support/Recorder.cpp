/*
 * Every step passes through note(), which writes to the shared journal and then runs the test's
 * hook, so a test can act from inside a callback or a running routine. The routines note a step on
 * each side of a co_await, and the journal then shows how far each one got. The describe()
 * functions bind fields, operations, routines and messages to the names used to reach them.
 */
#include "support/Recorder.h"

#include <stdexcept>

namespace tgtest {

// The entry is written before the hook runs, so whatever the hook records comes after it. Hooks
// are keyed by the bare step, "Ping", while the journal holds "A.Ping".
void Recorder::note(const std::string& what) {
    journal().push_back((Label.empty() ? gameObject().name : Label) + "." + what);
    auto it = on.find(what);
    if (it != on.end()) {
        auto hook = it->second;  // the hook may replace itself
        hook();
    }
}

void Recorder::Fail() {
    note("Fail");
    throw std::runtime_error("boom");
}

tg::Routine Recorder::Waiter() {
    note("wait");
    co_await tg::seconds(2.0);
    note("waited");
}

tg::Routine Recorder::RealWaiter() {
    note("realwait");
    co_await tg::realSeconds(1.0);
    note("realwaited");
}

// It has no end of its own; without the co_await the loop would never hand control back.
tg::Routine Recorder::Looper() {
    for (;;) {
        note("tick");
        co_await tg::nextFrame();
    }
}

tg::Routine Recorder::Outer() {
    note("outer");
    co_await Inner();
    note("outer done");
}

tg::Routine Recorder::Inner() {
    note("inner");
    co_await tg::seconds(1.0);
    note("inner done");
}

tg::Routine Recorder::Thrower() {
    note("throw");
    co_await tg::nextFrame();
    throw std::runtime_error("boom");
}

tg::Routine Recorder::SelfStopper() {
    note("selfstop");
    // Halt stops this routine by name while its body is still running, so "halted" shows the call
    // returned and "resumed" would show the routine outlived its stop.
    call("Halt");
    note("halted");
    co_await tg::nextFrame();
    note("resumed");
}

tg::Routine Recorder::NestedSelfStopper() {
    note("selfstop");
    co_await NestedHalting();
    note("resumed");
}

tg::Routine Recorder::NestedHalting() {
    // Stops the outer routine, which is waiting on this one; either "resumed" note would show that
    // the stop missed part of the chain.
    call("HaltNested");
    note("halted");
    co_await tg::seconds(0.0);
    note("nested resumed");
}

void Link::describe(tg::RecordSchema<Link>& s) {
    s.field("Note", &Link::Note);
    s.field("Target", &Link::Target);
    s.field("Peer", &Link::Peer);
}

void Recorder::describe(tg::Schema<Recorder>& s) {
    s.field("Label", &Recorder::Label);
    s.field("Calls", &Recorder::Calls);
    s.field("Other", &Recorder::Other);
    s.field("Others", &Recorder::Others);
    s.field("Links", &Recorder::Links);
    s.field("Peer", &Recorder::Peer);
    s.operation("Ping", &Recorder::Ping);
    s.operation("Pong", &Recorder::Pong);
    s.operation("Count", &Recorder::Count);
    s.operation("Hit", &Recorder::Hit);
    s.operation("Named", &Recorder::Named);
    s.operation("Fail", &Recorder::Fail);
    s.operation("Halt", &Recorder::Halt);
    s.operation("HaltNested", &Recorder::HaltNested);
    s.routine("Waiter", &Recorder::Waiter);
    s.routine("RealWaiter", &Recorder::RealWaiter);
    s.routine("Looper", &Recorder::Looper);
    s.routine("Outer", &Recorder::Outer);
    s.routine("Thrower", &Recorder::Thrower);
    s.routine("SelfStopper", &Recorder::SelfStopper);
    s.routine("NestedSelfStopper", &Recorder::NestedSelfStopper);
    // Messages share the operations' methods, so the journal reads "Ping" whichever way it was
    // reached.
    s.message("OnPing", &Recorder::Ping);
    s.message("OnHit", &Recorder::Hit);
    s.message("OnNamed", &Recorder::Named);
    s.message("OnFail", &Recorder::Fail);
}

void Quiet::describe(tg::Schema<Quiet>& s) {
    s.field("Label", &Quiet::Label);
    s.operation("Ping", &Quiet::Ping);
}

}  // namespace tgtest
